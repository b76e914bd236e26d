/*
 * Turns a loaded scene into a `Layout`: first the level manager is found, then the level's root,
 * and then the object tree under it is walked to collect marks for the volumes, guides and
 * triggers. One path reads the money chain and another the points chain, and `describe` picks
 * between them by shape. A level that cannot be read comes back early with `missing` filled in,
 * while a single absent object becomes a mark with a null object, so the caller can still name it.
 * The marks hold plain pointers into the scene, so a `Layout` is good only while those objects
 * live.
 */
#include "app/level_layout.hpp"

#include <array>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "gameplay/money/bike_switch.hpp"
#include "gameplay/money/game_play_controller.hpp"
#include "gameplay/points/game_play.hpp"
#include "gameplay/points/initiallizing_objects_on_game_play.hpp"
#include "gameplay/points/time_counter.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "progress/keys.hpp"
#include "world/level_route.hpp"
#include "world/money/road_map_arrows.hpp"

namespace rl::levelcheck {

namespace {

// An index outside the list gives null, just as an empty place does, so callers can pass `level -
// 1` or `kind - 1` and test the result once.
template <class T> GameObject* at(const std::vector<Ref<T>>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)].get() : nullptr;
}

// Every object of a tree, parents before children, inactive ones too.
void forEachInTree(GameObject& root, const std::function<void(GameObject&)>& f) {
    // Calling `f` before descending fixes the visiting order. The numbers in `Labels`, the order
    // of the money chain's check points and every "first match" below depend on it.
    f(root);
    for (Transform* child : root.transform().children())
        forEachInTree(child->gameObject(), f);
}

std::string pathOf(const GameObject& go) {
    std::string path = go.name;
    // Climbs from the object to the top of the scene, putting each parent in front: "Level3" under
    // "Levels" becomes "Levels/Level3".
    for (const Transform* t = go.transform().parent(); t; t = t->parent())
        path = t->gameObject().name + "/" + path;
    return path;
}

// Names objects the way a designer finds them in the level: by name, with the place among the
// level's objects of that name when there are several ("CheckPoint2" is the second "CheckPoint").
class Labels {
public:
    // Two walks are needed because the first object of a name cannot know whether others follow.
    // With two objects named "CheckPoint" the first walk counts 2 and the second hands out
    // "CheckPoint1" and "CheckPoint2"; a lone "FinishCheckpoint" keeps its bare name. All objects
    // of the tree count, not just volumes.
    explicit Labels(GameObject& root) {
        std::unordered_map<std::string, int> count;
        forEachInTree(root, [&](GameObject& go) { ++count[go.name]; });
        std::unordered_map<std::string, int> seen;
        forEachInTree(root, [&](GameObject& go) {
            const int n = ++seen[go.name];
            labels_[&go] = count[go.name] > 1 ? go.name + std::to_string(n) : go.name;
        });
    }
    [[nodiscard]] std::string of(const GameObject* go) const {
        if (!go) return "(none)";
        const auto it = labels_.find(go);
        // An object outside the tree the labels were built from has no entry and goes by its plain
        // name.
        return it != labels_.end() ? it->second : go->name;
    }

private:
    std::unordered_map<const GameObject*, std::string> labels_;
};

// Every trigger volume of the level: what the bike's rules answer to.
void collectTriggers(GameObject& root, const Labels& labels, Layout& out) {
    forEachInTree(root, [&](GameObject& go) {
        for (const Collider* c : go.GetComponents<Collider>())
            if (c->isTrigger) {
                out.triggers.push_back({"trigger volume", labels.of(&go), &go});
                // One trigger collider is enough: an object carrying several is still listed once.
                break;
            }
    });
}

bool isUnder(const GameObject* go, const GameObject& root) {
    return go && go->transform().IsChildOf(root.transform());
}

// ---------------------------------------------------------------- the money chain

GamePlayController* moneyManager(World& world) {
    return world.FindObjectOfType<GamePlayController>();
}

// The level's volumes, by the names the bike's trigger rules answer to.
void moneyVolumes(GameObject& root, const Labels& labels, Layout& out) {
    // Check points and time resets share one list, filled in tree order, so the order of objects
    // in the level is the order a rider is expected to take them. Names must match exactly,
    // capitals included. The first finish found is kept and later ones are passed over.
    forEachInTree(root, [&](GameObject& go) {
        const std::string_view n = go.name;
        if (n == "CheckPoint")
            out.checkPoints.push_back({"check point", labels.of(&go), &go});
        else if (n == "ResetTIme")
            out.checkPoints.push_back({"time reset", labels.of(&go), &go});
        else if (n == "FinishCheckpoint" && !out.finish.object)
            out.finish = {"finish", labels.of(&go), &go};
        else if (n == "BoxesMission" || n == "CheckPointsMission" || n == "MeetRidersMission")
            out.alongRoad.push_back({"mission offer", labels.of(&go), &go});
    });
    // Without a finish the mark still carries the name that was looked for, so a message can say
    // what is absent.
    if (!out.finish.object) out.finish = {"finish", "FinishCheckpoint", nullptr};
}

// The members of the level's mission groups: the controller's groups when they belong to this
// level, and groups of those names directly under the level.
void moneyMissionMembers(const GamePlayController& gp, GameObject& root, const Labels& labels, Layout& out) {
    struct Group {
        const Ref<GameObject>& field;
        const char* name;
        const char* role;
    };
    const std::array<Group, 3> groups{{{gp.boxesList, "BoxesList", "mission box"},
                                       {gp.checkPointList, "CheckPointList", "mission check point"},
                                       {gp.meetPlayersList, "MeetPlayersList", "rider to meet"}}};
    for (const Group& g : groups) {
        // The controller's field counts only if its group lies under this level; a group belonging
        // to another level would bring in members that are not on this road. Otherwise the level's
        // direct children are searched by name.
        GameObject* group = isUnder(g.field.get(), root) ? g.field.get() : nullptr;
        if (!group)
            for (Transform* child : root.transform().children())
                if (child->gameObject().name == g.name) group = &child->gameObject();
        if (!group) continue;
        // Only direct children are members; whatever is nested inside a member is part of it.
        for (Transform* member : group->transform().children())
            out.alongRoad.push_back({g.role, labels.of(&member->gameObject()), &member->gameObject()});
    }
}

// Needs `out.where` set beforehand, since the message about absent arrows quotes it. `guided` is
// set before the search, so a level without arrows differs from one that is not meant to have any.
void moneyArrows(GameObject& root, const Labels& labels, Layout& out) {
    out.guided = true;
    out.guideRole = "road-map arrow";
    RoadMapArrows* arrows = root.GetComponent<RoadMapArrows>();
    if (!arrows) arrows = root.GetComponentInChildren<RoadMapArrows>(true);
    if (!arrows) {
        out.guidesMissing = "no road-map arrows (no RoadMapArrows on " + out.where + ")";
        return;
    }
    for (std::size_t i = 0; i < arrows->arrowsList.size(); ++i) {
        GameObject* a = arrows->arrowsList[i].get();
        // An empty place stays in the list as a null mark labelled by its index from 0, such as
        // "#2". Skipping it would shift later arrows onto the wrong check points.
        out.guides.push_back({"road-map arrow", a ? labels.of(a) : "#" + std::to_string(i), a});
    }
}

Layout describeMoney(World& world, int level) {
    Layout out;
    GamePlayController* gp = moneyManager(world);
    if (!gp) {
        out.missing = "the scene has no GamePlayController";
        return out;
    }
    const int places = static_cast<int>(gp->levelsList.size());
    if (level < 0 || level >= places) {
        out.missing = "the level list has places 0 to " + std::to_string(places - 1);
        return out;
    }
    if (!gp->isBuiltLevel(level)) {
        out.missing = "not built (its place in the level list is empty, or it has no time)";
        return out;
    }
    // Neither this dereference nor the timer index below has a check of its own: both rely on the
    // range test and `isBuiltLevel` above, so keep those first.
    GameObject& root = *at(gp->levelsList, level);
    out.root = &root;
    out.where = pathOf(root);
    out.route = root.GetComponent<LevelRoute>();
    out.timeLimit = gp->levelsTimerList[static_cast<std::size_t>(level)];
    const Labels labels(root);
    GameObject* start = at(gp->instantiateBikePosition, level);
    out.start = {"start", start ? start->name : "instantiateBikePosition[" + std::to_string(level) + "]",
                 start};
    moneyVolumes(root, labels, out);
    moneyMissionMembers(*gp, root, labels, out);
    moneyArrows(root, labels, out);
    collectTriggers(root, labels, out);
    if (const BikeSwitch* roster = world.FindObjectOfType<BikeSwitch>())
        out.rosterSize = static_cast<int>(roster->Bikes.size());
    return out;
}

// ---------------------------------------------------------------- the points chain

// The level manager sits on every bike of the roster; the first one's designer fields serve.
GamePlay* pointsManager(World& world) {
    const auto* roster = world.FindObjectOfType<InitiallizingObjectsOnGamePlay>();
    if (!roster) return nullptr;
    // Empty roster places and bikes without a `GamePlay` are skipped, so the result is the first
    // one in roster order, or null.
    for (const Ref<GameObject>& bike : roster->Bikes)
        if (GameObject* b = bike.get())
            if (GamePlay* gp = b->GetComponent<GamePlay>()) return gp;
    return nullptr;
}

// What each mission kind asks of the rider: the volumes by the names the level manager's trigger
// rules answer to, and the guide arrow's targets (by index into `Target`) for each of them.
struct Mission {
    std::vector<std::pair<const char*, const char*>> checkPoints; // role, name
    std::pair<const char*, const char*> finish;
    std::vector<int> targets; // empty: the guide arrow is hidden
};

// Any kind other than fuel delivery or patient rescue gets the race. The tables are static, so the
// returned reference stays valid.
const Mission& missionOf(int kind) {
    static const Mission race{
        {{"check point", "1"}, {"check point", "2"}, {"check point", "3"}}, {"finish", "4"}, {}};
    // The targets follow the order of the volumes: `Target[0]` belongs to the pump stop and
    // `Target[1]` to the fuel drop. The rescue uses places 2 and 3 of the same list.
    static const Mission fuel{{{"pump stop", "Parkingpoint"}}, {"fuel drop", "PetrolDroppingPoint"}, {0, 1}};
    static const Mission rescue{
        {{"patient pick-up", "InjuredPickPoint"}}, {"hospital drop", "InjuredDropPoint"}, {2, 3}};
    return kind == GamePlay::kFuelDelivery ? fuel : kind == GamePlay::kPatientRescue ? rescue : race;
}

GameObject* findInTree(GameObject& root, std::string_view name) {
    // The search includes the root itself, and the first match in tree order wins; the walk still
    // runs to its end.
    GameObject* found = nullptr;
    forEachInTree(root, [&](GameObject& go) {
        if (!found && go.name == name) found = &go;
    });
    return found;
}

Layout describePoints(World& world, int level) {
    Layout out;
    GamePlay* gp = pointsManager(world);
    if (!gp) {
        out.missing = "the scene has no GamePlay on the roster's bikes";
        return out;
    }
    const int places = static_cast<int>(gp->spawnPoints.size());
    if (level < 1 || level > places) {
        out.missing = "the levels are 1 to " + std::to_string(places);
        return out;
    }
    // Levels and kinds both count from 1 while the lists count from 0: level 1 reads
    // `spawnPoints[0]`, and kind 1 reads `Levels[0]`.
    const int kind = GamePlay::missionKind(level);
    GameObject* root = at(gp->Levels, kind - 1);
    if (!root) {
        out.missing = "no level group for its mission (Levels[" + std::to_string(kind - 1) + "] is empty)";
        return out;
    }
    out.root = root;
    // Levels of one mission kind share its group; each level's road rides on its spawn point, or on
    // the group when every level of the kind rides the same road.
    GameObject* start = at(gp->spawnPoints, level - 1);
    GameObject* routeHolder = start && start->GetComponent<LevelRoute>() ? start : root;
    // The path names the object holding the route, which may be the spawn point, while `out.root`
    // remains the mission group.
    out.where = pathOf(*routeHolder);
    out.route = routeHolder->GetComponent<LevelRoute>();
    // The level dialogs set the clock for the level when it starts.
    if (const TimeCounter* clock = world.FindObjectOfType<TimeCounter>())
        out.timeLimit = clock->Minutes * 60 + clock->Seconds;
    const Labels labels(*root);
    out.start = {"start", start ? start->name : "spawnPoints[" + std::to_string(level - 1) + "]", start};
    const Mission& m = missionOf(kind);
    // A volume that is not found is still added, with a null object and its expected name, so
    // guides and check points keep pairing up by position.
    for (const auto& [role, name] : m.checkPoints) {
        GameObject* cp = findInTree(*root, name);
        out.checkPoints.push_back({role, cp ? labels.of(cp) : name, cp});
    }
    GameObject* finish = findInTree(*root, m.finish.second);
    out.finish = {m.finish.first, finish ? labels.of(finish) : m.finish.second, finish};
    out.guided = !m.targets.empty();
    out.guideRole = "guide-arrow target";
    for (int t : m.targets)
        out.guides.push_back({"guide-arrow target", "Target[" + std::to_string(t) + "]", at(gp->Target, t)});
    collectTriggers(*root, labels, out);
    if (const auto* roster = world.FindObjectOfType<InitiallizingObjectsOnGamePlay>())
        out.rosterSize = static_cast<int>(roster->Bikes.size());
    return out;
}

} // namespace

// The money chain is asked first, so a scene holding both managers counts as money.
Shape shapeOf(World& world) {
    if (moneyManager(world)) return Shape::Money;
    if (pointsManager(world)) return Shape::Points;
    return Shape::None;
}

const char* chainName(Shape s) {
    switch (s) {
    case Shape::Money:
        return "money";
    case Shape::Points:
        return "points";
    case Shape::None:
        break;
    }
    return "no";
}

// Lists places, not built levels, so it can include numbers that `isBuilt` turns down. The result
// is empty for `None` or when the manager is not found.
std::vector<int> levelNumbers(World& world, Shape s) {
    std::vector<int> out;
    if (s == Shape::Money) {
        if (const GamePlayController* gp = moneyManager(world))
            for (int i = 0; i < static_cast<int>(gp->levelsList.size()); ++i)
                out.push_back(i);
    } else if (s == Shape::Points) {
        if (const GamePlay* gp = pointsManager(world))
            for (int i = 1; i <= static_cast<int>(gp->spawnPoints.size()); ++i)
                out.push_back(i);
    }
    return out;
}

bool isBuilt(World& world, Shape s, int level) {
    if (s == Shape::Money) {
        const GamePlayController* gp = moneyManager(world);
        return gp && gp->isBuiltLevel(level);
    }
    if (s == Shape::Points) {
        const GamePlay* gp = pointsManager(world);
        // Level 0 looks up index -1 and so is not built. This is stricter than `describePoints`,
        // which accepts an empty spawn point and returns a layout whose start is null.
        return gp && at(gp->spawnPoints, level - 1) && at(gp->Levels, GamePlay::missionKind(level) - 1);
    }
    return false;
}

const char* bikeKey(Shape s) {
    // `None` shares the money chain's key.
    return s == Shape::Points ? keys::Bike : keys::BikeSelect;
}

// The shape is taken as given: if the scene lacks that chain's manager, the chain's own function
// reports it in `missing`.
Layout describe(World& world, Shape s, int level) {
    if (s == Shape::Money) return describeMoney(world, level);
    if (s == Shape::Points) return describePoints(world, level);
    Layout out;
    out.missing = "the scene has no level manager (GamePlayController or GamePlay)";
    return out;
}

} // namespace rl::levelcheck
