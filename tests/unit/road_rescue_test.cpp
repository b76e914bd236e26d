// The road rescue's geometry: how far a bike is from the stretch it rides, where it is put back and
// which way it then faces. Heights never count: a bike over or under the road is still on its line.
#include <gtest/gtest.h>

#include <cmath>

#include "gameplay/road_rescue.hpp"
#include "platform/core/math.hpp"

namespace {

using rl::RoadRescue;
using rl::Vec3;

TEST(RoadRescueGeometry, DistanceToTheStretchOnTheGround) {
    const Vec3 a(0, 7, 320), b(60, 7, 440); // level 0's first bend, arrows hang 7 m up
    struct Case {
        Vec3 p;
        float distance;
        float along;
    } cases[] = {
        {{30, 0.6f, 380}, 0, 0.5f},             // on the line, below the arrows
        {{0, -50, 320}, 0, 0},                  // under the first end
        {{0, 0.6f, 300}, 20, -2400.0f / 18000}, // short of the first end: distance to it
        {{80, 0.6f, 480}, std::sqrt(20.0f * 20 + 40 * 40), 24000.0f / 18000}, // beyond the second end
        {{0, 0.6f, 430}, 6600 / 134.164f, 13200.0f / 18000}, // straight on where the road turns right
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(RoadRescue::groundDistance(c.p, a, b), c.distance, 1e-3) << c.p.x << " " << c.p.z;
        EXPECT_NEAR(RoadRescue::alongSegment(c.p, a, b), c.along, 1e-4) << c.p.x << " " << c.p.z;
    }
    // A stretch of no length is its one point.
    EXPECT_NEAR(RoadRescue::groundDistance(Vec3(3, 9, 4), Vec3(0, 0, 0), Vec3(0, 5, 0)), 5, 1e-5);
    EXPECT_EQ(RoadRescue::alongSegment(Vec3(3, 9, 4), Vec3(0, 0, 0), Vec3(0, 5, 0)), 0);
}

TEST(RoadRescueGeometry, PutBackAheadOfThePointFacingTheNext) {
    struct Case {
        Vec3 from, to;
        float ahead;
        Vec3 position;
        float yaw;
    } cases[] = {
        {{0, 7, 320}, {60, 7, 440}, 8, {8 * 60 / 134.164f, 0, 320 + 8 * 120 / 134.164f}, 26.565f},
        {{0, 0.6f, 0}, {0, 7, 160}, 0, {0, 0, 0}, 0},  // the start: the very place
        {{10, 0, 0}, {0, 0, 0}, 8, {5, 0, 0}, 270},    // never past half way
        {{0, 0, 0}, {0, 0, -100}, 8, {0, 0, -8}, 180}, // heading back south
        {{5, 2, 5}, {5, 9, 5}, 8, {5, 0, 5}, 0},       // nowhere to face: stays, no turn
    };
    for (const Case& c : cases) {
        const RoadRescue::Pose pose = RoadRescue::placeOnRoute(c.from, c.to, c.ahead);
        EXPECT_NEAR(pose.position.x, c.position.x, 1e-3);
        EXPECT_EQ(pose.position.y, 0); // the ground under it decides the height
        EXPECT_NEAR(pose.position.z, c.position.z, 1e-3);
        const Vec3 e = rl::math::EulerAngles(pose.rotation);
        EXPECT_NEAR(std::fmod(e.y + 360, 360), c.yaw, 1e-2) << c.to.x << " " << c.to.z;
        // Upright: no pitch, no roll.
        const Vec3 up = rl::math::Rotate(pose.rotation, Vec3(0, 1, 0));
        EXPECT_NEAR(up.y, 1, 1e-5);
    }
}

TEST(RoadRescueGeometry, TurnTowardsIsSignedRightPositive) {
    const Vec3 at(0, 0, 0), north(0, 0, 1);
    EXPECT_NEAR(RoadRescue::turnTowards(at, north, Vec3(0, 30, 10)), 0, 1e-4);
    EXPECT_NEAR(RoadRescue::turnTowards(at, north, Vec3(10, 0, 10)), 45, 1e-3);
    EXPECT_NEAR(RoadRescue::turnTowards(at, north, Vec3(-10, 0, 0)), -90, 1e-3);
    EXPECT_NEAR(std::fabs(RoadRescue::turnTowards(at, north, Vec3(0, 0, -10))), 180, 1e-3);
    EXPECT_EQ(RoadRescue::turnTowards(at, Vec3(0, 1, 0), Vec3(5, 0, 5)), 0); // pointing at the sky
    EXPECT_EQ(RoadRescue::turnTowards(at, north, at), 0);
}

} // namespace
