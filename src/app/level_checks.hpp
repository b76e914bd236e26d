#pragma once
// The level checker's look at a level as built, before anyone rides it: the road is continuous and
// has ground under it, every volume a rider must take lies on the road in the order it is taken,
// the start stands on the road before the first of them, one guide stands at each target, no
// trigger volume is buried in a solid, and the ground (or a barrier) holds the road with a margin.
#include <string>
#include <vector>

namespace rl {
class World;
}

namespace rl::levelcheck {

struct Layout;

// The tolerances of the checks, in metres and degrees.
struct Limits {
    float maxStep = 60;        // between consecutive route points
    float sampleStep = 5;      // between the ground probes along the route
    float margin = 2;          // past half the road's width: where volumes may stand and ground must reach
    float heightTolerance = 2; // ground this close to the route's height is the road surface
    float clearance = 3;       // free height above the road a rider needs
    float guideReach = 4;      // a guide stands at its target within this, on the ground plane
    float startTurn = 90;      // how far the start pose may face away from the road
    int stretchesShown = 3;    // stretches of road reported per kind of fault; the rest are counted
};

// The problems of a level, one sentence each ("check point CheckPoint2 is 14.2 m off the route
// (at most 8.0 m)"); empty when the level passes. The level's root must be active, so that its
// solids are in the physics world; the world is only queried.
[[nodiscard]] std::vector<std::string> checkLayout(World& world, const Layout& layout,
                                                   const Limits& limits = {});

} // namespace rl::levelcheck
