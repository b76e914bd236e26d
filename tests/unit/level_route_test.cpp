#include <gtest/gtest.h>

#include "world/level_route.hpp"

namespace rl {
namespace {

// An L-shaped road: 100 m north, then 50 m east, climbing 10 m on the second leg.
const std::vector<Vec3> kLPoints = {Vec3{0, 0, 0}, Vec3{0, 0, 100}, Vec3{50, 10, 100}};

TEST(LevelRoute, LengthIsMeasuredOnTheGround) {
    LevelRoute r;
    r.points = kLPoints;
    EXPECT_FLOAT_EQ(r.length(), 150);
}

TEST(LevelRoute, ProjectsOntoTheNearestSegment) {
    LevelRoute r;
    r.points = kLPoints;
    struct Case {
        Vec3 p;
        float along, offset;
        int segment;
    };
    const Case cases[] = {
        {{3, 0, 40}, 40, 3, 0},         // beside the first leg
        {{-5, 0, -20}, 0, 20.6155f, 0}, // behind the start: nearest is the start itself
        {{20, 50, 90}, 120, 10, 1},     // beside the second leg; height does not count
        {{80, 0, 100}, 150, 30, 1},     // past the finish
    };
    for (const Case& c : cases) {
        const LevelRoute::Projection p = r.project(c.p);
        EXPECT_NEAR(p.along, c.along, 1e-3) << c.p.x << "," << c.p.z;
        EXPECT_NEAR(p.offset, c.offset, 1e-3) << c.p.x << "," << c.p.z;
        EXPECT_EQ(p.segment, c.segment) << c.p.x << "," << c.p.z;
    }
}

TEST(LevelRoute, PointAndHeadingAlongTheRoad) {
    LevelRoute r;
    r.points = kLPoints;
    EXPECT_NEAR(r.pointAt(50).z, 50, 1e-4);
    EXPECT_NEAR(r.pointAt(125).x, 25, 1e-4);
    EXPECT_NEAR(r.pointAt(125).y, 5, 1e-4); // height follows the centre line
    EXPECT_NEAR(r.pointAt(500).x, 50, 1e-4);
    EXPECT_NEAR(r.headingAt(10), 0, 1e-4);
    EXPECT_NEAR(r.headingAt(120), 90, 1e-4);
}

TEST(LevelRoute, AnEmptyRouteAnswersSafely) {
    const LevelRoute r;
    EXPECT_EQ(r.project(Vec3{1, 2, 3}).segment, -1);
    EXPECT_EQ(r.length(), 0);
    EXPECT_EQ(r.pointAt(10), Vec3{0});
}

} // namespace
} // namespace rl
