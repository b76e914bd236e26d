// What the player sees and hears of the bike: brake lights, surface dust and skids with their
// sounds, the suspension travel of the axles, the flying bike's extra weight, the engine's three
// sound layers, the nitro button, the crash state of the wheels and the contact sound.
#include <cmath>

#include "bike_fixture.hpp"
#include "platform/physics/collision.hpp"

using namespace rl;
using namespace rl::test;

namespace {

// Shared base for these tests: each starts in a headless world with flat street ground, and drives
// the bike by writing prefs or its public fields between steps.
class BikeEffects : public BikeTest {
protected:
    void SetUp() override {
        BikeTest::SetUp();
        ground();
    }
    // Puts a code-built bike under player control in touch mode, the setup in which the tests
    // below ride it through the "accelarator" pref. No frame has run yet on return, so a test can
    // still change settings before the first ground contact.
    Rig rider(Vec3 at = Vec3(0)) {
        Rig r = codeBike(at);
        r.bike->activeControl = true;
        r.bike->controlMode = ControlMode::touch;
        return r;
    }
    // Wheel 0 is the front and 1 the rear, in the order codeBike fills the wheels. The result is
    // null until the bike has made that wheel's particle object.
    GameObject* particle(BikeControl& b, int wheel) { return b.Particle[static_cast<size_t>(wheel)].get(); }
    // Passes the null on when the wheel has no particle object yet, so take at least one step on
    // the ground with surfaces added before dereferencing the result.
    ParticleSystem* emitter(BikeControl& b, int wheel) {
        GameObject* p = particle(b, wheel);
        return p ? p->GetComponent<ParticleSystem>() : nullptr;
    }
    AudioSource* sound(BikeControl& b, int wheel) {
        GameObject* p = particle(b, wheel);
        return p ? p->GetComponent<AudioSource>() : nullptr;
    }
    // Opens the throttle fully and leaves it open, so a caller that wants to coast or brake must
    // reset the pref itself. The loop gives up after 2000 steps, 40 simulated seconds. The ASSERT
    // only leaves this helper; the calling test runs on with the failure recorded.
    void throttleTo(BikeControl& b, float speed) {
        w.prefs().setFloat("accelarator", 1);
        for (int i = 0; i < 2000 && b.speed < speed; ++i)
            step();
        ASSERT_GE(b.speed, speed);
    }
};

TEST_F(BikeEffects, StandingBikeGlowsBrakeLightsAndIdles) {
    Rig r = rider();
    BikeControl& b = *r.bike;
    // 100 steps, time for the light and the sound volumes to settle before they are compared with
    // their resting values.
    seconds(2);
    EXPECT_NEAR(b.bikeLights.brakeLights[0]->intensity, 8, 0.01f);
    EXPECT_NEAR(b.bikeSounds.IdleEngine->volume, 0.1f, 1e-3f);
    EXPECT_NEAR(b.bikeSounds.LowEngine->volume, 0.1f, 1e-3f);
    EXPECT_NEAR(b.bikeSounds.HighEngine->volume, 0, 1e-3f);
    throttleTo(b, 30);
    // The light fades over several steps instead of switching off, so it gets 25 steps before the
    // check.
    seconds(0.5f);
    EXPECT_LT(b.bikeLights.brakeLights[0]->intensity, 0.1f) << "riding on: the lights fade";
    w.prefs().setFloat("accelarator", 0);
    b.accelBack = -1;
    seconds(1);
    EXPECT_GT(b.bikeLights.brakeLights[0]->intensity, 7.9f) << "braking lights them";
}

TEST_F(BikeEffects, EngineLayersFollowThePitchAndShifts) {
    Rig r = rider();
    BikeControl& b = *r.bike;
    w.prefs().setFloat("accelarator", 1);
    bool sawHigh = false, sawShiftHold = false;
    // Steps since the last upshift: -1 until one has happened, 0 on the step of the shift itself.
    int sinceShift = -1;
    for (int i = 0; i < 600; ++i) {
        const int gearBefore = b.currentGear;
        step();
        // Leaving gear 0 does not count as a shift here; only a change upwards from gear 1 or
        // higher must set shiftTime.
        if (b.currentGear > gearBefore && gearBefore >= 1) {
            EXPECT_EQ(b.shiftTime, 0.9f) << "1 at the shift, less 0.1 in the same step";
            sinceShift = 0;
        } else if (sinceShift >= 0) {
            ++sinceShift;
        }
        if (b.currentGear >= 1 && b.Pitch > 1) {
            // The high layer copies the engine pitch up to a ceiling of 3: a Pitch of 2.4 plays at
            // 2.4, one of 3.5 at 3.
            EXPECT_EQ(b.bikeSounds.HighEngine->pitch, std::min(b.Pitch, 3.0f));
            if (sinceShift >= 0 && sinceShift < 8 && b.shiftTime > 0) sawShiftHold = true;
            // Counts only once shiftTime has run down to 0, so the loud high layer is seen outside
            // a gear change.
            if (b.shiftTime == 0 && b.bikeSounds.HighEngine->volume > 0.19f) sawHigh = true;
        }
    }
    EXPECT_TRUE(sawHigh) << "rising engine with the throttle open plays the high layer";
    EXPECT_TRUE(sawShiftHold);
    EXPECT_LT(b.bikeSounds.IdleEngine->volume, 0.01f) << "the idle layer fades out on the move";
}

TEST_F(BikeEffects, DustOnDirtAtSpeedAndNoneOnStreet) {
    // The patch covers z 30 to 90 and lies 2 cm above the street, so the wheel rays meet the dirt
    // first. The bike starts at z 0, on plain street.
    slab("Dirt", "dirt", Vec3(0, 0, 60), Vec3(20, 1, 60), 0.02f);
    Rig r = rider();
    BikeControl& b = *r.bike;
    // Must come before the first step, because the wheel particles are made from this template on
    // the first ground contact.
    addSurfaces(b);
    step(3);
    ASSERT_TRUE(particle(b, 1)) << "made on the first ground contact";
    EXPECT_EQ(particle(b, 1)->name, "WheelParticle");
    EXPECT_EQ(particle(b, 1)->transform().parent(), &b.transform());
    EXPECT_TRUE(particle(b, 0));
    // The rig has two wheels, so the third slot stays empty.
    EXPECT_FALSE(particle(b, 2));
    EXPECT_FALSE(emitter(b, 1)->emissionEnabled) << "standing on the street: no dust";

    throttleTo(b, 6);
    w.prefs().setFloat("accelarator", 0.3f);
    // At z 40 both wheels, 0.7 ahead of and behind the root, are well inside the patch. The step
    // limit keeps a stuck bike from hanging the test.
    for (int i = 0; i < 1500 && b.transform().position().z < 40; ++i)
        step();
    ASSERT_GT(b.speed, 5);
    for (int wheel = 0; wheel < 2; ++wheel) {
        EXPECT_TRUE(emitter(b, wheel)->emissionEnabled) << wheel;
        EXPECT_EQ(sound(b, wheel)->volume, 0.5f) << wheel;
        EXPECT_TRUE(sound(b, wheel)->isPlaying()) << wheel;
        EXPECT_EQ(sound(b, wheel)->clip->name, "dust_dirt") << wheel;
        // The colour comes from the "dirt" entry in addSurfaces, which replaces the emitter's own
        // start colour.
        EXPECT_EQ(emitter(b, wheel)->startColor, (Color{0.45f, 0.33f, 0.2f, 1})) << wheel;
    }
    // The patch ends at z 90, so by 125 both wheels are back on the street.
    for (int i = 0; i < 3000 && b.transform().position().z < 125; ++i)
        step();
    step(10);
    for (int wheel = 0; wheel < 2; ++wheel)
        EXPECT_FALSE(emitter(b, wheel)->emissionEnabled) << "back on the street";
}

TEST_F(BikeEffects, HandBrakeSkidsTheRearWheelOnly) {
    Rig r = rider();
    BikeControl& b = *r.bike;
    addSurfaces(b);
    throttleTo(b, 40);
    w.prefs().setFloat("accelarator", 0);
    b.brake = true;
    step();
    EXPECT_TRUE(emitter(b, 1)->emissionEnabled);
    // Skid volume grows with speed and tops out at 1 from 60 upwards: at 40 it is about 0.67. The
    // tolerance covers the speed changing within the step that set the volume.
    EXPECT_NEAR(sound(b, 1)->volume, std::min(1.0f, b.speed / 60), 0.03f);
    EXPECT_EQ(sound(b, 1)->clip->name, "skid_street");
    EXPECT_TRUE(sound(b, 1)->isPlaying());
    EXPECT_FALSE(emitter(b, 0)->emissionEnabled) << "the front wheel does not skid without the back input";
    EXPECT_EQ(b.wheels[1].collider->brakeTorque, b.bikeSetting.brakePower);
    // The hand brake is released first, so the front wheel's torque below can only come from the
    // back input.
    b.brake = false;
    b.accelBack = -1;
    step();
    EXPECT_EQ(b.wheels[0].collider->brakeTorque, b.bikeSetting.brakePower)
        << "the back input brakes both wheels";
}

TEST_F(BikeEffects, UnknownGroundTagChangesNoClipOrColour) {
    // The slab reaches 10 units each way from the origin, so both wheels stand on it. Its tag has
    // no entry in the hitGround list.
    slab("Ice", "ice", Vec3(0, 0, 0), Vec3(20, 1, 20), 0.02f);
    Rig r = rider();
    BikeControl& b = *r.bike;
    addSurfaces(b);
    step(3);
    ASSERT_TRUE(particle(b, 1));
    // With no matching surface the audio source keeps its empty clip and the emitter its white
    // start colour, yet the particle object itself is still made.
    EXPECT_FALSE(sound(b, 1)->clip);
    EXPECT_EQ(emitter(b, 1)->startColor, (Color{1, 1, 1, 1}));
    EXPECT_FALSE(emitter(b, 1)->emissionEnabled);
}

TEST_F(BikeEffects, AxlesFollowTheGroundWithinTheirTravel) {
    Rig r = rider();
    BikeControl& b = *r.bike;
    seconds(1);
    for (const WheelComponent& wc : b.wheels) {
        const float y = wc.axle->transform().localPosition().y;
        // 0.36 is the suspension Distance set in codeBike; the small extra allows for float
        // rounding.
        EXPECT_GE(y, wc.startPos.y - 0.36f - 1e-4f);
        EXPECT_LE(y, wc.startPos.y + 0.36f + 1e-4f);
        // The wheel model's bottom touches the ground.
        EXPECT_NEAR(wc.wheel->transform().position().y - 0.31f, 0, 0.03f);
        // Only the height of an axle may move. The sideways and lengthwise positions must stay
        // exactly as they were at the start, hence no tolerance.
        EXPECT_EQ(wc.axle->transform().localPosition().x, wc.startPos.x);
        EXPECT_EQ(wc.axle->transform().localPosition().z, wc.startPos.z);
    }
    EXPECT_TRUE(b.grounded);
    // The drag tells the two states apart: 10 with a wheel on the ground, 1 in the air.
    EXPECT_EQ(r.body->angularDrag, 10);
}

TEST_F(BikeEffects, FlyingBikeGetsExtraWeightAndExtendedAxles) {
    Rig r = rider(Vec3(0, 6, 0));
    BikeControl& b = *r.bike;
    step();
    EXPECT_FALSE(b.grounded);
    EXPECT_EQ(r.body->centerOfMass(), Vec3(0, 0.2f, 0));
    EXPECT_EQ(r.body->angularDrag, 1);
    for (const WheelComponent& wc : b.wheels)
        EXPECT_NEAR(wc.axle->transform().localPosition().y, wc.startPos.y - 0.36f, 1e-5f) << "fully extended";
    // Two wheels in the air: 2 x 10000 N on 1000 kg on top of gravity.
    const float vy0 = r.body->velocity().y;
    step();
    // 20000 N on 1000 kg adds 20 m/s² to gravity's 9.81, so one 0.02 s step changes the vertical
    // speed by about -0.6.
    EXPECT_NEAR(r.body->velocity().y - vy0, (-9.81f - 20.0f) * 0.02f, 0.02f);
    for (int i = 0; i < 200 && !b.grounded; ++i)
        step();
    EXPECT_TRUE(b.grounded);
    step();
    EXPECT_EQ(r.body->angularDrag, 10);
    EXPECT_EQ(r.body->centerOfMass(), b.bikeSetting.shiftCentre);
}

TEST_F(BikeEffects, FrontWheelInAWheelieCountsAsFlying) {
    Rig r = rider();
    BikeControl& b = *r.bike;
    addSurfaces(b);
    step(3);
    ASSERT_TRUE(particle(b, 0));
    b.Wheelie = 10;
    b.setEnabled(false); // keep the wheelie where it is; step the physics by hand
    // No physics step runs in between, so the wheel colliders still hold the contacts from the
    // three steps above.
    b.FixedUpdate();
    // The front ray still finds the ground, so the extended axle and the missing dust below come
    // from the Wheelie value and not from lost contact.
    EXPECT_TRUE(b.wheels[0].collider->isGrounded());
    EXPECT_NEAR(b.wheels[0].axle->transform().localPosition().y, b.wheels[0].startPos.y - 0.36f, 1e-5f);
    EXPECT_FALSE(emitter(b, 0)->emissionEnabled);
    EXPECT_TRUE(b.grounded) << "the rear wheel, processed last, is on the ground";
    EXPECT_EQ(r.body->angularDrag, 10) << "one wheel down: no extra weight";
}

TEST_F(BikeEffects, NitroButtonFollowsSpeed30InForwardGears) {
    Rig r = rider();
    BikeControl& b = *r.bike;
    Button& nose = *b.noseButton;
    step(2);
    ASSERT_TRUE(b.shifmotor);
    EXPECT_TRUE(nose.interactable) << "gear 0: left as it was";
    throttleTo(b, 1);
    step(3);
    ASSERT_GE(b.currentGear, 1);
    EXPECT_FALSE(nose.interactable) << "below 30 with nitro available";
    throttleTo(b, 31);
    // One more step lets the button react to the speed just reached.
    step();
    EXPECT_TRUE(nose.interactable);
    // Exactly 30 leaves it alone; with nitro used up it is left alone too.
    b.setEnabled(false);
    // With the component disabled no frame overwrites speed, so buttonInteractable sees exactly
    // the values set here.
    b.speed = 30;
    // Starting from false shows that neither the speed of exactly 30 nor the later 50 without
    // nitro switches the button on.
    nose.interactable = false;
    b.buttonInteractable();
    EXPECT_FALSE(nose.interactable);
    b.speed = 50;
    b.shifmotor = false;
    b.buttonInteractable();
    EXPECT_FALSE(nose.interactable);
    b.shifmotor = true;
    b.buttonInteractable();
    EXPECT_TRUE(nose.interactable);
}

TEST_F(BikeEffects, CrashLetsTheWheelsTumbleAsSolids) {
    Rig r = rider();
    BikeControl& b = *r.bike;
    step(2);
    for (const WheelComponent& wc : b.wheels) {
        EXPECT_TRUE(wc.collider->enabled());
        EXPECT_FALSE(wc.wheel->GetComponent<Collider>()->enabled());
    }
    // A constraint set beforehand makes it visible that the crash clears them.
    r.body->setConstraints(RigidbodyConstraints::FreezePosition);
    b.crash = true;
    step();
    for (const WheelComponent& wc : b.wheels) {
        EXPECT_FALSE(wc.collider->enabled());
        EXPECT_TRUE(wc.wheel->GetComponent<Collider>()->enabled());
    }
    EXPECT_EQ(r.body->constraints, RigidbodyConstraints::None);
    // The crash puts the centre of mass at the origin, but with both ray wheels switched off the
    // bike counts as flying, which lifts it to (0, 0.2, 0) later in the same step.
    EXPECT_EQ(r.body->centerOfMass(), Vec3(0, 0.2f, 0));
    EXPECT_FALSE(b.grounded);
    // The swap works both ways: clearing the flag brings the ray wheels back within one step.
    b.crash = false;
    step();
    for (const WheelComponent& wc : b.wheels)
        EXPECT_TRUE(wc.collider->enabled());
}

TEST_F(BikeEffects, EveryContactPlaysTheCrashSound) {
    Rig r = rider();
    BikeControl& b = *r.bike;
    b.bikeSounds.lowCrash->setClip(clip("crash"));
    step();
    // A new playback gets a new voice id, which shows that the sound started again even if it was
    // already playing.
    const std::uint64_t before = b.bikeSounds.lowCrash->mainVoice().id;
    b.OnCollisionEnter(Collision{});
    EXPECT_NE(b.bikeSounds.lowCrash->mainVoice().id, before);
    EXPECT_TRUE(b.bikeSounds.lowCrash->isPlaying());

    // Riding into a wall is such a contact.
    GameObject& wall = w.CreateGameObject("Wall");
    wall.transform().setPosition(Vec3(0, 1, 25));
    wall.AddComponent<BoxCollider>().size = Vec3(10, 2, 1);
    // Silenced first, so that a playing sound at the end must come from a later contact.
    b.bikeSounds.lowCrash->Stop();
    throttleTo(b, 20);
    for (int i = 0; i < 500 && !b.bikeSounds.lowCrash->isPlaying(); ++i)
        step();
    EXPECT_TRUE(b.bikeSounds.lowCrash->isPlaying());
}

TEST_F(BikeEffects, TuningIsLoggedOncePerChangeAndNitroButtonLogsItsState) {
    Rig r = rider();
    BikeControl& b = *r.bike;
    step(3);
    // logged counts lines since SetUp, so a count of 1 after three frames shows that the tuning is
    // not repeated every frame.
    EXPECT_EQ(logged("KR lO GAL Power is 120"), 1u);
    EXPECT_EQ(logged("KR lO GAL Shift IS150"), 1u);
    EXPECT_EQ(logged("KR lO GAL Brake Is 8000"), 1u);
    b.bikeSetting.bikePower = 150.5f; // an upgrade shows from the next frame on, once
    step(3);
    EXPECT_EQ(logged("KR lO GAL Power is 150.5"), 1u);
    EXPECT_EQ(logged("KR lO GAL Power is 120"), 1u);
    EXPECT_EQ(logged("KR lO GAL Shift IS150"), 2u); // the whole tuning again, beside the new power
    b.bikeSetting.brakePower = 9000;
    // Both fields change before the next step, and each new value must still appear in the log.
    b.bikeSetting.bikePower = 120; // back to a value logged before: a change all the same
    step(2);
    EXPECT_EQ(logged("KR lO GAL Brake Is 9000"), 1u);
    EXPECT_EQ(logged("KR lO GAL Power is 120"), 2u);
    b.btnPressDown();
    EXPECT_TRUE(b.shift);
    b.btnPressUp();
    EXPECT_FALSE(b.shift);
    EXPECT_EQ(logged("btn down PressTrue"), 1u);
    EXPECT_EQ(logged("nose PressFalse"), 1u);
}

} // namespace

// Every knock the bike takes throws a burst of sparks from its emitter, if it has one; without one
// the knock only sounds.
TEST_F(BikeEffects, KnocksThrowSparksWhereTheBikeHasThem) {
    Rig r = rider();
    BikeControl& b = *r.bike;
    b.OnCollisionEnter(Collision{}); // no emitter: nothing to do
    GameObject& go = w.CreateGameObject("CrashSparks", &b.transform());
    ParticleSystem& sparks = go.AddComponent<ParticleSystem>();
    sparks.emissionRate = 0; // bursts only
    // The cap lies between one burst of 24 and two, so the second knock has to run into it.
    sparks.maxParticles = 40;
    b.bikeParticles.crashSparks = Ref<ParticleSystem>(&sparks);
    b.OnCollisionEnter(Collision{});
    EXPECT_EQ(sparks.particleCount(), 24);
    b.OnCollisionEnter(Collision{}); // a second knock adds up to the emitter's cap
    // 24 and 24 would make 48, but only 40 fit. No frame runs between the knocks, so no spark has
    // aged away.
    EXPECT_EQ(sparks.particleCount(), 40);
}
