// Where the rescue reads a level's route: the parts of RoadRescue that know each chain's level
// manager. The rest of the component works on the route alone.
#include <algorithm>

#include "gameplay/money/bike_switch.hpp"
#include "gameplay/money/game_play_controller.hpp"
#include "gameplay/points/game_play.hpp"
#include "gameplay/road_rescue.hpp"
#include "platform/core/game_object.hpp"
#include "platform/physics/rigidbody.hpp"
#include "world/money/road_map_arrows.hpp"

namespace rl {

namespace {
GameObject* at(const std::vector<Ref<GameObject>>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)].get() : nullptr;
}
bool shown(const Ref<GameObject>& go) {
    const GameObject* g = go.get();
    return g && g->activeInHierarchy();
}
// A body the level holds in place (a pump, a mission offer, the finish) is where the level wants it.
bool heldInPlace(const GameObject* bike) {
    const Rigidbody* rb = bike ? bike->GetComponent<Rigidbody>() : nullptr;
    return rb && (rb->isKinematic || (rb->constraints & RigidbodyConstraints::FreezePosition) != 0);
}
constexpr int kLookupFrames = 30; // scene-wide searches are dear: one every half second at most
} // namespace

void RoadRescue::findManagers() {
    const bool found = money_ || points_;
    if (found || (lookups_++ % kLookupFrames) != 0) return;
    money_ = FindObjectOfType<GamePlayController>();
    if (money_)
        roster_ = FindObjectOfType<BikeSwitch>();
    else
        points_ = FindObjectOfType<GamePlay>();
}

RoadRescue::Reading RoadRescue::readRoute() {
    findManagers();
    route_.clear();
    if (GamePlayController* gp = money_.get()) return readMoneyRoute(*gp);
    if (GamePlay* gp = points_.get()) return readPointsRoute(*gp);
    return {};
}

// The money chain: the start of the level being played, then its road-map arrows; the arrow shown
// points at the next check point, so the one before it is the last passed.
RoadRescue::Reading RoadRescue::readMoneyRoute(GamePlayController& gp) {
    // The level's arrows appear when the level is shown, a moment after the scene starts.
    if (!arrows_ || !arrows_->gameObject().activeInHierarchy()) {
        if ((lookups_++ % kLookupFrames) != 0) return {};
        arrows_ = FindObjectOfType<RoadMapArrows>();
    }
    RoadMapArrows* arrows = arrows_.get();
    GameObject* start = at(gp.instantiateBikePosition, gp.selectedLevel);
    if (!arrows || !start) return {};
    route_.emplace_back(start);
    route_.insert(route_.end(), arrows->arrowsList.begin(), arrows->arrowsList.end());
    nextPoint = std::clamp(arrows->arrowNum + 1, 1, static_cast<int>(route_.size()) - 1);
    Reading r;
    if (BikeSwitch* roster = roster_.get()) r.bike = at(roster->Bikes, roster->currentBike);
    r.held = gp.LevComplete || gp.LevFail || heldInPlace(r.bike);
    return r;
}

// The points chain: the level manager rides on the bike. A fuel delivery and a patient rescue
// each have two targets and the manager's index says which is next; the race has none, so its
// check points come from this component's own list.
RoadRescue::Reading RoadRescue::readPointsRoute(GamePlay& gp) {
    GameObject& bike = gp.gameObject();
    GameObject* start = at(gp.spawnPoints, gp.levelNumber - 1);
    if (!bike.activeInHierarchy() || !start) return {};
    route_.emplace_back(start);
    int next = 1;
    switch (gp.LevelNo) { // the mission kind, once the level is set up
    case GamePlay::kFuelDelivery:
        route_.emplace_back(at(gp.Target, 0));
        route_.emplace_back(at(gp.Target, 1));
        next = gp.index + 1;
        break;
    case GamePlay::kPatientRescue:
        route_.emplace_back(at(gp.Target, 2));
        route_.emplace_back(at(gp.Target, 3));
        next = gp.index - 2 + 1;
        break;
    case GamePlay::kRace:
        for (const Ref<GameObject>& c : checkPoints)
            if (shown(c)) route_.push_back(c);
        next = passedOwn + 1;
        break;
    default:
        break;
    }
    if (route_.size() < 2) return {};
    nextPoint = std::clamp(next, 1, static_cast<int>(route_.size()) - 1);
    if (gp.LevelNo == GamePlay::kRace) countOwnPasses(bike.transform().position());
    Reading r;
    r.bike = &bike;
    r.held = heldInPlace(&bike) || shown(gp.OnCompleteDialogBox) || shown(gp.LevelFailedDialogBox);
    return r;
}

} // namespace rl
