#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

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

// The walk as written before the segment lengths were kept: a length measured per segment per
// call. Answers must match it bit for bit (the autopilots' rides depend on them), also after the
// points were edited in place, grown or cut between calls.
Vec3 walkedPoint(const std::vector<Vec3>& pts, float along) {
    if (pts.empty()) return Vec3{0};
    float left = std::max(along, 0.0f);
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const float segLen = std::hypot(pts[i].x - pts[i - 1].x, pts[i].z - pts[i - 1].z);
        if (left <= segLen && segLen > 0) return pts[i - 1] + (pts[i] - pts[i - 1]) * (left / segLen);
        left -= segLen;
    }
    return pts.back();
}

float walkedHeading(const std::vector<Vec3>& pts, float along) {
    if (pts.size() < 2) return 0;
    float left = std::max(along, 0.0f);
    std::size_t seg = 1;
    for (; seg + 1 < pts.size(); ++seg) {
        const float segLen = std::hypot(pts[seg].x - pts[seg - 1].x, pts[seg].z - pts[seg - 1].z);
        if (left <= segLen) break;
        left -= segLen;
    }
    const Vec3 d = pts[seg] - pts[seg - 1];
    return glm::degrees(std::atan2(d.x, d.z));
}

TEST(LevelRoute, PointsMatchAFreshWalkAfterEveryEditOfTheRoad) {
    LevelRoute r;
    r.points = {Vec3{0, 0, 0},          Vec3{3.1f, 0, 7.3f},   Vec3{3.1f, 0, 7.3f},
                Vec3{-11.7f, 2, 19.9f}, Vec3{-4.2f, 1, 41.3f}, Vec3{13.9f, 0, 52.6f}};
    const auto edits = std::vector<std::function<void(std::vector<Vec3>&)>>{
        [](auto&) {},                     // unchanged: the kept lengths serve
        [](auto& p) { p[3].x += 0.37f; }, // one point moved in place
        [](auto& p) {
            p.push_back(Vec3{20.3f, 0, 71.1f});
        },                            // the road grows
        [](auto& p) { p.resize(2); }, // the road is cut short
        [](auto& p) {
            p = {Vec3{5, 0, 5}};
        }, // a single point
    };
    for (std::size_t e = 0; e < edits.size(); ++e) {
        edits[e](r.points);
        for (float along = -3; along < 90; along += 0.731f) {
            const Vec3 want = walkedPoint(r.points, along);
            const Vec3 got = r.pointAt(along);
            EXPECT_TRUE(std::memcmp(&want, &got, sizeof(Vec3)) == 0) << "edit " << e << " along " << along;
            EXPECT_EQ(r.headingAt(along), walkedHeading(r.points, along))
                << "edit " << e << " along " << along;
        }
        float total = 0;
        for (std::size_t i = 1; i < r.points.size(); ++i)
            total += std::hypot(r.points[i].x - r.points[i - 1].x, r.points[i].z - r.points[i - 1].z);
        EXPECT_EQ(r.length(), total) << "edit " << e;
    }
}

TEST(LevelRoute, AnEmptyRouteAnswersSafely) {
    const LevelRoute r;
    EXPECT_EQ(r.project(Vec3{1, 2, 3}).segment, -1);
    EXPECT_EQ(r.length(), 0);
    EXPECT_EQ(r.pointAt(10), Vec3{0});
}

} // namespace
} // namespace rl
