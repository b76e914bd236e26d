// Wheel colliders: friction curve, suspension at rest, driving, braking, steering, jumps, and a
// determinism run.
#include <cmath>

#include "physics_fixture.hpp"
#include "platform/core/math.hpp"

using namespace rl;
using namespace rl::test;

// Each slip sits on a different piece of the curve, so a wrong formula in one piece cannot hide
// behind another. The value at 0.6 is 1 + (0.5 - 1) * 0.5 = 0.75, halfway in both slip and blend.
TEST(WheelFrictionCurve, TwoPieceSplineOddInSlipScaledByStiffness) {
    // Extremum of 1 at slip 0.4, asymptote of 0.5 at slip 0.8, stiffness 1.
    const WheelFrictionCurve fwd{0.4f, 1, 0.8f, 0.5f, 1};
    struct Case {
        float slip, value;
    } cases[] = {
        {0, 0},           {0.2f, 1 * (-0.125f + 0.25f + 0.5f)}, // a = 0.5: -a^3 + a^2 + a
        {0.4f, 1},                                              // the extremum
        {0.6f, 0.75f},                                          // half way down: b = 0.5, 3b^2 - 2b^3 = 0.5
        {0.8f, 0.5f},                                           // the asymptote
        {3.0f, 0.5f},                                           // flat beyond
        {-0.2f, -0.625f},                                       // odd
    };
    for (const Case& c : cases)
        EXPECT_NEAR(fwd.evaluate(c.slip), c.value, 1e-6f) << c.slip;
    // Stiffness scales the value and leaves the slip axis alone: at the extremum 1 becomes 2. Zero
    // must give exactly 0, because the pitched bike test below uses it to switch tyre forces off.
    WheelFrictionCurve stiff = fwd;
    stiff.stiffness = 2;
    EXPECT_NEAR(stiff.evaluate(0.4f), 2, 1e-6f);
    stiff.stiffness = 0;
    EXPECT_EQ(stiff.evaluate(0.4f), 0);
}

namespace {

// Plain pointers into the world that built the vehicle. The struct frees nothing, so it must not
// be used after that world or its game object is gone.
struct Vehicle {
    GameObject* go = nullptr;
    Rigidbody* rb = nullptr;
    // In the order of the mount points passed in; for the two-wheelers 0 is the front and 1 the
    // rear.
    std::vector<WheelCollider*> wheels;
};

// Suspension travel in metres. With a spring target of 0.5 the rest compression is 0.15 m, which
// most checks below compare against.
constexpr float kTravel = 0.3f;

// A chassis box with wheels at the given local points, standing just above its rest height.
Vehicle vehicle(World& w, float mass, Vec3 size, const std::vector<Vec3>& wheelAt, float radius,
                float wheelMass, float damper, Vec3 at = Vec3(0)) {
    // The chassis gets its collider and body first, then each wheel is made as a child of it, so
    // that the wheels belong to that body.
    Vehicle v;
    GameObject& g = w.CreateGameObject("Bike");
    // At rest a wheel hangs half the travel below its mount and touches one radius lower. For the
    // bike that is 0.3 + 0.15 = 0.45 m, and the extra 0.02 m gives a small drop to settle from.
    g.transform().setPosition(at + Vec3(0, radius + kTravel * 0.5f + 0.02f, 0));
    g.AddComponent<BoxCollider>().size = size;
    v.rb = &g.AddComponent<Rigidbody>();
    v.rb->mass = mass;
    v.go = &g;
    for (std::size_t i = 0; i < wheelAt.size(); ++i) {
        GameObject& h = w.CreateGameObject("Wheel" + std::to_string(i), &g.transform());
        h.transform().setLocalPosition(wheelAt[i]);
        auto& wc = h.AddComponent<WheelCollider>();
        wc.radius = radius;
        wc.mass = wheelMass;
        wc.suspensionDistance = kTravel;
        // Spring, damper and target position. The tests expect the same 0.15 m rest compression
        // from 20 kg up to about 300 kg a wheel, so the load must not shift the rest height.
        wc.suspensionSpring = {35000, damper, 0.5f};
        v.wheels.push_back(&wc);
    }
    return v;
}

// A bike: 250 kg, wheels in line, kept from rolling over as the game's controller would.
Vehicle bike(World& w, Vec3 at = Vec3(0)) {
    Vehicle v =
        vehicle(w, 250, Vec3(0.4f, 0.4f, 1.6f), {Vec3(0, 0, 0.7f), Vec3(0, 0, -0.7f)}, 0.3f, 1000, 4000, at);
    // Two wheels in line give no support sideways, so roll about the long axis is frozen. Pitch
    // and yaw stay free, and the steering test needs the yaw.
    v.rb->constraints = FreezeRotationZ;
    return v;
}

// Gets the compression from outside the wheel's own state: the distance from the mount to the
// posed wheel centre is the extension, and the rest of the travel is compressed. An extension of
// 0.15 m gives 0.15, and none gives the full 0.3. The rotation is fetched only because the call
// returns both.
float compression(const WheelCollider& wc) {
    Vec3 p;
    Quat q;
    wc.GetWorldPose(p, q);
    const float ext = glm::length(wc.transform().TransformPoint(wc.center) - p);
    return wc.suspensionDistance - ext;
}

// Signed: rolling backwards gives a negative speed, and sideways or vertical motion does not
// count.
float forwardSpeed(const Vehicle& v) {
    return glm::dot(v.rb->velocity(), v.go->transform().forward());
}

} // namespace

TEST_F(PhysicsTest, CarOnFourWheelsSettlesAtTargetCompression) {
    ground();
    Vehicle car =
        vehicle(w, 1200, Vec3(1.6f, 0.3f, 3.6f),
                {Vec3(-0.8f, 0, 1.3f), Vec3(0.8f, 0, 1.3f), Vec3(-0.8f, 0, -1.5f), Vec3(0.8f, 0, -1.5f)},
                0.35f, 20, 4500);
    // Five seconds at 50 steps a second, enough for the 2 cm drop to die out before anything is
    // measured.
    step(250);
    float total = 0;
    for (WheelCollider* wc : car.wheels) {
        EXPECT_TRUE(wc->isGrounded());
        EXPECT_NEAR(compression(*wc), 0.5f * kTravel, 0.005f);
        total += wc->sprungMass();
    }
    // The wheels share out the body's mass and nothing else: their own 20 kg each must not appear
    // in the sum. By moments about the chassis centre the front axle takes 1.5 / 2.8 of 1200 kg,
    // about 643, and the rear about 557.
    EXPECT_NEAR(total, 1200, 0.01f);
    // The rear axle sits further from the centre: the front wheels carry more.
    EXPECT_GT(car.wheels[0]->sprungMass(), car.wheels[2]->sprungMass());
    // Right compression alone could be caught in mid-bounce, so the body must also be at rest.
    EXPECT_LT(glm::length(car.rb->velocity()), 1e-3f);
}

TEST_F(PhysicsTest, LightChassisOnStiffDampersStaysStable) {
    // 20 kg a wheel against a 4500 N s/m damper: an explicit damper would blow up at 50 Hz.
    ground();
    // With an explicit step the damper would change the speed by 4500 * 0.02 / 20 = 4.5 times
    // itself, turning v into -3.5 v at every step and growing without end.
    Vehicle kart =
        vehicle(w, 40, Vec3(0.8f, 0.2f, 1.2f), {Vec3(0, 0, 0.5f), Vec3(0, 0, -0.5f)}, 0.25f, 20, 4500);
    kart.rb->constraints = FreezeRotationZ;
    // Moved before the first step, so the fall starts 0.32 m above the rest height of 0.4 m and
    // the dampers are hit at speed.
    kart.go->transform().setPosition(kart.go->transform().position() + Vec3(0, 0.3f, 0)); // a drop
    float worst = 0;
    for (int i = 0; i < 300; ++i) {
        step();
        // The first 101 steps, about two seconds, belong to the drop and its settling; only
        // movement after that counts as instability.
        if (i > 100) worst = std::max(worst, std::fabs(kart.rb->velocity().y));
    }
    EXPECT_LT(worst, 1e-3f);
    for (WheelCollider* wc : kart.wheels)
        EXPECT_NEAR(compression(*wc), 0.5f * kTravel, 0.005f);
}

TEST_F(PhysicsTest, BikeSettlesAndHoldsStillWithBrakes) {
    ground();
    Vehicle b = bike(w);
    step(200);
    for (WheelCollider* wc : b.wheels) {
        ASSERT_TRUE(wc->isGrounded());
        EXPECT_NEAR(compression(*wc), 0.5f * kTravel, 0.005f);
        WheelHit hit;
        ASSERT_TRUE(wc->GetGroundHit(hit));
        EXPECT_EQ(hit.collider->gameObject().name, "Ground");
        // Mounts at equal distances from the centre split the 250 kg evenly, so each wheel carries
        // 125 kg, about 1226 N.
        EXPECT_NEAR(hit.force, 125 * 9.81f, 5.0f);
        // The brakes go on only after settling, so the rest position taken next is not disturbed
        // by the drop.
        wc->brakeTorque = 1000;
    }
    const Vec3 rest = b.go->transform().position();
    float maxSpeed = 0;
    for (int i = 0; i < 500; ++i) {
        step();
        // The peak speed catches a bike that shakes about one spot, which the comparison of start
        // and end positions would miss.
        maxSpeed = std::max(maxSpeed, glm::length(b.rb->velocity()));
    }
    EXPECT_LT(glm::length(b.go->transform().position() - rest), 1e-3f) << "no creep";
    EXPECT_LT(maxSpeed, 1e-2f) << "no jitter";
}

TEST_F(PhysicsTest, BikeOnSlopeHeldByBrakeDoesNotCreep) {
    GameObject& slope = box("Slope", Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
    slope.transform().setRotation(math::Euler(-8, 0, 0)); // rises towards +z
    // The bike is pitched like the slope so that both wheels meet it together, and starts 10 cm
    // higher to keep clear of the surface.
    Vehicle b = bike(w, Vec3(0, 0.1f, 0));
    b.go->transform().setRotation(math::Euler(-8, 0, 0));
    // Gravity pulls along the slope with 250 * 9.81 * sin 8°, about 341 N, or about 51 N m on each
    // wheel of 0.3 m radius. The brakes can hold far more than that, so a slide would come from
    // the tyre contact and not from a slipping brake.
    for (WheelCollider* wc : b.wheels)
        wc->brakeTorque = 3000;
    step(150);
    // Taken after three seconds, so that settling onto the slope does not count as creep. The bike
    // may then shift at most 2 mm in five seconds.
    const Vec3 held = b.go->transform().position();
    step(250);
    EXPECT_LT(glm::length(b.go->transform().position() - held), 2e-3f);
}

TEST_F(PhysicsTest, MotorAcceleratesRpmFollowsGroundSpeedBrakeStops) {
    ground(0, 500);
    Vehicle b = bike(w);
    step(100);
    WheelCollider& rear = *b.wheels[1];
    WheelCollider& front = *b.wheels[0];
    // Only the rear wheel is driven, so the front one can turn only through its contact with the
    // ground.
    rear.motorTorque = 400;
    step(150);
    const float v = forwardSpeed(b);
    EXPECT_GT(v, 3.0f) << "motor torque drives the bike forward";
    WheelHit hit;
    ASSERT_TRUE(rear.GetGroundHit(hit));
    EXPECT_LT(hit.forwardSlip, 0.0f) << "driving slip is negative";
    // Rolling freely, both wheels turn with the ground.
    rear.motorTorque = 0;
    step(50);
    const float speed = forwardSpeed(b);
    for (WheelCollider* wc : {&front, &rear})
        EXPECT_NEAR(wc->rpm() * 2 * 3.14159265f / 60 * wc->radius, speed, 0.02f * speed);
    // Braking stops it and holds it.
    front.brakeTorque = rear.brakeTorque = 1500;
    step(250);
    EXPECT_LT(std::fabs(forwardSpeed(b)), 0.01f);
    // An exact comparison: a wheel held by its brake must report zero, not a small leftover spin.
    EXPECT_EQ(rear.rpm(), 0.0f);
    const Vec3 stopped = b.go->transform().position();
    step(100);
    EXPECT_LT(glm::length(b.go->transform().position() - stopped), 1e-3f);
}

TEST_F(PhysicsTest, SteeringSlipsSidewaysAndTurns) {
    ground(0, 500);
    Vehicle b = bike(w);
    step(100);
    // The bike is brought up to speed before steering, because a steered wheel needs to be rolling
    // to slip sideways.
    b.wheels[1]->motorTorque = 400;
    step(100);
    // A little torque stays on so that the bike keeps moving through the turn.
    b.wheels[1]->motorTorque = 50;
    b.wheels[0]->steerAngle = 15;
    // Only a few steps, so that the slip is read while the bike is still turning in.
    step(3);
    WheelHit hit;
    ASSERT_TRUE(b.wheels[0]->GetGroundHit(hit));
    EXPECT_GT(std::fabs(hit.sidewaysSlip), 0.01f);
    step(50);
    // The two bounds together reject a left turn however the angle is wrapped: -10 fails the lower
    // one and 350 the upper one.
    const float yaw = math::EulerAngles(b.go->transform().rotation()).y;
    EXPECT_GT(yaw, 10.0f) << "a right steer turns clockwise seen from above";
    EXPECT_LT(yaw, 180.0f);
}

TEST_F(PhysicsTest, BikeLeavesRampAndLands) {
    ground(0, 500);
    GameObject& ramp = w.CreateGameObject("Ramp");
    auto& mesh = ramp.AddComponent<MeshCollider>();
    // A 1.2 m kicker from z = 10 to z = 16, 4 m wide.
    mesh.vertices = {{-2, 0, 10}, {2, 0, 10}, {-2, 1.2f, 16}, {2, 1.2f, 16}, {-2, 0, 16}, {2, 0, 16}};
    // The first two triangles are the slope, facing up and back towards the bike; the last two are
    // the wall at z = 16, facing away from it. The rise is 1.2 m over 6 m, about 11 degrees.
    mesh.triangles = {0, 2, 1, 1, 2, 3, 4, 5, 2, 2, 5, 3};
    Vehicle b = bike(w);
    step(100);
    b.wheels[1]->motorTorque = 600;
    bool airborne = false, landed = false;
    // Ends at the first landing, or after 12 seconds if there is none.
    for (int i = 0; i < 600 && !landed; ++i) {
        step();
        const bool any = b.wheels[0]->isGrounded() || b.wheels[1]->isGrounded();
        // Counted only past the lip at z = 16, so a hop at the foot of the ramp or on its slope
        // does not pass for the jump. A landing counts only after that, with both wheels down.
        if (!any && b.go->transform().position().z > 16) airborne = true;
        if (airborne && b.wheels[0]->isGrounded() && b.wheels[1]->isGrounded()) landed = true;
    }
    EXPECT_TRUE(airborne);
    EXPECT_TRUE(landed);
    step(100);
    const Vec3 p = b.go->transform().position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // The cosine bound allows a tilt of about 18 degrees, since the motor is still driving here.
    EXPECT_GT(glm::dot(b.go->transform().up(), Vec3(0, 1, 0)), 0.95f) << "on its wheels";
}

TEST_F(PhysicsTest, DisabledWheelIsNotGroundedAndPushesNothing) {
    ground();
    Vehicle b = bike(w);
    step(100);
    for (WheelCollider* wc : b.wheels)
        wc->setEnabled(false);
    step(100);
    EXPECT_FALSE(b.wheels[0]->isGrounded());
    // The chassis is 0.4 m high, so lying on the ground its centre is at 0.2 m, while on its
    // wheels it would be at 0.45 m. The limit lies between the two.
    EXPECT_LT(b.go->transform().position().y, 0.3f) << "the chassis box sits on the ground";
}

namespace {
// Builds a whole world of its own, runs it and returns the final state hash. Everything fed in
// depends on the step number alone, with no clock and no random source, so two calls with the same
// count do the same work.
std::uint64_t scriptedRun(int steps) {
    World w;
    w.makeCurrent();
    PhysicsWorld& pw = w.service<PhysicsWorld>();
    GameObject& g = w.CreateGameObject("Ground");
    g.transform().setPosition(Vec3(0, -0.5f, 0));
    g.AddComponent<BoxCollider>().size = Vec3(2000, 1, 2000);
    Vehicle b = bike(w);
    std::vector<Rigidbody*> crates;
    for (int i = 0; i < 4; ++i) {
        GameObject& c = w.CreateGameObject("Crate");
        // A leaning stack, each crate 0.3 m further along x and 1 m higher, so that the crates
        // tumble onto each other and make many contacts.
        c.transform().setPosition(Vec3(static_cast<float>(i) * 0.3f, 2 + static_cast<float>(i), 20));
        c.AddComponent<BoxCollider>();
        crates.push_back(&c.AddComponent<Rigidbody>());
    }
    for (int i = 0; i < steps; ++i) {
        const float t = static_cast<float>(i) * 0.02f;
        b.wheels[1]->motorTorque = 300 * std::sin(t * 0.5f);
        b.wheels[0]->steerAngle = 10 * std::sin(t * 0.9f);
        // The front brake is on for steps 651 to 699 of every 700, so the run includes braking
        // from different speeds and lean-free steering angles.
        b.wheels[0]->brakeTorque = (i % 700) > 650 ? 800.0f : 0.0f;
        // A blast on step 0 and on every 997th after it, each on the next crate in turn; 10000
        // steps hold eleven of them. They stir the crates again once they have come to rest.
        if (i % 997 == 0)
            crates[static_cast<std::size_t>(i / 997) % 4]->AddExplosionForce(2000, Vec3(0, 0, 20), 10, 1);
        w.runFrame(0.02);
    }
    return pw.stateHash();
}
} // namespace

TEST(PhysicsDeterminism, ScriptedTenThousandStepRunHashesTheSameTwice) {
    const std::uint64_t a = scriptedRun(10000);
    const std::uint64_t b = scriptedRun(10000);
    EXPECT_EQ(a, b);
    // One step fewer must give another hash; otherwise a hash that ignored the state would pass
    // the check above.
    EXPECT_NE(a, scriptedRun(9999));
}

TEST_F(PhysicsTest, BikeOnAFourKilometreBoxSitsAtItsTargetCompression) {
    ground(0, 2000).transform().setRotation(math::Euler(0, 30, 0));
    // Far from the centre of a turned box, where a rounding error in the ray's distance would show
    // directly as wrong compression. The contact height is therefore held to a tenth of a
    // millimetre.
    Vehicle b = bike(w, Vec3(1234.5f, 0, -1100));
    step(200);
    for (WheelCollider* wc : b.wheels) {
        ASSERT_TRUE(wc->isGrounded());
        EXPECT_NEAR(compression(*wc), 0.5f * kTravel, 0.002f);
        WheelHit hit;
        ASSERT_TRUE(wc->GetGroundHit(hit));
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    }
}

// Riding along flat ground does not compress the suspension, however the chassis is pitched:
// at speed each wheel carries the same load and sits at the same compression as at standstill.
TEST_F(PhysicsTest, PitchedBikeAtSpeedKeepsItsSuspensionLoad) {
    GameObject& floor = w.CreateGameObject("Floor");
    auto& mesh = floor.AddComponent<MeshCollider>();
    mesh.vertices = {{-50, 0, -100}, {-50, 0, 900}, {50, 0, 900}, {50, 0, -100}};
    mesh.triangles = {0, 1, 2, 0, 2, 3};
    for (const float pitch : {-4.0f, 4.0f}) {
        // Each pitch gets its own lane, at x = -20 and x = 20.
        Vehicle b = bike(w, Vec3(pitch * 5, 0, 0));
        // Replaces the roll-only constraint, so that the pitch set on the next line stays put for
        // the whole ride.
        b.rb->constraints = FreezeRotation;
        b.go->transform().setRotation(math::Euler(pitch, 0, 0));
        for (WheelCollider* wc : b.wheels) {
            wc->forwardFriction.stiffness = 0; // no tyre forces: only the suspension acts
            wc->sidewaysFriction.stiffness = 0;
        }
        step(150);
        std::vector<float> restCompression, restForce;
        for (WheelCollider* wc : b.wheels) {
            WheelHit hit;
            ASSERT_TRUE(wc->GetGroundHit(hit)) << pitch;
            restCompression.push_back(compression(*wc));
            restForce.push_back(hit.force);
        }
        // At 25 m/s a suspension axis tilted by 4 degrees sees 25 * sin 4°, about 1.74 m/s, along
        // itself. A damper of 4000 fed with that would add about 7000 N to a load of about 1226 N,
        // though the ground is flat and the wheel does not move in its travel.
        b.rb->setVelocity(Vec3(0, 0, 25));
        for (int i = 0; i < 50; ++i) {
            step();
            for (std::size_t k = 0; k < b.wheels.size(); ++k) {
                WheelHit hit;
                ASSERT_TRUE(b.wheels[k]->GetGroundHit(hit)) << pitch << " step " << i;
                EXPECT_NEAR(hit.force, restForce[k], 0.02f * restForce[k])
                    << pitch << " wheel " << k << " step " << i;
            }
        }
        for (std::size_t k = 0; k < b.wheels.size(); ++k)
            EXPECT_NEAR(compression(*b.wheels[k]), restCompression[k], 0.002f) << pitch << " wheel " << k;
        EXPECT_NEAR(b.rb->velocity().y, 0.0f, 0.01f) << pitch;
        b.go->SetActive(false);
    }
}

// A wheel centre pushed below the ground (a hard landing, a shove into a slope) still meets it,
// at full compression, and the suspension lifts the bike back to its rest height: on a box, whose
// inside the ray starts in, and on a one-sided mesh, whose face the ray starts behind.
TEST_F(PhysicsTest, WheelCentreBelowTheGroundKeepsContactAndRecovers) {
    ground(0, 20);
    GameObject& floor = w.CreateGameObject("Floor");
    floor.transform().setPosition(Vec3(100, 0, 0));
    auto& mesh = floor.AddComponent<MeshCollider>();
    mesh.vertices = {{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}};
    mesh.triangles = {0, 1, 2, 0, 2, 3};
    // x = 0 stands on the box, x = 100 on the mesh.
    for (const float x : {0.0f, 100.0f}) {
        Vehicle b = bike(w, Vec3(x, 0, 0));
        b.rb->constraints = FreezeRotation;
        // Wheel centres (tops of travel) 5 cm under the surface, the chassis clear of it.
        for (WheelCollider* wc : b.wheels) {
            Vec3 p = wc->transform().localPosition();
            // The mounts hang 0.3 m below the chassis centre, which goes to 0.25 m, so they end up
            // at -0.05 m. The chassis underside is at 0.25 - 0.2 = 0.05 m and touches nothing,
            // which leaves the lifting to the wheels alone.
            p.y = -0.3f;
            wc->transform().setLocalPosition(p);
        }
        b.go->transform().setPosition(Vec3(x, 0.25f, 0));
        // Off for the one measured step, so that the bike's weight plays no part in it; it is
        // switched on again before the recovery.
        b.rb->useGravity = false;
        step();
        for (WheelCollider* wc : b.wheels) {
            WheelHit hit;
            ASSERT_TRUE(wc->GetGroundHit(hit)) << x;
            EXPECT_GT(hit.force, 0.0f) << x;
            EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f) << x;
            // Reaching the ground would take more than the whole travel, so the compression must
            // stop at the travel's end.
            EXPECT_NEAR(compression(*wc), kTravel, 1e-4f) << x;
        }
        b.rb->useGravity = true;
        step(250);
        for (WheelCollider* wc : b.wheels) {
            EXPECT_TRUE(wc->isGrounded()) << x;
            EXPECT_NEAR(compression(*wc), 0.5f * kTravel, 0.005f) << x;
        }
        b.go->SetActive(false);
    }
}

namespace {
// Bikes riding circles over a bumpy mesh of small triangles and over kerbs, one of them across the
// seam of two meshes, a kerb moved, one removed and the ground reshaped on the way: every step's
// state, hashed.
std::vector<std::uint64_t> ridesOverMeshes(bool cache) {
    // A static switch shared by all physics worlds, so it is set before this one is built and put
    // back to true at the end for the tests that follow.
    PhysicsWorld::wheelRayCache = cache;
    World w;
    w.makeCurrent();
    PhysicsWorld& pw = w.service<PhysicsWorld>();
    // A grid of 40 by 40 cells of 1 m with bumps of 6 cm. The left one spans x from -40 to 0 and
    // the right one 0 to 40; their phases differ, so the heights do not match along the seam.
    auto grid = [&](const std::string& name, float x0, float phase) -> MeshCollider& {
        GameObject& g = w.CreateGameObject(name);
        auto& mesh = g.AddComponent<MeshCollider>();
        const int n = 40;
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x)
                mesh.vertices.push_back(Vec3(x0 + 1.0f * static_cast<float>(x),
                                             0.06f * std::sin(static_cast<float>(x * 7 + z * 3) + phase),
                                             -20 + 1.0f * static_cast<float>(z)));
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                // Rows hold n + 1 = 41 vertices, so c lies one row further along z than a. Both
                // triangles wind clockwise seen from above and so face up.
                const int a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
                mesh.triangles.insert(mesh.triangles.end(), {a, c, b, b, c, d});
            }
        return mesh;
    };
    MeshCollider& left = grid("Left", -40, 0);
    grid("Right", 0, 1);
    // Kerbs and planks over the meshes, one of them moved and one removed later.
    std::vector<GameObject*> kerbs;
    for (int i = 0; i < 24; ++i) {
        GameObject& k = w.CreateGameObject("Kerb" + std::to_string(i));
        const float a = static_cast<float>(i) * 0.9f;
        // A ring of 9 m radius around x = -10. Steps of 0.9 rad go round more than three times, so
        // the kerbs lie scattered and not in neat order.
        k.transform().setPosition(Vec3(-10 + 9 * std::cos(a), 0.02f, 9 * std::sin(a)));
        k.transform().setRotation(math::Euler(3, static_cast<float>(i) * 17, 0));
        k.AddComponent<BoxCollider>().size = Vec3(1.5f, 0.1f, 0.6f);
        kerbs.push_back(&k);
    }
    std::vector<Vehicle> bikes;
    // The second bike starts at x = 0, right on the seam of the two meshes.
    for (const Vec3 at : {Vec3(-12, 0, 0), Vec3(0, 0, 5), Vec3(12, 0, -4)}) {
        bikes.push_back(vehicle(w, 250, Vec3(0.4f, 0.4f, 1.6f), {Vec3(0, 0, 0.7f), Vec3(0, 0, -0.7f)}, 0.3f,
                                20, 4000, at));
        bikes.back().rb->constraints = FreezeRotationZ;
    }
    std::vector<std::uint64_t> hashes;
    for (int i = 0; i < 1200; ++i) {
        for (std::size_t k = 0; k < bikes.size(); ++k) {
            // Torque and steering differ from bike to bike, so that each rides its own circle.
            bikes[k].wheels[1]->motorTorque = 200 + 40 * static_cast<float>(k);
            bikes[k].wheels[0]->steerAngle = 8 + 4 * static_cast<float>(k);
        }
        if (i == 400) kerbs[3]->transform().setPosition(Vec3(-1, 0.03f, 2));
        // The pointer stays in the list but is not used again after this.
        if (i == 500) w.Destroy(kerbs[5]);
        if (i == 600) {
            for (Vec3& v : left.vertices)
                v.y += 0.05f;
            // Called once, after every vertex of the left mesh has been raised, so that the new
            // shape is taken from finished data. The right mesh keeps its heights.
            left.refreshShape();
        }
        w.runFrame(0.02);
        // Hashing every step, not just the last, lets the comparison name the first step at which
        // two runs part.
        hashes.push_back(pw.stateHash());
    }
    PhysicsWorld::wheelRayCache = true;
    return hashes;
}
} // namespace

// The wheels' cache of scenery and mesh triangles changes nothing: the same state, bit for bit, at
// every step.
TEST(WheelRayCache, RidesOverMeshesAndKerbsExactlyAsTheTreeWalksDo) {
    const std::vector<std::uint64_t> walked = ridesOverMeshes(false);
    const std::vector<std::uint64_t> cached = ridesOverMeshes(true);
    ASSERT_EQ(walked.size(), cached.size());
    for (std::size_t i = 0; i < walked.size(); ++i)
        ASSERT_EQ(walked[i], cached[i]) << "step " << i;
    // Shows that the bikes were really moving, so that the equal hashes are not those of a frozen
    // scene.
    EXPECT_NE(walked[300], walked[900]);
}

// A wheel standing on a plank sees the ground below once the plank is switched off, moved away or
// destroyed, and the plank again when it is back: what the wheel keeps of the scenery around it
// follows every change, with or without the cache.
TEST(WheelRayCache, WheelFollowsScenerySwitchedMovedAndDestroyed) {
    for (const bool cache : {false, true}) {
        PhysicsWorld::wheelRayCache = cache;
        World w;
        w.makeCurrent();
        GameObject& ground = w.CreateGameObject("Ground");
        auto& mesh = ground.AddComponent<MeshCollider>();
        mesh.vertices = {{-20, 0, -20}, {-20, 0, 20}, {20, 0, 20}, {20, 0, -20}};
        mesh.triangles = {0, 1, 2, 0, 2, 3};
        auto plank = [&](const std::string& name, Vec3 at) -> GameObject& {
            GameObject& p = w.CreateGameObject(name);
            p.transform().setPosition(at);
            // The top lies 0.1 m above the plank's centre, so a plank placed at 0.1 m offers
            // ground at 0.2 m.
            p.AddComponent<BoxCollider>().size = Vec3(3, 0.2f, 3);
            return p;
        };
        GameObject& under = plank("Under", Vec3(0, 0.1f, 0));
        // Covers x from 4.5 to 7.5, near the wheels but never under them: changes to the other
        // plank must not be mixed up with this one.
        plank("Aside", Vec3(6, 0.1f, 0));
        Vehicle v = vehicle(w, 200, Vec3(0.4f, 0.4f, 1.2f), {Vec3(0, 0, 0.5f), Vec3(0, 0, -0.5f)}, 0.3f, 20,
                            4000, Vec3(0, 0.2f, 0));
        // Keeps the vehicle on the spot, so that the wheels stay above the plank through all the
        // changes.
        for (WheelCollider* wc : v.wheels)
            wc->brakeTorque = 1000;
        auto groundY = [&] {
            WheelHit hit;
            EXPECT_TRUE(v.wheels[0]->GetGroundHit(hit)) << cache;
            return hit.point.y;
        };
        auto settle = [&] {
            for (int i = 0; i < 120; ++i)
                w.runFrame(0.02);
        };
        settle();
        EXPECT_NEAR(groundY(), 0.2f, 1e-3f) << cache;
        under.SetActive(false);
        settle();
        EXPECT_NEAR(groundY(), 0.0f, 1e-3f) << cache;
        // The vehicle now rests on the ground with its underside at about 0.25 m, above the
        // plank's top at 0.2 m. The plank returns between wheels and chassis, and the suspension
        // has to lift the vehicle onto it.
        under.SetActive(true);
        settle();
        EXPECT_NEAR(groundY(), 0.2f, 1e-3f) << cache;
        // The top drops to 0.05 + 0.1 = 0.15 m.
        under.transform().setPosition(Vec3(0, 0.05f, 0)); // lowered by 5 cm
        settle();
        EXPECT_NEAR(groundY(), 0.15f, 1e-3f) << cache;
        // The reference is dead after this; the next plank is a new object in the first one's old
        // place, which the wheel has to pick up as such.
        w.Destroy(&under);
        settle();
        EXPECT_NEAR(groundY(), 0.0f, 1e-3f) << cache;
        plank("Back", Vec3(0, 0.1f, 0));
        settle();
        EXPECT_NEAR(groundY(), 0.2f, 1e-3f) << cache;
    }
    PhysicsWorld::wheelRayCache = true;
}
