// The autopilot's riding rules: the signed heading error toward a target and the button held for
// it, how fast a bend may be approached, how sharp the road's bends are, and how the rider styles
// work the buttons (the keyboard rider's late, held presses).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/autopilot.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"

namespace {

using rl::Autopilot;
using rl::AutopilotRider;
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

// The dashboard shows metres a second times 2.7.
constexpr float kDash = 2.7f;

TEST(AutopilotBends, ApproachSpeedIsTheBendsSpeedPlusWhatBrakingTakesOff) {
    struct Case {
        float radius, distance, grip, brake, reaction, speedNow, want;
    };
    const Case cases[] = {
        {50, 0, 8, 5, 0, 100, std::sqrt(8.0f * 50) * kDash},                   // in the bend
        {50, 60, 8, 5, 0, 100, std::sqrt(8.0f * 50 + 2 * 5 * 60) * kDash},     // braking room
        {50, 60, 8, 5, 0.25f, 108, std::sqrt(8.0f * 50 + 2 * 5 * 50) * kDash}, // 10 m gone reacting
        {50, 5, 8, 5, 0.25f, 108, std::sqrt(8.0f * 50) * kDash},               // too late to brake
        {0, 0, 8, 5, 0, 50, 0},                                                // a dead end
    };
    for (const Case& c : cases)
        EXPECT_NEAR(
            AutopilotRider::approachSpeed(c.radius, c.distance, c.grip, c.brake, c.reaction, c.speedNow),
            c.want, 1e-2f)
            << "radius " << c.radius << ", " << c.distance << " m ahead";
}

// A road of straights and an arc of `radius`, turning `degrees`, sampled every `step` metres.
std::vector<Vec3> roadWithArc(float radius, float degrees, float step) {
    std::vector<Vec3> pts;
    for (float z = 0; z < 100; z += step)
        pts.emplace_back(0, 0, z);
    const float turn = degrees * 3.14159265f / 180;
    const int n = static_cast<int>(std::ceil(radius * turn / step));
    for (int k = 0; k <= n; ++k) {
        const float a = turn * static_cast<float>(k) / static_cast<float>(n);
        pts.emplace_back(radius - radius * std::cos(a), 0, 100 + radius * std::sin(a));
    }
    const Vec3 end = pts.back();
    const Vec3 dir(std::sin(turn), 0, std::cos(turn));
    for (float d = step; d < 100; d += step)
        pts.push_back(end + dir * d);
    return pts;
}

TEST(AutopilotBends, RadiusOfAnArcAStraightAndASharpCorner) {
    const std::vector<Vec3> arc = roadWithArc(60, 90, 5);
    const std::vector<float> r = AutopilotRider::bendRadii(arc, 30);
    ASSERT_EQ(r.size(), arc.size());
    EXPECT_GT(r[2], 1e5f) << "the straight before the arc";
    EXPECT_GT(r.back(), 1e5f) << "the straight after it";
    const std::size_t middle = 20 + static_cast<std::size_t>(60 * 3.14159265f / 2 / 5 / 2);
    EXPECT_NEAR(r[middle], 60, 6) << "the middle of the arc";

    // A corner of 90 degrees with no arc counts as the bend a rider aiming ahead makes of it.
    const std::vector<Vec3> corner{{0, 0, 0}, {0, 0, 20}, {0, 0, 40}, {20, 0, 40}, {40, 0, 40}};
    const std::vector<float> rc = AutopilotRider::bendRadii(corner, 30);
    EXPECT_NEAR(rc[2], 30 / (3.14159265f / 2), 0.1f);
    EXPECT_GT(rc[0], 1e5f);
    EXPECT_GT(rc[4], 1e5f);
}

// A rider that wants what the test says and records what reaches the controls.
class ButtonRider : public AutopilotRider {
public:
    float wantAccel = 0, wantSteer = 0;
    float sentAccel = 0, sentSteer = 0;
    void Update() override { drive(wantAccel, 0, wantSteer); }

protected:
    void sendControls(float accel, float /*back*/, float steer) override {
        sentAccel = accel;
        sentSteer = steer;
    }
    void resetBike() override {}
};

struct Timing {
    double pressedAfter = -1;  // seconds from wanting the key to its reaching the controls
    double releasedAfter = -1; // seconds from the press reaching the controls to its release
};

// Wants the right key for one frame only, and times what reaches the controls.
Timing tapRight(const char* style) {
    rl::World w;
    w.makeCurrent();
    auto& rider = w.CreateGameObject("Rider").AddComponent<ButtonRider>();
    rider.setStyle(*AutopilotRider::styleNamed(style));
    const double frame = 1.0 / 60;
    w.runFrame(frame);
    rider.wantSteer = 1;
    const double wanted = w.time().time;
    w.runFrame(frame);
    rider.wantSteer = 0;
    Timing t;
    double pressedAt = -1;
    for (int i = 0; i < 120 && t.releasedAfter < 0; ++i) {
        if (pressedAt < 0 && rider.sentSteer == 1)
            pressedAt = w.time().time, t.pressedAfter = pressedAt - wanted;
        if (pressedAt >= 0 && rider.sentSteer == 0) t.releasedAfter = w.time().time - pressedAt;
        w.runFrame(frame);
    }
    return t;
}

TEST(AutopilotStyles, SmoothPressesAtOnceKeyboardLateAndHeld) {
    const Timing smooth = tapRight("smooth");
    EXPECT_NEAR(smooth.pressedAfter, 1.0 / 60, 1e-6) << "the next frame";
    EXPECT_NEAR(smooth.releasedAfter, 1.0 / 60, 1e-6) << "a one-frame tap";

    const Timing keys = tapRight("keyboard");
    EXPECT_GE(keys.pressedAfter, 0.25) << "acts on what it saw a quarter of a second ago";
    EXPECT_LT(keys.pressedAfter, 0.25 + 2.0 / 60);
    EXPECT_GE(keys.releasedAfter, 0.1 - 1e-6) << "a key once down stays down a moment";
    EXPECT_LT(keys.releasedAfter, 0.1 + 2.0 / 60);
}

TEST(AutopilotStyles, NamedStylesFillTheSettings) {
    ASSERT_GE(AutopilotRider::styles().size(), 2u);
    EXPECT_EQ(AutopilotRider::styles()[0].name, "smooth") << "the demo's style comes first";
    EXPECT_EQ(AutopilotRider::styleNamed("nosuch"), nullptr);
    rl::World w;
    w.makeCurrent();
    auto& rider = w.CreateGameObject("Rider").AddComponent<ButtonRider>();
    rider.setStyle(*AutopilotRider::styleNamed("keyboard"));
    EXPECT_EQ(rider.style, "keyboard");
    EXPECT_FLOAT_EQ(rider.reactionDelay, 0.25f);
    EXPECT_FLOAT_EQ(rider.viewDistance, 70);
    rider.setStyle(*AutopilotRider::styleNamed("smooth"));
    EXPECT_FLOAT_EQ(rider.reactionDelay, 0);
    EXPECT_FLOAT_EQ(rider.cruiseSpeed, 110);
}

} // namespace
