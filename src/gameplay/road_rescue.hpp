#pragma once
// Puts a bike that has left its level back on the road. A bike below the level's ground (it went
// over the edge of the world) is put back at once; one that stays far from the stretch of route
// it is riding for a few seconds is put back when that time is up. It goes to the last check
// point it passed (the start when it has passed none), upright, facing the next check point, at
// rest. The level's clock keeps running and no outcome changes: the rider pays in time only.
//
// The route comes from the level's own guidance: the road-map arrows in the money chain, the
// mission's two targets in the points chain, and for a level whose manager keeps no route (the
// points chain's race) the check points listed here, whose passing this component notes itself.
// Where the reader also knows the level's road (its LevelRoute), being off the route means being
// far from that road, and a bike put back stands on the road facing along it: a winding road
// strays far from the straight line between its check points.
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace rl {

class BikeSwitch;
class LevelRoute;
class GamePlay;
class GamePlayController;
class RoadMapArrows;

class RoadRescue : public Component {
public:
    // Designer fields.
    float depthMargin = 5; // metres below the route's lowest ground that mean the bike fell off the world
    float offRouteDistance = 40; // metres from the stretch being ridden that count as off the route
    float offRouteSeconds = 3;   // how long a bike may stay off the route before it is put back
    float placeAhead = 8; // metres past a passed check point where the bike is put: clear of its volume
    // The check points of a level whose manager keeps no route of its own, in order; only those
    // active in the hierarchy count, so one list can serve several levels of a scene.
    std::vector<Ref<GameObject>> checkPoints;

    // Kept state.
    int nextPoint = 0;           // index in the route (0 is the start) of the next check point
    float distanceFromRoute = 0; // of the bike, on the ground plane, last frame
    float headingToNext = 0;     // degrees the bike would turn to face the next check point (right +)
    float headingAlongRoad = 0;  // degrees it would turn to face along the level's road (0 without one)
    float offRouteTime = 0;      // seconds the bike has been off the route without a break
    float lowestGround = 0;      // the lowest ground under the route's points
    int rescues = 0;             // times the bike was put back in this level
    std::string lastPlace;       // the name of the point the bike was last put back at
    int passedOwn = 0;           // check points of `checkPoints` passed, when this component keeps count

    void Update() override;

    // The route as last read: the start, then the check points in order (the money chain's arrows,
    // the points chain's targets). Empty until the level shows its route.
    [[nodiscard]] const std::vector<Ref<GameObject>>& route() const { return route_; }

    // Distance from p to the segment a-b, on the ground plane (heights do not count).
    [[nodiscard]] static float groundDistance(const Vec3& p, const Vec3& a, const Vec3& b);
    // How far along a-b (0 at a, 1 at b) the point nearest to p lies, on the ground plane; unclamped.
    [[nodiscard]] static float alongSegment(const Vec3& p, const Vec3& a, const Vec3& b);
    // The signed turn, in degrees on the ground plane, from heading `forward` at `from` to facing
    // `target` (a right turn is positive).
    [[nodiscard]] static float turnTowards(const Vec3& from, const Vec3& forward, const Vec3& target);
    // Where a bike put back at `from` on its way to `to` stands, on the ground plane: `ahead` metres
    // towards `to` (at most half way), facing `to`. Heights are left to the caller.
    struct Pose {
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
    };
    [[nodiscard]] static Pose placeOnRoute(const Vec3& from, const Vec3& to, float ahead);

private:
    // What the level tells about the bike and its route this frame.
    struct Reading {
        GameObject* bike = nullptr;
        bool held = false; // the level holds the bike (kinematic, frozen) or its outcome is decided
        const LevelRoute* road = nullptr; // the level's road, when the reader knows it
    };
    Reading readRoute();
    // Each chain's reader (gameplay/money/, gameplay/points/) finds its level manager when
    // `lookNow` allows a scene-wide search, and answers nothing in a scene without one.
    Reading readMoneyRoute(bool lookNow);
    Reading readPointsRoute(bool lookNow);
    void countOwnPasses(const Vec3& bike);
    bool measure(const GameObject& bike, const LevelRoute* road);
    void refreshGround(const GameObject* bike);
    void putBack(GameObject& bike, const LevelRoute* road, const char* why);
    [[nodiscard]] bool groundBelow(const Vec3& from, const GameObject* ignore, float& height) const;

    std::vector<Ref<GameObject>> route_;
    Ref<GamePlayController> money_;
    Ref<BikeSwitch> roster_;
    Ref<RoadMapArrows> arrows_;
    Ref<GamePlay> points_;
    int lookups_ = 0;
    // The route the ground was measured for: its start and length.
    const GameObject* groundStart_ = nullptr;
    std::size_t groundPoints_ = 0;
    bool groundKnown_ = false;
    float clearance_ = 0.6f; // the start's height above its ground: where a bike stands
};

} // namespace rl
