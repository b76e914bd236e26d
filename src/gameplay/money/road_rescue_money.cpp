// The rescue's route in the money chain: the level's start pose and its road-map arrows.
#include <algorithm>

#include "gameplay/money/bike_switch.hpp"
#include "gameplay/money/game_play_controller.hpp"
#include "gameplay/road_rescue.hpp"
#include "gameplay/road_rescue_level.hpp"
#include "world/money/road_map_arrows.hpp"

namespace rl {

// The money chain: the start of the level being played, then its road-map arrows; the arrow shown
// points at the next check point, so the one before it is the last passed.
RoadRescue::Reading RoadRescue::readMoneyRoute(bool lookNow) {
    if (!money_ && lookNow) {
        money_ = FindObjectOfType<GamePlayController>();
        if (money_) roster_ = FindObjectOfType<BikeSwitch>();
    }
    GamePlayController* manager = money_.get();
    if (!manager) return {};
    GamePlayController& gp = *manager;
    // The level's arrows appear when the level is shown, a moment after the scene starts.
    if (!arrows_ || !arrows_->gameObject().activeInHierarchy()) {
        if (!lookNow) return {};
        arrows_ = FindObjectOfType<RoadMapArrows>();
    }
    RoadMapArrows* arrows = arrows_.get();
    GameObject* start = rescue::at(gp.instantiateBikePosition, gp.selectedLevel);
    if (!arrows || !start) return {};
    route_.emplace_back(start);
    route_.insert(route_.end(), arrows->arrowsList.begin(), arrows->arrowsList.end());
    nextPoint = std::clamp(arrows->arrowNum + 1, 1, static_cast<int>(route_.size()) - 1);
    Reading r;
    if (BikeSwitch* roster = roster_.get()) r.bike = rescue::at(roster->Bikes, roster->currentBike);
    r.held = gp.LevComplete || gp.LevFail || rescue::heldInPlace(r.bike);
    return r;
}

} // namespace rl
