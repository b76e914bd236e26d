// The bike controller's rules: gearbox walks and shift delays, the engine's limiter and bands,
// input sources, the released-throttle hold, speed limits, nitro reserve, lean, wheelie and the
// roll-over handling.
#include <cmath>

#include "bike_fixture.hpp"
#include "platform/audio/clip.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/assets.hpp"

using namespace rl;
using namespace rl::test;

namespace {

// One gearbox operation and where it leaves the box.
struct Shift {
    char op; // 'U' up, 'D' down
    // Gear 0 covers two places: neutral when the flag below is set, reverse when it is not.
    int gear;
    bool neutral;
    bool sound; // the gear-change clip restarted
};

// Checks the gearbox by calling the shift methods directly and comparing gear, neutral flag and
// sound after each call.
class BikeGearbox : public BikeTest {
protected:
    void SetUp() override {
        BikeTest::SetUp();
        ground();
    }
    // Runs the walk on a bike whose own step is switched off, so only the calls move the box;
    // each operation comes after the previous one's shift delay has run out.
    void walk(bool automatic, const std::vector<Shift>& steps) {
        Rig r = codeBike(Vec3(0), automatic);
        BikeControl& b = *r.bike;
        std::string error;
        // The check on sound needs a source that can really play, so the clip is loaded first. A
        // failed ASSERT leaves only this helper, and the calling test still runs its own checks.
        AudioClip* clip = assets::load<AudioClip>("gear_change", error);
        ASSERT_TRUE(clip) << error;
        b.bikeSounds.switchGear->setClip(clip);
        b.setEnabled(false);
        step();
        EXPECT_EQ(b.currentGear, 0);
        // A manual box starts in neutral and an automatic one in reverse, both as gear 0.
        EXPECT_EQ(b.NeutralGear, !automatic);
        int n = 0;
        for (const Shift& s : steps) {
            // Outlasts the longer of the two holds, 1 s after an up-shift against 0.1 s after a
            // down-shift.
            seconds(1.1f);
            // Each playback has its own voice id, so a changed id shows a restart even if the
            // previous sound were still going.
            const std::uint64_t before = b.bikeSounds.switchGear->mainVoice().id;
            if (s.op == 'U')
                b.ShiftUp();
            else
                b.ShiftDown();
            const bool played = b.bikeSounds.switchGear->mainVoice().id != before;
            EXPECT_EQ(b.currentGear, s.gear) << "step " << n << " " << s.op;
            EXPECT_EQ(b.NeutralGear, s.neutral) << "step " << n << " " << s.op;
            EXPECT_EQ(played, s.sound) << "step " << n << " " << s.op;
            ++n;
        }
    }
};

TEST_F(BikeGearbox, ManualWalksReverseNeutralAndForwardGears) {
    walk(false, {
                    {'U', 1, false, true},  // neutral -> 1
                    {'D', 0, true, true},   // 1 -> neutral
                    {'D', 0, false, true},  // neutral -> reverse
                    {'D', 0, false, false}, // already in reverse: nothing
                    {'U', 0, true, true},   // reverse -> neutral
                    {'U', 1, false, true},
                    {'U', 2, false, true},
                    {'U', 3, false, true},
                    {'U', 4, false, true},
                    {'U', 5, false, true},
                    {'U', 5, false, false}, // top gear: nothing, no sound
                    {'D', 4, false, true},
                });
    EXPECT_EQ(logged("current gear 0"), 1u); // the up-shift into neutral says gear 0
    // Two up-shifts are asked for around top gear, but the refused one must not log.
    EXPECT_EQ(logged("current gear 5"), 1u);
}

TEST_F(BikeGearbox, AutomaticWalksReverseToTopWithoutNeutral) {
    walk(true, {
                   {'D', 0, false, false}, // reverse is the bottom
                   {'U', 1, false, true},
                   {'U', 2, false, true},
                   {'U', 3, false, true},
                   {'U', 4, false, true},
                   {'U', 5, false, true},
                   {'U', 5, false, false},
                   {'D', 4, false, true},
                   {'D', 3, false, true},
               });
    EXPECT_EQ(logged("current gear 1"), 1u);
    // The automatic box is in gear 0 only at the start, and no up-shift ever lands there, so the
    // line is not logged.
    EXPECT_EQ(logged("current gear 0"), 0u);
}

TEST_F(BikeGearbox, ShiftsWaitOutTheDelayAfterEachShift) {
    Rig r = codeBike(Vec3(0), false);
    BikeControl& b = *r.bike;
    b.setEnabled(false);
    step();
    b.ShiftUp(); // neutral -> 1 at once: no shift yet this level
    ASSERT_EQ(b.currentGear, 1);
    EXPECT_EQ(b.shiftTime, 1);
    // 0.9 s is inside the 1 s hold, so the next call is refused; the further 0.2 s makes 1.1 s and
    // the one after it goes through.
    seconds(0.9f);
    b.ShiftUp();
    EXPECT_EQ(b.currentGear, 1) << "an up-shift holds the box for 1 s";
    seconds(0.2f);
    b.ShiftUp();
    EXPECT_EQ(b.currentGear, 2);
    seconds(1.1f);
    b.ShiftDown();
    EXPECT_EQ(b.currentGear, 1);
    EXPECT_EQ(b.shiftTime, 2);
    // Called again in the same instant, this shift is refused. After 0.12 s the same call passes
    // and takes the manual box from first gear to neutral.
    b.ShiftDown();
    EXPECT_EQ(b.currentGear, 1) << "a down-shift holds the box for 0.1 s";
    seconds(0.12f);
    b.ShiftDown();
    EXPECT_EQ(b.currentGear, 0);
    EXPECT_TRUE(b.NeutralGear);
}

TEST_F(BikeGearbox, ManualGearKeysShiftOnlyTheActiveBike) {
    Rig r = codeBike(Vec3(0), false);
    BikeControl& b = *r.bike;
    step();
    w.input().setKey("page up", true);
    step();
    EXPECT_EQ(b.currentGear, 0) << "a bike without the controls ignores the keys";
    // Releasing the key before handing over the controls makes the next press a new one, not a key
    // already held.
    w.input().setKey("page up", false);
    step();
    b.activeControl = true;
    w.input().setKey("page up", true);
    step();
    EXPECT_EQ(b.currentGear, 1);
    w.input().setKey("page up", false);
    seconds(1.1f);
    w.input().setKey("page down", true);
    step();
    EXPECT_EQ(b.currentGear, 0);
    EXPECT_TRUE(b.NeutralGear);
}

TEST(BikeEngine, RevLimiterDropsTo5200AndBandsStayInTheTable) {
    // Each call keeps 95% of the old rpm and adds 5% of the magnitude of sample times ratio; a sum
    // above 5500 becomes 5200. The reverse row gives 950 + 0.05 * 3000 = 1100.
    struct Case {
        float rpm, sample, ratio, next;
    } cases[] = {
        {0, 1000, 9, 450},       // 0.05 * |1000 * 9|
        {5000, 1000, 9, 5200},   // 4750 + 450 = 5200: just under the limit
        {5400, 3000, 9, 5200},   // 5130 + 1350 = 6480 -> cut back to 5200
        {5400, 200, 9, 5220},    // 5130 + 90
        {1000, -300, -10, 1100}, // reverse: the magnitude counts
        {5500, 5500, 1, 5500},   // exactly 5500 is not limited
    };
    for (const Case& c : cases)
        EXPECT_NEAR(BikeControl::nextMotorRPM(c.rpm, c.sample, c.ratio), c.next, 0.01f)
            << c.rpm << " " << c.sample;

    BikeControl b;
    // Bands are 250 rpm wide, so 5200 / 250 = 20.8 falls in band 20. The index is held at 21 above
    // and 0 below: 9000 would give 36 and still reads band 21.
    struct Band {
        float rpm;
        int band;
        float factor;
    } bands[] = {{0, 0, 0.6f},      {249, 0, 0.6f},    {250, 1, 0.65f},   {2000, 8, 1.0f}, {5200, 20, 0.1f},
                 {5499, 21, 0.05f}, {5500, 21, 0.05f}, {9000, 21, 0.05f}, {-10, 0, 0.6f}};
    for (const Band& c : bands) {
        EXPECT_EQ(b.efficiencyBand(c.rpm), c.band) << c.rpm;
        EXPECT_FLOAT_EQ(b.efficiencyTable[static_cast<size_t>(b.efficiencyBand(c.rpm))], c.factor) << c.rpm;
    }
}

TEST(BikeEngine, SteeringLockShrinksWithSpeedAboveMaxSteerAngle) {
    // The lock is 30 / (speed / 30), held between 1 and 30, then turned by the steering input. At
    // speed 60 that is 30 / 2 = 15; at 3000 it would be 0.3 and is raised to 1.
    struct Case {
        float steer, speed, angle;
    } cases[] = {{1, 0, 30},  {1, 30, 30}, {1, 60, 15}, {-1, 90, -10}, {0.5f, 300, 0.5f * 30 / 10},
                 {1, 3000, 1}};
    for (const Case& c : cases)
        EXPECT_NEAR(BikeControl::steerAngleFor(c.steer, 30, c.speed, 30), c.angle, 1e-4f) << c.speed;
}

// ---------------------------------------------------------------- riding rules on the ground

class BikeRules : public BikeTest {
protected:
    void SetUp() override {
        BikeTest::SetUp();
        ground();
    }
    // The wheel order is part of the rig's contract: index 0 is the front wheel and index 1 the
    // rear, which drives.
    WheelCollider& front(BikeControl& b) { return *b.wheels[0].collider; }
    WheelCollider& rear(BikeControl& b) { return *b.wheels[1].collider; }
    // Full throttle through the forward channel until the speed is reached.
    void rideUpTo(BikeControl& b, float speed, float limit = 30) {
        // This channel is read only by an active bike in touch mode, so callers set both first. It
        // stays at 1 after the return, and a test that wants the throttle released has to write 0
        // itself.
        w.prefs().setFloat("accelarator", 1);
        // At 0.02 s a step the default limit allows about 1500 steps, so a bike that cannot reach
        // the speed fails instead of looping for ever.
        for (int i = 0; i < static_cast<int>(limit / 0.02f) && b.speed < speed; ++i)
            step();
        ASSERT_GE(b.speed, speed);
    }
};

TEST_F(BikeRules, ReleasedThrottleHoldsBothWheelsWith3000) {
    Rig r = codeBike();
    BikeControl& b = *r.bike;
    step(5);
    // An idle bike (not the player's) holds still the same way.
    EXPECT_EQ(front(b).brakeTorque, 3000);
    EXPECT_EQ(rear(b).brakeTorque, 3000);
    EXPECT_EQ(rear(b).motorTorque, 0);

    b.activeControl = true;
    b.controlMode = ControlMode::touch;
    rideUpTo(b, 20);
    EXPECT_EQ(rear(b).brakeTorque, 0);
    EXPECT_GT(rear(b).motorTorque, 0);
    // The throttle channel is read within the physics step itself, so one step is enough for the
    // release to reach the wheels, at speed just as at rest.
    w.prefs().setFloat("accelarator", 0);
    step();
    EXPECT_EQ(b.accel, 0);
    EXPECT_EQ(front(b).brakeTorque, 3000);
    EXPECT_EQ(rear(b).brakeTorque, 3000);
    EXPECT_EQ(rear(b).motorTorque, 0);
}

TEST_F(BikeRules, TouchInputTakesForwardThenBackThrottleAndStepsSteering) {
    Rig r = codeBike(Vec3(0), false);
    BikeControl& b = *r.bike;
    b.activeControl = true;
    b.controlMode = ControlMode::touch;
    b.ShiftUp(); // first gear, so that the back input is not turned into reverse drive
    b.accelBack = -1;
    step();
    EXPECT_EQ(b.accel, -1) << "no forward throttle: the back control counts";
    w.prefs().setFloat("accelarator", 0.5f);
    step();
    EXPECT_EQ(b.accelFwd, 0.5f);
    EXPECT_EQ(b.accel, 0.5f) << "forward throttle wins over the back control";

    w.prefs().setFloat("valueOfX", 1);
    step(); // the frame's update reads the channel after the frame's physics step
    EXPECT_EQ(b.steerAmount, 1);
    EXPECT_EQ(b.steer, 0);
    step();
    EXPECT_NEAR(b.steer, 0.07f, 1e-6f) << "0.07 per physics step";
    // Twenty-one steps of 0.07 would add up to 1.47, so this also checks that steering stops at 1.
    step(20);
    EXPECT_EQ(b.steer, 1);

    b.brake = true;
    b.shift = true;
    step();
    EXPECT_TRUE(b.brake) << "touch mode keeps what the on-screen buttons set";
    EXPECT_TRUE(b.shift);

    // The channels still hold 0.5 and 1, so the zeros below show that a bike without the controls
    // ignores them and clears its buttons as well.
    b.activeControl = false;
    step();
    EXPECT_EQ(b.accel, 0);
    EXPECT_EQ(b.steer, 0);
    EXPECT_FALSE(b.brake);
    EXPECT_FALSE(b.shift);
}

TEST_F(BikeRules, KeyboardModeReadsAxesAndZeroesSteeringWhileCrashed) {
    Rig r = codeBike();
    BikeControl& b = *r.bike;
    b.activeControl = true;
    w.input().setAxis("Horizontal", -1);
    w.input().setAxis("Vertical", 0.75f);
    w.input().setKey("space", true);
    w.input().setKey("right shift", true);
    step();
    // The keyboard moves steering by 0.1 per physics step toward the axis, against 0.07 in touch
    // mode.
    EXPECT_NEAR(b.steer, -0.1f, 1e-6f);
    EXPECT_EQ(b.accel, 0.75f);
    EXPECT_TRUE(b.brake);
    EXPECT_TRUE(b.shift);
    // The axis is still at -1, so the crash alone brings steering to 0, and it does so in one
    // step.
    b.crash = true;
    step();
    EXPECT_EQ(b.steer, 0);
    EXPECT_EQ(b.accel, 0.75f) << "the throttle still reads the axis";
    EXPECT_TRUE(b.brake);
    b.crash = false;
    w.input().setKey("space", false);
    w.input().setKey("right shift", false);
    step();
    EXPECT_FALSE(b.brake);
    EXPECT_FALSE(b.shift);
}

TEST_F(BikeRules, ForwardSpeedLimitCutsTorqueAndBrakesWith2000) {
    Rig r = codeBike();
    BikeControl& b = *r.bike;
    b.activeControl = true;
    b.controlMode = ControlMode::touch;
    b.bikeSetting.LimitForwardSpeed = 40;
    rideUpTo(b, 40);
    seconds(2); // a spinning tyre may push a little past the limit before it grips again
    float top = 0;
    bool held = false;
    for (int i = 0; i < 500; ++i) {
        step();
        top = std::max(top, b.speed);
        // The cut is expected only in a forward gear, at or over the limit, with the tyre turning
        // no faster than wantedRPM. Steps with a spinning tyre are left out.
        if (b.speed >= 40 && b.currentGear > 0 && std::fabs(rear(b).rpm()) <= std::fabs(b.wantedRPM)) {
            EXPECT_EQ(rear(b).motorTorque, 0);
            EXPECT_EQ(rear(b).brakeTorque, 2000);
            held = true;
        }
    }
    // Without this flag the loop could pass without having met the condition once.
    EXPECT_TRUE(held);
    EXPECT_LT(top, 41.5f);
}

TEST_F(BikeRules, BackInputBrakesToAStopThenReversesUpToTheLimit) {
    Rig r = codeBike();
    BikeControl& b = *r.bike;
    b.activeControl = true;
    b.controlMode = ControlMode::touch;
    rideUpTo(b, 25);
    w.prefs().setFloat("accelarator", 0);
    b.accelBack = -1;
    bool brakedInFirst = false;
    for (int i = 0; i < 1500 && b.currentGear != 0; ++i) {
        step();
        // Full brake power is checked only while the bike still moves in a forward gear; at a
        // crawl the box is about to change to reverse.
        if (b.currentGear >= 1 && b.speed > 1) {
            EXPECT_EQ(rear(b).brakeTorque, b.bikeSetting.brakePower);
            brakedInFirst = true;
        }
    }
    EXPECT_TRUE(brakedInFirst);
    ASSERT_EQ(b.currentGear, 0);
    EXPECT_LT(b.speed, 1.5f);
    EXPECT_TRUE(b.Backward);
    const float z0 = b.transform().position().z;
    float top = 0;
    bool held = false;
    for (int i = 0; i < 1500; ++i) {
        step();
        // Leaves out the first 12 s of reversing (600 steps of 0.02 s), so the range checked below
        // is that of the settled speed.
        if (i > 600) top = std::max(top, b.speed);
        if (b.speed >= 60 && std::fabs(rear(b).rpm()) <= std::fabs(b.wantedRPM)) {
            EXPECT_EQ(rear(b).brakeTorque, 2000);
            held = true;
        }
    }
    // Speed is positive in both directions, so only the falling z position proves that the bike
    // went backwards.
    EXPECT_LT(b.transform().position().z, z0 - 20) << "the back input drives backwards in reverse";
    EXPECT_GT(top, 55.0f);
    EXPECT_LT(top, 62.0f);
    EXPECT_TRUE(held);
    EXPECT_EQ(b.currentGear, 0);
}

TEST_F(BikeRules, ForwardInputBrakesInReverse) {
    Rig r = codeBike();
    BikeControl& b = *r.bike;
    b.activeControl = true;
    b.controlMode = ControlMode::touch;
    // From a standstill the back input selects reverse and drives, which gives the speed that the
    // forward input then has to brake.
    b.accelBack = -1;
    seconds(4);
    ASSERT_EQ(b.currentGear, 0);
    ASSERT_GT(b.speed, 10);
    b.accelBack = 0;
    w.prefs().setFloat("accelarator", 1);
    step();
    // The channel holds 1, but in reverse the sign is turned, so the same brake code serves both
    // directions.
    EXPECT_EQ(b.accel, -1) << "forward input while reversing is the brake";
    EXPECT_EQ(rear(b).brakeTorque, b.bikeSetting.brakePower);
    seconds(3);
    EXPECT_EQ(b.currentGear, 1) << "once stopped, the forward input takes first gear again";
}

TEST_F(BikeRules, NitroReserveLastsFiveSecondsAndReturnsAfterTwo) {
    Rig r = codeBike();
    BikeControl& b = *r.bike;
    b.activeControl = true;
    b.controlMode = ControlMode::touch;
    b.bikeSetting.LimitForwardSpeed = 60; // speed stays above 30 without running away
    rideUpTo(b, 35);
    ASSERT_TRUE(b.shifmotor);
    EXPECT_EQ(b.powerShift, 100);
    b.btnPressDown();
    EXPECT_EQ(logged("btn down PressTrue"), 1u);
    int firing = 0;
    // Two wheels each take 10 * 0.02 = 0.2 from the reserve, 0.4 a step, so 100 lasts 250 steps.
    // The bound of 400 ends the loop if the reserve does not drain.
    while (b.powerShift > 0 && firing < 400) {
        step();
        ASSERT_GT(b.speed, 30);
        ASSERT_TRUE(b.shifting);
        ++firing;
    }
    EXPECT_NEAR(firing, 250, 1) << "100 at 10 per second per wheel pass is 5 s of firing";
    // Torque falls back in the step that empties the reserve, while shifmotor turns false one step
    // later, when the reserve is found at 0.
    EXPECT_EQ(b.curTorque, b.bikeSetting.bikePower) << "an empty reserve gives the normal torque";
    step();
    EXPECT_FALSE(b.shifmotor) << "a reserve found at 0 is used up";
    b.btnPressUp();
    EXPECT_EQ(logged("nose PressFalse"), 1u);
    int recharge = 0;
    // The reserve returns at about 0.2 a step: 100 steps bring it to 20, and one more takes it
    // past, which is what makes nitro available again.
    while (!b.shifmotor && recharge < 400) {
        step();
        ++recharge;
    }
    EXPECT_NEAR(recharge, 101, 1) << "back once the reserve passes 20, just over 2 s";
}

TEST_F(BikeRules, NitroNeedsSpeedAbove30AndAForwardGear) {
    Rig r = codeBike();
    BikeControl& b = *r.bike;
    b.activeControl = true;
    b.controlMode = ControlMode::touch;
    b.shift = true;
    w.prefs().setFloat("accelarator", 1);
    // Stopping at 28 leaves a margin below 30, so no step inside the loop can fire the nitro
    // rightly. The button is held throughout, so speed is what holds it back.
    for (int i = 0; i < 1000 && b.speed < 28; ++i) {
        step();
        EXPECT_FALSE(b.shifting);
        EXPECT_EQ(b.powerShift, 100);
    }
    EXPECT_EQ(b.bikeSounds.nitro->isPlaying(), false);
    for (int i = 0; i < 300 && !b.shifting; ++i)
        step();
    EXPECT_TRUE(b.shifting);
    EXPECT_GT(b.speed, 30);
    EXPECT_EQ(b.curTorque, b.bikeSetting.shiftPower);
    EXPECT_GT(b.bikeParticles.shiftParticle1->emissionRate, 0);
}

TEST_F(BikeRules, LeanFollowsSteeringAndGrowsWithSpeed) {
    Rig r = codeBike();
    BikeControl& b = *r.bike;
    b.activeControl = true;
    b.controlMode = ControlMode::touch;
    w.prefs().setFloat("valueOfX", 1);
    seconds(2);
    EXPECT_NEAR(b.steer2, -30, 0.01f);
    EXPECT_NEAR(b.MotorRotation, 0, 0.01f) << "no lean standing still";
    // Lean = steer2 * maxTurn * clamp(speed / 100), approached at 5 per second.
    b.speed = 50;
    b.setEnabled(false); // hold the speed: only the frame update below runs
    for (int i = 0; i < 200; ++i) {
        // Update is called by hand here, outside a world step, so the frame time it works with has
        // to be set too.
        w.time().deltaTime = 0.02f;
        b.Update();
    }
    // With maxTurn 1.5 and half the speed range this is -22.5. The 200 frames make 4 s, ample at 5
    // per second to settle within the tolerance.
    EXPECT_NEAR(b.MotorRotation, -30 * 1.5f * 0.5f, 0.05f);
    b.speed = 250;
    for (int i = 0; i < 200; ++i)
        b.Update();
    EXPECT_NEAR(b.MotorRotation, -45, 0.05f) << "full lean from speed 100 on";
    const Vec3 e = b.bikeSetting.MainBody->transform().localEulerAngles();
    // Euler angles are read back between 0 and 360, so a lean of -45 appears as 315.
    EXPECT_NEAR(e.z, 360 - 45, 0.1f);
    EXPECT_NEAR(b.bikeSetting.bikeSteer->transform().localEulerAngles().y, 30, 0.1f)
        << "the handlebar turns with the front wheel";
}

TEST_F(BikeRules, WheelieRisesUnderNitroToItsLimitAndSettles) {
    Rig r = codeBike();
    BikeControl& b = *r.bike;
    // Switching the bike off keeps speed and shifting as set below, since only the direct calls to
    // Update act on it.
    b.setEnabled(false);
    b.speed = 60;
    b.shifting = true;
    w.time().deltaTime = 0.02f;
    float most = 0;
    for (int i = 0; i < 500; ++i) {
        b.Update();
        most = std::max(most, b.Wheelie);
    }
    // One frame adds 0.6 / 1.2 = 0.5 at speed 60. Because the clamp runs before the addition, the
    // angle may pass maxWheelie by that much and no more.
    const float increment = 30 * 0.02f / (60.0f / 50);
    EXPECT_LE(most, b.bikeSetting.maxWheelie + increment + 1e-4f);
    EXPECT_GT(most, b.bikeSetting.maxWheelie) << "the clamp comes before the increase";
    EXPECT_NEAR(b.bikeSetting.MainBody->transform().localEulerAngles().x, 360 - b.Wheelie, 0.01f);
    b.shifting = false;
    for (int i = 0; i < 30; ++i)
        b.Update();
    // Settling takes off 30 * 2 * 0.02 * 1.3 = 1.56 a frame, 46.8 over the 30 frames, and stops at
    // 0 instead of going negative.
    EXPECT_NEAR(b.Wheelie, std::max(0.0f, b.bikeSetting.maxWheelie - 30 * 2 * 0.02f * 1.3f * 30), 0.01f);
    for (int i = 0; i < 100; ++i)
        b.Update();
    EXPECT_EQ(b.Wheelie, 0);

    b.shifting = true;
    b.crash = true;
    b.Update();
    EXPECT_EQ(b.Wheelie, 0) << "no wheelie while crashed";
    // The identity rotation shows that a crash holds back the lean as well as the wheelie.
    EXPECT_TRUE(math::Equal(b.bikeSetting.MainBody->transform().localRotation(), math::Identity()));
}

TEST_F(BikeRules, RolledOverBikeLiesOnItsBackAndUprightBikeStandsUp) {
    // A roll strictly between 90 and 270 degrees counts as lying on the back and settles at 180;
    // anything else, 90 itself included, settles upright. The -60 case is the same as 300.
    struct Case {
        float roll;
        float flip;    // flipRotate after one frame
        float settled; // the physical body's roll once corrected
    } cases[] = {{60, 0, 0},      {-60, 0, 0},     {90, 0, 0}, {100, 180, 180},
                 {200, 180, 180}, {269, 180, 180}, {280, 0, 0}};
    std::vector<Rig> rigs;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The bikes hang 20 m apart, well above the ground and without gravity, so neither contact
        // nor falling turns them and only the correction changes their roll.
        rigs.push_back(codeBike(Vec3(20.0f * static_cast<float>(i), 40, 0)));
        rigs.back().body->useGravity = false;
        rigs.back().root->transform().setRotation(math::Euler(0, 0, cases[i].roll));
    }
    // One step decides flipRotate for each bike; the three steps further down give the body time
    // to turn to it.
    step();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(rigs[i].bike->flipRotate, cases[i].flip) << cases[i].roll;
    step(3);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const float z = rigs[i].root->transform().eulerAngles().z;
        // DeltaAngle compares across the wrap, so a roll of 359.8 counts as 0.2 away from 0.
        EXPECT_NEAR(std::fabs(math::DeltaAngle(z, cases[i].settled)), 0, 0.5f) << cases[i].roll;
    }
}

} // namespace
