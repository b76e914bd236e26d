#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/points_autopilot.hpp"
#include "world/level_route.hpp"
#include "world/points/route_racer.hpp"

namespace rl {
namespace {

// 200 m north, then a right-hand quarter circle of radius 30 m laid in 5-degree pieces, then 100 m
// east.
void straightThenHairpin(LevelRoute& r) {
    Vec3 p{0, 0, 0};
    r.points.push_back(p);
    p.z += 200;
    r.points.push_back(p);
    float h = 0;
    const float step = glm::radians(5.0f), chord = 2 * 30 * std::sin(step / 2);
    for (int i = 0; i < 18; ++i) {
        h += step / 2;
        p += Vec3(std::sin(h), 0, std::cos(h)) * chord;
        h += step / 2;
        r.points.push_back(p);
    }
    r.points.push_back(p + Vec3(100, 0, 0));
}

TEST(RouteRacer, ABendIsTakenAtTheSpeedItsRadiusAllows) {
    struct Case {
        float degrees, metres, cornering, top, want;
    };
    const Case cases[] = {
        {0, 10, 4, 30, 30},                                     // a straight: the top speed
        {90, 30 * 3.14159265f / 2, 4, 30, std::sqrt(120.f)},    // radius 30 at 4 m/s²: about 11 m/s
        {5, 10, 4, 30, std::sqrt(4 * 10 / glm::radians(5.0f))}, // a sweeper of radius 115 m
        {5, 10, 40, 30, 30},                                    // more grip than the top speed needs
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RouteRacer::bendSpeed(c.degrees, c.metres, c.cornering, c.top), c.want, 0.05)
            << c.degrees << " degrees over " << c.metres << " m";
}

TEST(RouteRacer, SlowsInTimeForTheBendAndPicksUpAfterIt) {
    LevelRoute road;
    straightThenHairpin(road);
    RacerPace pace;
    pace.topSpeed = 30;
    pace.cornering = 4;
    const float braking = 7;
    const float inBend = std::sqrt(4.0f * 30);
    // Far from the bend it rides flat out; nearer it the allowed speed falls, never above what
    // braking at 7 m/s² can reach by the bend's entry (a bend is measured over 10 m at a time, so
    // just short of its entry it reads a little gentler: 1.5 m/s of slack); in the bend it holds the
    // bend's speed.
    EXPECT_NEAR(RouteRacer::speedFor(road, 10, pace, braking), 30, 0.01);
    float last = 30;
    for (float along = 100; along <= 195; along += 5) {
        const float v = RouteRacer::speedFor(road, along, pace, braking);
        EXPECT_LE(v, last + 1e-3) << along;
        EXPECT_LE(v, std::sqrt(inBend * inBend + 2 * braking * std::max(0.0f, 200 - along)) + 1.5f) << along;
        last = v;
    }
    EXPECT_NEAR(RouteRacer::speedFor(road, 215, pace, braking), inBend, 1.5f);
    // Out of the bend on the straight east, it may go flat out again.
    EXPECT_NEAR(RouteRacer::speedFor(road, 260, pace, braking), 30, 0.01);
}

TEST(PointsAutopilot, FindsItsPlaceOnTheRoadNearWhereItWas) {
    // A road that comes back past itself: out 200 m north, round, and back south 20 m to the east.
    LevelRoute road;
    road.points = {Vec3{0, 0, 0}, Vec3{0, 0, 200}, Vec3{20, 0, 200}, Vec3{20, 0, 0}};
    const Vec3 between{10, 0, 100}; // as near the way out as the way back
    EXPECT_NEAR(PointsAutopilot::alongNear(road, between, 90), 100, 0.01);  // still on the way out
    EXPECT_NEAR(PointsAutopilot::alongNear(road, between, 320), 320, 0.01); // already on the way back
    // Put back far from where it was: wherever it stands nearest.
    EXPECT_NEAR(PointsAutopilot::alongNear(road, Vec3{19, 0, 150}, 0), 270, 0.01);
}

} // namespace
} // namespace rl
