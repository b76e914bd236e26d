// Rigid bodies: falling and resting, the drag law, force modes, constraints, kinematic bodies,
// explosions, compounds of child colliders.
#include <cmath>

#include "physics_fixture.hpp"

using namespace rl;
using namespace rl::test;

namespace {
// A body without colliders or gravity: pure integration.
Rigidbody& floating(World& w, float mass = 1) {
    GameObject& g = w.CreateGameObject("Float");
    Rigidbody& rb = g.AddComponent<Rigidbody>();
    rb.mass = mass;
    rb.useGravity = false;
    // Without this a spin would decay by itself. Linear drag is not set here, and the free-fall
    // test counts on it being zero by default.
    rb.angularDrag = 0;
    return rb;
}
} // namespace

// Ten steps are 0.2 s, enough for about -1.96 m/s, well past the -1 bound. Falling the 2.5 m to
// contact takes about 0.7 s, so the next 140 steps (2.8 s) leave time to settle. The ground's top
// is at y = 0, so a box of side 1 rests with its centre at 0.5.
TEST_F(PhysicsTest, BoxFallsAndRestsOnGround) {
    ground();
    GameObject& b = box("Box", Vec3(0, 3, 0), Vec3(1), 1);
    auto& rb = *b.GetComponent<Rigidbody>();
    step(10);
    EXPECT_LT(b.transform().position().y, 3.0f);
    EXPECT_LT(rb.velocity().y, -1.0f);
    step(140);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.03f);
    EXPECT_LT(glm::length(rb.velocity()), 0.02f);
}

TEST_F(PhysicsTest, FreeFallFollowsGravityPerStep) {
    Rigidbody& rb = floating(w);
    rb.useGravity = true;
    step(10);
    // v += g dt each step, then x += v dt.
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.2f, 1e-4f);
    // The position is summed step by step because the closed form differs: ten steps give 9.81 *
    // 0.0004 * 55 = 0.216 m of fall, while g t² / 2 gives 0.196 m. The tolerance of 1e-4 tells the
    // two apart.
    float y = 0, v = 0;
    for (int i = 0; i < 10; ++i) {
        v += -9.81f * 0.02f;
        y += v * 0.02f;
    }
    EXPECT_NEAR(rb.position().y, y, 1e-4f);
}

TEST_F(PhysicsTest, DragFollowsReferenceLawOver100Steps) {
    struct Case {
        float drag;
    } cases[] = {{0}, {0.05f}, {1}, {5}, {49.9f}, {60}};
    for (const Case& c : cases) {
        Rigidbody& rb = floating(w);
        rb.drag = c.drag;
        rb.angularDrag = c.drag;
        rb.setVelocity(Vec3(10, 0, 0));
        rb.setAngularVelocity(Vec3(0, 3, 0));
        step(100);
        // Each step multiplies the velocity by 1 - drag * dt. Drag 1 gives 0.98 per step and 0.133
        // after 100 steps, so 10 m/s becomes about 1.33. Drag 60 would give -0.2, and the clamp to
        // zero means that the body stops instead of turning back.
        const double f = std::pow(std::max(0.0, 1.0 - c.drag * 0.02), 100);
        // The tolerance has a fixed part for results near zero and a part that grows with the
        // expected speed, so rounding over 100 steps is allowed for in both.
        EXPECT_NEAR(rb.velocity().x, 10 * f, 1e-4 + 1e-4 * 10 * f) << "drag " << c.drag;
        EXPECT_NEAR(rb.angularVelocity().y, 3 * f, 1e-4 + 1e-4 * 3 * f) << "angular drag " << c.drag;
        w.Destroy(&rb.gameObject());
    }
}

// A push of 4 on a mass of 2 separates the modes. Force uses both time and mass (0.04 m/s),
// Acceleration only time (0.08), Impulse only mass (2), and VelocityChange neither (4).
TEST_F(PhysicsTest, ForceModesQueueVelocityChangesForTheNextStep) {
    struct Case {
        ForceMode mode;
        float dv;
    } cases[] = {{ForceMode::Force, 4 * 0.02f / 2},
                 {ForceMode::Acceleration, 4 * 0.02f},
                 {ForceMode::Impulse, 4.0f / 2},
                 {ForceMode::VelocityChange, 4}};
    for (const Case& c : cases) {
        Rigidbody& rb = floating(w, 2);
        step();
        rb.AddForce(Vec3(4, 0, 0), c.mode);
        EXPECT_EQ(rb.velocity().x, 0.0f) << "not visible before the step";
        step();
        EXPECT_NEAR(rb.velocity().x, c.dv, 1e-6f) << static_cast<int>(c.mode);
        // A step without a new push shows that the queue was emptied. A push left in it would add
        // its velocity change a second time.
        step();
        EXPECT_NEAR(rb.velocity().x, c.dv, 1e-6f) << "applied once";
        w.Destroy(&rb.gameObject());
    }
}

TEST_F(PhysicsTest, ForceAtPositionSpinsAboutCentreOfMass) {
    GameObject& g = box("Spin", Vec3(0), Vec3(1), 6);
    auto& rb = *g.GetComponent<Rigidbody>();
    rb.useGravity = false;
    rb.angularDrag = 0;
    step();
    // Unit cube of 6 kg: I = 6/6 = 1 on every axis. Impulse (0,0,1) at (1,0,0): torque (0,-1,0).
    rb.AddForceAtPosition(Vec3(0, 0, 1), Vec3(1, 0, 0), ForceMode::Impulse);
    step();
    // The point of attack lies outside the cube, whose faces are at 0.5, so the lever arm is taken
    // from the given point and not from the surface.
    EXPECT_NEAR(rb.angularVelocity().y, -1.0f, 1e-3f);
    // The linear part does not depend on where the impulse acts: 1 / 6 kg = 0.167 m/s, the same as
    // for a push through the centre.
    EXPECT_NEAR(rb.velocity().z, 1.0f / 6, 1e-5f);
}

TEST_F(PhysicsTest, FrozenPositionHoldsUnderForces) {
    ground();
    GameObject& b = box("Frozen", Vec3(0, 2, 0), Vec3(1), 1);
    auto& rb = *b.GetComponent<Rigidbody>();
    rb.constraints = FreezePosition;
    // A queued force lasts for a single step, so it has to be added again before each one to keep
    // pushing.
    for (int i = 0; i < 50; ++i) {
        rb.AddForce(Vec3(30, 10, -20));
        rb.AddTorque(Vec3(0, 1, 0));
        step();
    }
    // Exact equality is meant: neither gravity nor the forces may cause even a small drift.
    EXPECT_EQ(b.transform().position(), Vec3(0, 2, 0));
    EXPECT_GT(std::fabs(rb.angularVelocity().y), 0.1f); // rotation stays free
    // Lifting the constraint gives the body back to gravity. Twenty steps are 0.4 s, about 0.8 m
    // of free fall.
    rb.constraints = None;
    step(20);
    EXPECT_LT(b.transform().position().y, 2.0f);
}

TEST_F(PhysicsTest, FrozenRotationHoldsOnContact) {
    ground();
    GameObject& b = box("Upright", Vec3(0, 1, 0), Vec3(1, 2, 1), 1);
    auto& rb = *b.GetComponent<Rigidbody>();
    rb.constraints = FreezeRotation;
    // The box is turned after the constraint is set, so the freeze must hold the rotation the
    // object has now, not the one it was created with.
    b.transform().setRotation(math::Euler(0, 30, 0));
    step();
    // The box stands on the ground with its top at y = 2. An impulse of 50 on 1 kg, 1 m above the
    // centre, would tip it over at once if rotation were free.
    rb.AddForceAtPosition(Vec3(50, 0, 0), Vec3(0, 2, 0), ForceMode::Impulse);
    step(50);
    EXPECT_LT(math::Angle(b.transform().rotation(), math::Euler(0, 30, 0)), 0.01f);
}

TEST_F(PhysicsTest, KinematicBodyIgnoresForcesAndPushesDynamicOnes) {
    ground();
    GameObject& k = box("Pusher", Vec3(-2, 0.5f, 0), Vec3(1), 1);
    auto& kb = *k.GetComponent<Rigidbody>();
    kb.isKinematic = true;
    GameObject& d = box("Crate", Vec3(0, 0.5f, 0), Vec3(1), 1);
    step(5);
    kb.AddForce(Vec3(0, 1000, 0));
    step();
    EXPECT_NEAR(k.transform().position().y, 0.5f, 1e-6f) << "no gravity, no forces";
    for (int i = 0; i < 60; ++i) {
        // The target advances 0.05 m per step, or 2.5 m/s, and ends at -2 + 60 * 0.05 = 1.0. The
        // pusher's front face is then at 1.5, so a crate that was pushed and not passed through
        // has its centre near 2, above the bound of 1.4.
        kb.MovePosition(Vec3(-2 + 0.05f * static_cast<float>(i + 1), 0.5f, 0));
        step();
    }
    EXPECT_NEAR(k.transform().position().x, 1.0f, 1e-5f);
    EXPECT_GT(d.transform().position().x, 1.4f) << "the crate was pushed ahead";
}

TEST_F(PhysicsTest, MovePositionAndRotationApplyAtTheNextStep) {
    Rigidbody& rb = floating(w);
    step();
    rb.MovePosition(Vec3(1, 2, 3));
    rb.MoveRotation(math::Euler(0, 90, 0));
    EXPECT_EQ(rb.position(), Vec3(0));
    step();
    EXPECT_NEAR(glm::length(rb.position() - Vec3(1, 2, 3)), 0, 1e-5f);
    EXPECT_LT(math::Angle(rb.rotation(), math::Euler(0, 90, 0)), 0.1f);
    // Setting the position teleports at once and keeps the velocity.
    rb.setVelocity(Vec3(1, 0, 0));
    rb.setPosition(Vec3(10, 0, 0));
    EXPECT_EQ(rb.position(), Vec3(10, 0, 0));
    step();
    // One step at the kept 1 m/s adds 0.02 m to the new position. A teleport that cleared the
    // velocity would leave x at 10.
    EXPECT_NEAR(rb.position().x, 10.02f, 1e-5f);
}

TEST_F(PhysicsTest, ExplosionImpulseFallsOffLinearlyAndLiftsWithUpwardModifier) {
    struct Case {
        float x;      // sphere centre on the x axis (radius 0.5, mass 2)
        float radius; // explosion radius
        float up;     // upward modifier
        Vec3 dv;      // expected velocity change
    } cases[] = {
        {3.0f, 5, 0, Vec3(10 * (1 - 2.5f / 5) / 2, 0, 0)}, // closest point 2.5 away: half force
        {6.0f, 5, 0, Vec3(0)},                             // out of range
        {3.0f, 0, 0, Vec3(10.0f / 2, 0, 0)},               // no radius: no fall-off
        {3.0f, 5, 1, glm::normalize(Vec3(2.5f, 1, 0)) * (10 * 0.5f / 2)},
    };
    // Distance is measured to the sphere's surface: at x = 6 the nearest point is 5.5 away,
    // outside the radius of 5. With an upward modifier of 1 the push points as if the blast were 1
    // m lower, along (2.5, 1, 0), while its size still comes from the real distance: 10 * 0.5 / 2
    // = 2.5 m/s.
    for (const Case& c : cases) {
        GameObject& g = sphere("Target", Vec3(c.x, 0, 0), 0.5f, 2);
        auto& rb = *g.GetComponent<Rigidbody>();
        rb.useGravity = false;
        step();
        rb.AddExplosionForce(10, Vec3(0), c.radius, c.up, ForceMode::Impulse);
        step();
        EXPECT_NEAR(glm::length(rb.velocity() - c.dv), 0, 1e-4f)
            << "x " << c.x << " r " << c.radius << " up " << c.up;
        w.Destroy(&g);
        // One frame passes between removing this target and placing the next one, which may stand
        // in the same spot.
        step();
    }
}

TEST_F(PhysicsTest, ChildCollidersFormOneCompoundOfTheNearestBody) {
    ground();
    GameObject& root = w.CreateGameObject("Cart");
    root.transform().setPosition(Vec3(0, 2, 0));
    Rigidbody& rb = root.AddComponent<Rigidbody>();
    rb.mass = 2;
    // Mass 0 gives the halves colliders but no body of their own, so they attach to the cart's.
    // Their positions are world positions, which makes the left half's local x -1, checked again
    // after the fall.
    GameObject& left = box("Left", Vec3(-1, 2, 0), Vec3(1), 0, &root.transform());
    GameObject& right = box("Right", Vec3(1, 2, 0), Vec3(1), 0, &root.transform());
    EXPECT_EQ(left.GetComponent<BoxCollider>()->attachedRigidbody(), &rb);
    left.AddComponent<PhysicsLog>(&log);
    root.AddComponent<PhysicsLog>(&log);
    step(150);
    // Both halves rest on the ground together; the children moved with the body.
    EXPECT_NEAR(left.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(right.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(left.transform().localPosition().x, -1.0f, 1e-4f);
    // Automatic centre of mass between the two halves.
    EXPECT_NEAR(glm::length(rb.centerOfMass()), 0, 1e-5f);
    // Contacts of the child reach the child's object and the body's object.
    EXPECT_EQ(count("Left:CollisionEnter:Ground"), 1u);
    EXPECT_EQ(count("Cart:CollisionEnter:Ground"), 2u); // one per child collider
}

TEST_F(PhysicsTest, CentreOfMassMovesTheBodyFrameNotTheObject) {
    GameObject& g = box("Plank", Vec3(0), Vec3(2, 0.2f, 0.2f), 1);
    auto& rb = *g.GetComponent<Rigidbody>();
    rb.useGravity = false;
    step();
    // The new centre is at the end of the plank, 1 m from the object's origin. Only the point the
    // body turns about changes, so the object must not jump.
    rb.setCenterOfMass(Vec3(1, 0, 0));
    step();
    EXPECT_EQ(g.transform().position(), Vec3(0));
    EXPECT_NEAR(glm::length(rb.worldCenterOfMass() - Vec3(1, 0, 0)), 0, 1e-6f);
    // A spin now turns about the new centre: the object's origin moves.
    rb.setAngularVelocity(Vec3(0, 1, 0));
    // Ten steps at 1 rad/s turn the plank by about 0.2 rad. The origin, 1 m from the centre, then
    // moves about 0.2 m, while the centre itself stays put.
    step(10);
    EXPECT_GT(glm::length(g.transform().position()), 0.05f);
    EXPECT_NEAR(glm::length(rb.worldCenterOfMass() - Vec3(1, 0, 0)), 0, 1e-4f);
}

TEST_F(PhysicsTest, RestingBodySleepsAndWakesWhenItsFloorGoes) {
    GameObject& floor = ground();
    GameObject& b = box("Box", Vec3(0, 0.6f, 0), Vec3(1), 1);
    auto& rb = *b.GetComponent<Rigidbody>();
    // The box drops 0.1 m and then has most of the 4 s to lie still and fall asleep.
    step(200);
    EXPECT_TRUE(rb.IsSleeping());
    const float y = b.transform().position().y;
    // A sleeping body is not moved, so losing its support has to wake it, or it would hang in the
    // air. The 20 steps that follow allow about 0.78 m of fall, more than the 0.5 m asked for.
    floor.GetComponent<BoxCollider>()->setEnabled(false);
    step(20);
    EXPECT_FALSE(rb.IsSleeping());
    EXPECT_LT(b.transform().position().y, y - 0.5f);
}

TEST_F(PhysicsTest, SlidingBoxSlowsWithDefaultFriction) {
    ground();
    GameObject& b = box("Puck", Vec3(0, 0.5f, 0), Vec3(1), 1);
    auto& rb = *b.GetComponent<Rigidbody>();
    // The box settles first, so that the friction measured below comes from a steady contact.
    step(50);
    rb.setVelocity(Vec3(3, 0, 0));
    // Ten steps are 0.2 s: 3 - 0.6 * 9.81 * 0.2 = 1.82 m/s, so the box is still sliding and must
    // be awake.
    step(10);
    // Friction 0.6 between default materials: v drops by 0.6 g per second.
    EXPECT_NEAR(rb.velocity().x, 3 - 0.6f * 9.81f * 0.2f, 0.06f);
    EXPECT_FALSE(rb.IsSleeping());
}

TEST_F(PhysicsTest, BodiesUnderMovingBodiesKeepTheirOwnMotion) {
    // A kinematic rider sits on a falling bike: it rides along, its local pose untouched.
    GameObject& bike = box("Bike", Vec3(0, 5, 0), Vec3(1), 200);
    bike.GetComponent<Rigidbody>()->useGravity = true;
    // Created without a mass, the rider gets its body by hand below. Its world height of 6.5 is
    // 1.5 above the bike, the local offset that must survive the fall.
    GameObject& rider = box("Rider", Vec3(0, 6.5f, 0), Vec3(0.5f), 0, &bike.transform());
    auto& riderBody = rider.AddComponent<Rigidbody>();
    riderBody.isKinematic = true;
    // A loose part under a kinematic carrier moved sideways: it falls straight down in the world.
    GameObject& carrier = box("Carrier", Vec3(10, 5, 0), Vec3(1), 1);
    auto& carrierBody = *carrier.GetComponent<Rigidbody>();
    carrierBody.isKinematic = true;
    // The part starts 2 m above the carrier. When it has fallen to the carrier's height, the
    // carrier has moved about 2.5 m aside, so the part does not land on it.
    GameObject& part = box("Part", Vec3(10, 7, 0), Vec3(0.5f), 1, &carrier.transform());
    step();
    for (int i = 1; i <= 25; ++i) {
        carrierBody.MovePosition(Vec3(10 + 0.1f * static_cast<float>(i), 5, 0));
        step();
    }
    EXPECT_NEAR(glm::length(rider.transform().localPosition() - Vec3(0, 1.5f, 0)), 0, 1e-4f);
    EXPECT_LT(bike.transform().position().y, 4.0f);
    EXPECT_NEAR(rider.transform().position().y - bike.transform().position().y, 1.5f, 1e-4f);
    EXPECT_NEAR(carrier.transform().position().x, 12.5f, 1e-4f);
    EXPECT_NEAR(part.transform().position().x, 10.0f, 1e-3f) << "not dragged by its parent";
    EXPECT_LT(part.transform().position().y, 6.0f);
}

TEST_F(PhysicsTest, NonFiniteInputsStopTheBodyInsteadOfBreakingTheWorld) {
    ground();
    GameObject& b = box("Box", Vec3(0, 2, 0), Vec3(1), 1);
    auto& rb = *b.GetComponent<Rigidbody>();
    step(5);
    rb.AddForce(Vec3(std::nanf(""), 0, 0));
    rb.AddTorque(Vec3(0, INFINITY, 0));
    step();
    // The bad input costs the body all its velocity, including what it gained in the five steps of
    // falling before.
    EXPECT_EQ(rb.velocity(), Vec3(0));
    EXPECT_TRUE(std::isfinite(b.transform().position().x));
    GameObject& flat = box("Flat", Vec3(5, 0, 0), Vec3(0, 0, 0)); // zero-sized: still valid
    // This box has no mass and so no body: here the bad number comes in through the transform of a
    // static collider.
    flat.transform().setPosition(Vec3(NAN, 0, 0));
    step(100);
    // The stopped box must start falling again and come to rest, which shows that the bad values
    // did not stay in its state.
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.03f) << "the world still works";
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit));
}
