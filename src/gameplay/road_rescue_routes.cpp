// Where the rescue reads a level's route: each chain's reader lives with that chain's level manager
// (gameplay/money/, gameplay/points/); this part asks whichever manager the scene holds.
#include "gameplay/road_rescue.hpp"
#include "gameplay/road_rescue_level.hpp"

namespace rl {

RoadRescue::Reading RoadRescue::readRoute() {
    route_.clear();
    const bool lookNow = (lookups_++ % rescue::kLookupFrames) == 0;
    if (!points_) {
        const Reading r = readMoneyRoute(lookNow);
        if (money_) return r;
    }
    return readPointsRoute(lookNow);
}

} // namespace rl
