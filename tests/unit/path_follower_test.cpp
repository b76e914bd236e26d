// The waypoint path follower's step: how far along a path one step of a given length takes a
// walker, looping or one-way, passing several close points in one step.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdk/path_follower.hpp"

namespace {

using rl::PathFollower;
using rl::Vec3;

// A 10 by 10 square in the xz plane. The closing leg from point 3 back to point 0 is not stored,
// so only the looping cases walk it.
const std::vector<Vec3> kSquare = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};

struct StepCase {
    const char* what;
    Vec3 from;
    int target;
    float distance;
    bool loop;
    Vec3 position;
    int next;
    bool finished;
};

class PathStep : public testing::TestWithParam<StepCase> {};

// The position is compared with a tolerance, but the target index and the end flag must match
// exactly, since they decide where the next step heads.
TEST_P(PathStep, MovesAlongThePath) {
    const StepCase& c = GetParam();
    const PathFollower::StepResult r = PathFollower::step(kSquare, c.from, c.target, c.distance, c.loop);
    EXPECT_NEAR(r.position.x, c.position.x, 1e-4f) << c.what;
    EXPECT_NEAR(r.position.y, c.position.y, 1e-4f) << c.what;
    EXPECT_NEAR(r.position.z, c.position.z, 1e-4f) << c.what;
    EXPECT_EQ(r.nextPoint, c.next) << c.what;
    EXPECT_EQ(r.finished, c.finished) << c.what;
}

// Length left over at a point is spent on the next leg. A step of 25 from the origin uses 10 to
// point 1, 10 to point 2 and the last 5 towards point 3, giving (5, 0, 10). From (2, 0, 10) a step
// of 4 has 2 left at point 3: a loop spends them towards point 0, a one-way path drops them.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathStep,
    testing::Values(
        StepCase{"part of a leg", {0, 0, 0}, 1, 4, true, {4, 0, 0}, 1, false},
        StepCase{"exactly to a point turns to the next", {0, 0, 0}, 1, 10, true, {10, 0, 0}, 2, false},
        StepCase{"round a corner in one step", {8, 0, 0}, 1, 5, true, {10, 0, 3}, 2, false},
        StepCase{"a looping path starts over", {0, 0, 8}, 3, 0, true, {0, 0, 8}, 3, false},
        StepCase{
            "past the last point of a loop heads for the first", {2, 0, 10}, 3, 4, true, {0, 0, 8}, 0, false},
        StepCase{"a one-way path stops at its end", {2, 0, 10}, 3, 4, false, {0, 0, 10}, 3, true},
        StepCase{"several short legs in one long step", {0, 0, 0}, 1, 25, true, {5, 0, 10}, 3, false},
        StepCase{"a target out of range is clamped", {0, 0, 10}, 9, 1, false, {0, 0, 10}, 3, true}));

// With no points there is nothing to head for, so even a looping path reports itself finished.
TEST(PathStepEmpty, NoPointsNoMove) {
    const PathFollower::StepResult r = PathFollower::step({}, Vec3(1, 2, 3), 0, 5, true);
    EXPECT_EQ(r.position, Vec3(1, 2, 3));
    EXPECT_TRUE(r.finished);
}

} // namespace
