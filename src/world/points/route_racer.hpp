#pragma once
// An opponent of a points race riding the level's road like a rider: along its lane, flat out on
// the straights, slowing for the bends it sees coming and picking up speed out of them. The
// opponent's path follower does the moving (the level manager switches it on when the countdown
// ends); this lays its path along the staged level's road when the opponent first shows, and sets
// the follower's speed every physics step.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace rl {

class LevelRoute;
class PathFollower;

// A road read once for looking down it: where each of its pieces starts and which way it heads,
// so a rider can ask for the heading anywhere along it without walking it from its start.
class RoadAhead {
public:
    RoadAhead() = default;
    explicit RoadAhead(const LevelRoute& route);
    [[nodiscard]] float length() const { return starts_.empty() ? 0 : starts_.back(); }
    // Degrees about the vertical (0 along +z, 90 along +x), clamped to the road's ends.
    [[nodiscard]] float headingAt(float along) const;
    [[nodiscard]] bool empty() const { return headings_.empty(); }

private:
    std::vector<float> starts_;   // metres along the road where each piece starts, then the length
    std::vector<float> headings_; // each piece's heading
};

// How one opponent rides one level.
struct RacerPace {
    int level = 0;       // the level number 1..10
    float lane = 0;      // metres right of the centre line (left when negative)
    float start = 0;     // metres along the road where it waits for the start
    float topSpeed = 25; // metres per second on a straight
    float cornering = 6; // the sideways pull it rides a bend with, m/s² (speed² / radius)
};

class RouteRacer : public Component {
public:
    // Designer fields.
    std::vector<RacerPace> paces;
    std::vector<Ref<LevelRoute>> routes; // each level's road, by level number − 1
    float acceleration = 4;              // m/s² when picking up speed
    float braking = 7;                   // m/s² when slowing for a bend
    float pathStep = 8;                  // metres between the points of its path
    float pastTheEnd = 30;               // the path runs on this far past the road's end

    // Kept state.
    int level = 0;    // the level it rides; 0 when it has no pace for the staged level
    float along = 0;  // metres along the road
    float speed = 0;  // metres per second now
    float target = 0; // the speed it rides towards
    bool riding = false;

    void Awake() override;
    void FixedUpdate() override;

    // The fastest speed at which a rider pulling `cornering` m/s² sideways takes a bend that turns
    // `degrees` over `metres` (a straight, 0 degrees, has no limit beyond `top`).
    [[nodiscard]] static float bendSpeed(float degrees, float metres, float cornering, float top);
    // The speed to ride at now, `along` metres down `road`: the top speed, less for each bend
    // ahead that could not be slowed for in time at `braking` m/s².
    [[nodiscard]] static float speedFor(const RoadAhead& road, float along, const RacerPace& pace,
                                        float braking);
    [[nodiscard]] static float speedFor(const LevelRoute& route, float along, const RacerPace& pace,
                                        float braking);

private:
    [[nodiscard]] PathFollower* follower() const;
    void layPath(const LevelRoute& route, const RacerPace& pace);

    const RacerPace* pace_ = nullptr;
    Ref<LevelRoute> route_;
    RoadAhead road_;
};

} // namespace rl
