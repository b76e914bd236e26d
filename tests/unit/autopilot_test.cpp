// The autopilot's steering rule: the signed heading error toward a target and the button held for it.
#include <gtest/gtest.h>

#include <cmath>

#include "app/autopilot.hpp"

namespace {

using rl::Autopilot;
using rl::Vec3;

TEST(AutopilotHeading, SignedOnTheGroundPlane) {
    const Vec3 at(0, 0, 0), north(0, 0, 1);
    EXPECT_NEAR(Autopilot::headingTo(at, north, Vec3(0, 5, 10)), 0, 1e-4);   // height does not count
    EXPECT_NEAR(Autopilot::headingTo(at, north, Vec3(10, 0, 10)), 45, 1e-3); // right is positive
    EXPECT_NEAR(Autopilot::headingTo(at, north, Vec3(-10, 0, 0)), -90, 1e-3);
    EXPECT_NEAR(std::fabs(Autopilot::headingTo(at, north, Vec3(0, 0, -10))), 180, 1e-3);
    EXPECT_EQ(Autopilot::headingTo(at, north, at), 0); // on the target
}

TEST(AutopilotSteer, ButtonsOnlyPastTheDeadband) {
    EXPECT_EQ(Autopilot::steerFor(3.9f, 4), 0);
    EXPECT_EQ(Autopilot::steerFor(4.1f, 4), 1);
    EXPECT_EQ(Autopilot::steerFor(-30, 4), -1);
}

} // namespace
