// The rescue's route in the points chain: the level's spawn point and its mission's targets, or the
// race's own check points.
#include <algorithm>

#include "gameplay/points/game_play.hpp"
#include "gameplay/road_rescue.hpp"
#include "gameplay/road_rescue_level.hpp"
#include "world/level_route.hpp"

namespace rl {

// The points chain: the level manager rides on the bike. A fuel delivery and a patient rescue
// each have two targets and the manager's index says which is next; the race has none, so its
// check points come from this component's own list. Each level's road rides on its spawn point.
RoadRescue::Reading RoadRescue::readPointsRoute(bool lookNow) {
    if (!points_ && lookNow) points_ = FindObjectOfType<GamePlay>();
    GamePlay* manager = points_.get();
    if (!manager) return {};
    GamePlay& gp = *manager;
    GameObject& bike = gp.gameObject();
    GameObject* start = rescue::at(gp.spawnPoints, gp.levelNumber - 1);
    if (!bike.activeInHierarchy() || !start) return {};
    route_.emplace_back(start);
    int next = 1;
    switch (gp.LevelNo) { // the mission kind, once the level is set up
    case GamePlay::kFuelDelivery:
        route_.emplace_back(rescue::at(gp.Target, 0));
        route_.emplace_back(rescue::at(gp.Target, 1));
        next = gp.index + 1;
        break;
    case GamePlay::kPatientRescue:
        route_.emplace_back(rescue::at(gp.Target, 2));
        route_.emplace_back(rescue::at(gp.Target, 3));
        next = gp.index - 2 + 1;
        break;
    case GamePlay::kRace:
        for (const Ref<GameObject>& c : checkPoints)
            if (rescue::shown(c)) route_.push_back(c);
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
    if (const LevelRoute* road = start->GetComponent<LevelRoute>(); road && road->points.size() >= 2)
        r.road = road;
    r.held = rescue::heldInPlace(&bike) || rescue::shown(gp.OnCompleteDialogBox) ||
             rescue::shown(gp.LevelFailedDialogBox);
    return r;
}

} // namespace rl
