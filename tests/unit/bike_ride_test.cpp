// The game's five bikes, ridden through the on-screen channels on flat ground: what each does from
// 0 to speed 100, its top speed, its braking distance from 100 and its turning circle at 60, and
// one scripted ride through the gearbox, brakes, reverse, a turn and a nitro wheelie.
#include <cmath>
#include <cstdio>

#include "bike_fixture.hpp"

using namespace rl;
using namespace rl::test;

namespace {

constexpr float kSpeedUnit = 2.7f; // speed per metre a second

class BikeFigures : public BikeTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        BikeTest::SetUp();
        ground(4000);
        bike = &templateBike(GetParam(), Vec3(0, 0, -3500));
        bike->activeControl = true;
        seconds(1); // settle on the suspension
    }
    void throttle(float v) { w.prefs().setFloat("accelarator", v); }
    void steer(float v) { w.prefs().setFloat("valueOfX", v); }
    // Full throttle until the speed is reached; the time it took, or a negative time.
    float accelerateTo(float target, float limit = 40) {
        throttle(1);
        for (int i = 0; i < static_cast<int>(limit / 0.02f); ++i) {
            if (bike->speed >= target) return static_cast<float>(i) * 0.02f;
            step();
        }
        return -1;
    }
    void report(const char* what, float value, const char* unit) {
        std::printf("bike_%d %-28s %7.1f %s\n", GetParam(), what, value, unit);
        RecordProperty(what, std::to_string(value));
    }
    BikeControl* bike = nullptr;
};

TEST_P(BikeFigures, ReachesSpeed100Briskly) {
    const float t = accelerateTo(100);
    report("time 0 to 100", t, "s");
    EXPECT_GT(t, 2.0f);
    EXPECT_LT(t, 12.0f);
}

TEST_P(BikeFigures, TopSpeedOnTheStraightStaysUnderTheLimit) {
    throttle(1);
    float top = 0;
    for (int i = 0; i < 3000; ++i) { // a minute at full throttle, some 3 km
        step();
        top = std::max(top, bike->speed);
        ASSERT_TRUE(bike->grounded || i < 5) << "left the ground at step " << i;
    }
    report("top speed", top, "");
    EXPECT_GT(top, 120.0f);
    EXPECT_LE(top, bike->bikeSetting.LimitForwardSpeed);
    EXPECT_EQ(bike->currentGear, static_cast<int>(bike->bikeSetting.gears.size()) - 1) << "top gear";
}

TEST_P(BikeFigures, StopsFrom100UnderTheBrakes) {
    ASSERT_GT(accelerateTo(100), 0);
    throttle(0);
    bike->accelBack = -1;
    const Vec3 from = bike->transform().position();
    int steps = 0;
    while (bike->speed >= 1 && steps < 1000) {
        step();
        ++steps;
    }
    const float d = glm::length(bike->transform().position() - from);
    report("braking distance from 100", d, "m");
    report("braking time from 100", static_cast<float>(steps) * 0.02f, "s");
    EXPECT_LT(d, 90.0f);
    EXPECT_GT(d, 15.0f);
    EXPECT_LT(std::fabs(bike->transform().position().x - from.x), 3.0f) << "stays straight while braking";
}

TEST_P(BikeFigures, TurnsACircleAt60) {
    ASSERT_GT(accelerateTo(60), 0);
    steer(1);
    // Hold speed 60 with the throttle while turning; measure the heading's rate of turn.
    float yawTurned = 0, travelled = 0, speedSum = 0;
    int samples = 0;
    float lastYaw = bike->transform().eulerAngles().y;
    Vec3 lastPos = bike->transform().position();
    for (int i = 0; i < 600; ++i) {
        throttle(bike->speed < 60 ? 1.0f : 0.0f); // (any open throttle gives full torque)
        step();
        const float yaw = bike->transform().eulerAngles().y;
        const Vec3 pos = bike->transform().position();
        if (i >= 150) { // once the lean and the steering have settled
            yawTurned += math::DeltaAngle(lastYaw, yaw);
            travelled += glm::length(pos - lastPos);
            speedSum += bike->speed;
            ++samples;
        }
        lastYaw = yaw;
        lastPos = pos;
        ASSERT_FALSE(bike->crash);
    }
    const float radius = travelled / (std::fabs(yawTurned) * math::Deg2Rad);
    report("turning radius at 60", radius, "m");
    report("speed held in the turn", speedSum / static_cast<float>(samples), "");
    EXPECT_GT(yawTurned, 0) << "steering right turns right";
    EXPECT_GT(radius, 5.0f);
    EXPECT_LT(radius, 60.0f);
    EXPECT_NEAR(speedSum / static_cast<float>(samples), 60, 8);
    const float roll = bike->transform().eulerAngles().z;
    EXPECT_LT(std::fabs(math::DeltaAngle(0, roll)), 2.0f) << "the physical body stays upright in the turn";
    EXPECT_LT(bike->MotorRotation, -10) << "the visible body leans into it";
}

INSTANTIATE_TEST_SUITE_P(Bikes, BikeFigures, ::testing::Range(0, 5));

// ---------------------------------------------------------------- one scripted ride

class BikeRide : public BikeTest {};

TEST_F(BikeRide, GearsUpBrakesReversesTurnsAndWheelies) {
    ground(2000);
    BikeControl& b = templateBike(0, Vec3(0));
    b.activeControl = true;
    seconds(1);
    ASSERT_EQ(b.currentGear, 0);
    ASSERT_LT(b.speed, 1);

    // From rest up through the gears on the straight.
    w.prefs().setFloat("accelarator", 1);
    int topGear = 0;
    for (int i = 0; i < 1500 && topGear < 5; ++i) {
        step();
        topGear = std::max(topGear, b.currentGear);
    }
    EXPECT_EQ(topGear, 5);
    EXPECT_GT(b.speed, 60);
    EXPECT_GE(logged("current gear 5"), 1u);

    // Stop under the brakes; the gearbox comes down with the engine.
    w.prefs().setFloat("accelarator", 0);
    b.accelBack = -1;
    for (int i = 0; i < 1500 && b.currentGear != 0; ++i)
        step();
    EXPECT_EQ(b.currentGear, 0) << "stopped and in reverse";
    EXPECT_LT(b.speed, 2);

    // Reverse a little.
    const float z = b.transform().position().z;
    seconds(3);
    EXPECT_LT(b.transform().position().z, z - 5);
    EXPECT_GT(b.speed, 10);

    // Off again and round a right turn.
    b.accelBack = 0;
    w.prefs().setFloat("accelarator", 1);
    for (int i = 0; i < 1500 && b.speed < 60; ++i)
        step();
    const float heading = b.transform().eulerAngles().y;
    w.prefs().setFloat("valueOfX", 1);
    seconds(2);
    EXPECT_GT(math::DeltaAngle(heading, b.transform().eulerAngles().y), 45);
    w.prefs().setFloat("valueOfX", 0);
    seconds(1);

    // Nitro lifts the front into a wheelie.
    ASSERT_GT(b.speed, 30);
    b.shift = true;
    float most = 0;
    for (int i = 0; i < 100; ++i) {
        step();
        most = std::max(most, b.Wheelie);
    }
    EXPECT_TRUE(b.shifting);
    EXPECT_GT(most, 10);
    EXPECT_LE(most, b.bikeSetting.maxWheelie + 2);
    EXPECT_LT(b.powerShift, 100);
    b.shift = false;
    seconds(2);
    EXPECT_EQ(b.Wheelie, 0);
    EXPECT_FALSE(b.crash);
}

} // namespace

namespace {

// Over the test track's ramp at speed: the bike flies, lands on its wheels and rides on.
TEST_F(BikeRide, TestTrackRampJumpLandsOnTheWheels) {
    std::string error;
    auto plan =
        scene::parseFile(std::string(REDLINE_SOURCE_DIR) + "/content/scenes/test/TestTrack.json", error);
    ASSERT_TRUE(plan) << error;
    scene::instantiate(w, *plan);
    GameObject* bike = w.Find("Bikes/Bike0");
    ASSERT_TRUE(bike);
    BikeControl& b = *bike->GetComponent<BikeControl>();
    bike->GetComponent<Rigidbody>()->setPosition(Vec3(-130, 0, 150)); // 50 m before the ramp
    step(20);
    w.prefs().setFloat("accelarator", 1);
    int airborne = 0;
    float highest = 0;
    for (int i = 0; i < 400; ++i) {
        step();
        if (!b.grounded) ++airborne;
        highest = std::max(highest, bike->transform().position().y);
    }
    EXPECT_GT(airborne, 15) << "it left the ground";
    EXPECT_GT(highest, 1.7f) << "higher than the ramp's lip";
    EXPECT_TRUE(b.grounded);
    EXPECT_FALSE(b.crash);
    EXPECT_GT(b.speed, 60);
    EXPECT_NEAR(bike->transform().position().y, 0, 0.15f) << "back up on its suspension";
    EXPECT_GT(bike->transform().position().z, 260);
}

} // namespace
