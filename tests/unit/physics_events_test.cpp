// Trigger and contact callbacks: who gets them, in which sequence, and when there is no exit.
#include "physics_fixture.hpp"

using namespace rl;
using namespace rl::test;

namespace {
// A sphere flying through a 2 m trigger box at the origin, from x = -3 at 5 m/s.
struct Flyby {
    GameObject* gate;
    GameObject* ball;
    Ref<Rigidbody> body; // null once the ball is destroyed
};
} // namespace

// Sends a ball through a trigger box. Both objects write to the same log, and the name at the
// front of an entry tells which of them heard the event.
class TriggerTest : public PhysicsTest {
protected:
    // The gate's faces are at x = -1 and 1. A dynamic ball covers 5 * 0.02 = 0.1 m per step by its
    // velocity. A kinematic one gets no velocity here and relies on fly to move it by the same
    // amount, so step counts mean the same for both.
    Flyby flyby(bool kinematic) {
        GameObject& gate = box("Gate", Vec3(0), Vec3(2));
        gate.GetComponent<BoxCollider>()->isTrigger = true;
        gate.AddComponent<PhysicsLog>(&log);
        GameObject& ball = sphere("Ball", Vec3(-3, 0, 0), 0.25f, 1);
        ball.AddComponent<PhysicsLog>(&log);
        auto* rb = ball.GetComponent<Rigidbody>();
        rb->useGravity = false;
        rb->isKinematic = kinematic;
        if (!kinematic) rb->setVelocity(Vec3(5, 0, 0));
        return {&gate, &ball, rb};
    }
    void fly(Flyby& f, int steps) {
        for (int i = 0; i < steps; ++i) {
            // The reference is read again on every step because a test may destroy the ball
            // between flights. The world then keeps stepping without it.
            Rigidbody* rb = f.body.get();
            if (rb && rb->isKinematic) rb->MovePosition(rb->position() + Vec3(0.1f, 0, 0));
            step();
        }
    }
};

TEST_F(TriggerTest, PassingThroughGivesOneEnterAndOneExitOnBothSides) {
    for (bool kinematic : {false, true}) {
        log.clear();
        Flyby f = flyby(kinematic);
        // Seventy steps take the ball from x = -3 to 4. With its radius of 0.25 it overlaps the
        // gate from -1.25 to 1.25, about 25 steps, which leaves plenty of stays.
        fly(f, 70);
        EXPECT_EQ(count("Gate:TriggerEnter:Ball"), 1u) << kinematic;
        EXPECT_EQ(count("Ball:TriggerEnter:Gate"), 1u) << kinematic;
        EXPECT_EQ(count("Gate:TriggerExit:Ball"), 1u) << kinematic;
        EXPECT_EQ(count("Ball:TriggerExit:Gate"), 1u) << kinematic;
        EXPECT_GT(count("Gate:TriggerStay:Ball"), 5u) << kinematic;
        EXPECT_EQ(count("Gate:CollisionEnter:Ball"), 0u) << "a trigger never collides";
        // Enter comes before the stays, the exit after them.
        std::vector<std::string> gateSide;
        for (auto& e : log)
            if (e.rfind("Gate:", 0) == 0) gateSide.push_back(e);
        ASSERT_FALSE(gateSide.empty());
        EXPECT_EQ(gateSide.front(), "Gate:TriggerEnter:Ball");
        EXPECT_EQ(gateSide.back(), "Gate:TriggerExit:Ball");
        EXPECT_GT(f.ball->transform().position().x, 2.0f) << "the ball flew on";
        w.Destroy(f.gate);
        w.Destroy(f.ball);
        step();
    }
}

// Both objects are built without a mass, so neither has a body. They overlap from the start, yet a
// trigger event needs a body on at least one side.
TEST_F(TriggerTest, StaticColliderInStaticTriggerReportsNothing) {
    GameObject& gate = box("Gate", Vec3(0), Vec3(2));
    gate.GetComponent<BoxCollider>()->isTrigger = true;
    gate.AddComponent<PhysicsLog>(&log);
    sphere("Rock", Vec3(0), 0.5f).AddComponent<PhysicsLog>(&log);
    step(10);
    EXPECT_TRUE(log.empty());
}

TEST_F(TriggerTest, DeactivatedOrDestroyedOrDisabledInsideGivesNoExit) {
    enum class How { Deactivate, Destroy, DisableCollider };
    for (How how : {How::Deactivate, How::Destroy, How::DisableCollider}) {
        log.clear();
        Flyby f = flyby(false);
        // After 25 steps the ball is at x = -0.5, between the gate's faces.
        fly(f, 25); // inside now
        ASSERT_EQ(count("Gate:TriggerEnter:Ball"), 1u);
        switch (how) {
        case How::Deactivate:
            f.ball->SetActive(false);
            break;
        case How::Destroy:
            w.Destroy(f.ball);
            break;
        case How::DisableCollider:
            f.ball->GetComponent<SphereCollider>()->setEnabled(false);
            break;
        }
        // Forty more steps would take the ball to x = 3.5, beyond the far face. So a late exit
        // would show up here, also for the ball that flies on with its collider off.
        fly(f, 40);
        EXPECT_EQ(count("Gate:TriggerExit:Ball"), 0u) << static_cast<int>(how);
        EXPECT_EQ(count("Ball:TriggerExit:Gate"), 0u) << static_cast<int>(how);
        w.Destroy(f.gate);
        // The ball destroyed inside the gate must not be destroyed a second time.
        if (how != How::Destroy) w.Destroy(f.ball);
        step();
    }
}

TEST_F(TriggerTest, DisabledComponentsStillReceivePhysicsCallbacks) {
    Flyby f = flyby(false);
    f.gate->GetComponent<PhysicsLog>()->setEnabled(false);
    // Thirty steps bring the ball to the middle of the gate, so the enter is due by then.
    fly(f, 30);
    EXPECT_EQ(count("Gate:TriggerEnter:Ball"), 1u);
}

TEST_F(TriggerTest, DisabledColliderNeitherCollidesNorTriggers) {
    GameObject& floor = ground();
    floor.GetComponent<BoxCollider>()->setEnabled(false);
    GameObject& b = box("Box", Vec3(0, 1, 0), Vec3(1), 1);
    // In 0.6 s the box falls about 1.8 m, from y = 1 to roughly -0.8.
    step(30);
    EXPECT_LT(b.transform().position().y, 0.0f) << "fell through the disabled floor";
    floor.GetComponent<BoxCollider>()->setEnabled(true);
    b.GetComponent<Rigidbody>()->setPosition(Vec3(0, 2, 0));
    // Setting the position keeps the velocity, so the speed of the first fall, nearly 6 m/s, has
    // to be cleared by hand.
    b.GetComponent<Rigidbody>()->setVelocity(Vec3(0));
    step(100);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.03f) << "enabled again at run time";
}

TEST_F(PhysicsTest, ContactEnterOnHittingAWallGoesToBothSides) {
    GameObject& wall = box("Wall", Vec3(3, 0, 0), Vec3(1, 4, 4));
    wall.AddComponent<PhysicsLog>(&log);
    GameObject& ball = sphere("Ball", Vec3(0), 0.5f, 1);
    auto& probe = ball.AddComponent<PhysicsLog>(&log);
    auto& rb = *ball.GetComponent<Rigidbody>();
    rb.useGravity = false;
    rb.setVelocity(Vec3(5, 0, 0));
    // The wall's near face is at x = 2.5, so the ball touches it at x = 2 after about 20 of the 40
    // steps.
    step(40);
    EXPECT_EQ(count("Ball:CollisionEnter:Wall"), 1u);
    EXPECT_EQ(count("Wall:CollisionEnter:Ball"), 1u);
    // What the ball's callback saw: the wall, a push back along -x, its speed towards the wall.
    EXPECT_EQ(probe.last.collider, wall.GetComponent<BoxCollider>());
    // The wall has no body, so the collision carries a collider but a null rigidbody.
    EXPECT_EQ(probe.last.rigidbody, nullptr);
    ASSERT_FALSE(probe.last.contacts.empty());
    EXPECT_LT(probe.last.contacts[0].normal.x, -0.9f);
    EXPECT_LT(probe.last.impulse.x, -1.0f);
    EXPECT_NEAR(probe.last.relativeVelocity.x, -5.0f, 0.01f);
    // A kinematic body meeting a static wall reports nothing.
    log.clear();
    GameObject& k = sphere("Ghost", Vec3(3, 3, 0), 0.5f, 1);
    k.GetComponent<Rigidbody>()->isKinematic = true;
    k.AddComponent<PhysicsLog>(&log);
    // The ghost sinks from y = 3 to 1.1 while the wall's top is at 2, so it ends up well inside
    // the wall and the silence is not for lack of overlap.
    for (int i = 0; i < 20; ++i) {
        k.GetComponent<Rigidbody>()->MovePosition(Vec3(3, 3 - 0.1f * static_cast<float>(i), 0));
        step();
    }
    EXPECT_EQ(count("Ghost:CollisionEnter:Wall"), 0u);
}

TEST_F(PhysicsTest, RestingContactStaysWithoutFlicker) {
    ground();
    GameObject& b = box("Box", Vec3(0, 0.6f, 0), Vec3(1), 1);
    b.AddComponent<PhysicsLog>(&log);
    // The box starts 0.1 m above the ground and has 1.2 s to land and settle. Contact lost and
    // found again on the way would show up as an exit or a second enter.
    step(60);
    EXPECT_EQ(count("Box:CollisionEnter:Ground"), 1u);
    EXPECT_EQ(count("Box:CollisionExit:Ground"), 0u);
}

TEST_F(PhysicsTest, LayerMatrixSeparatesLayers) {
    GameObject& floor = ground();
    floor.layer = 8;
    GameObject& b = box("Ghost", Vec3(0, 1, 0), Vec3(1), 1);
    b.layer = 9;
    Physics::IgnoreLayerCollision(8, 9);
    // Asked with the layers swapped, because the setting belongs to the pair and not to an order.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    step(40);
    EXPECT_LT(b.transform().position().y, -0.5f);
    // Lets the two layers collide again, so the test does not leave the pair switched off.
    Physics::IgnoreLayerCollision(8, 9, false);
}

TEST_F(TriggerTest, TriggerRidingOnABodyMeetsAStaticVolume) {
    // The bike carries a trigger child named "BikeCollider"; a static volume waits for it.
    GameObject& volume = box("Patient", Vec3(5, 0, 0), Vec3(2));
    volume.GetComponent<BoxCollider>()->isTrigger = true;
    volume.AddComponent<PhysicsLog>(&log);
    GameObject& bike = sphere("Bike", Vec3(0), 0.3f, 100);
    bike.AddComponent<PhysicsLog>(&log);
    auto& rb = *bike.GetComponent<Rigidbody>();
    rb.useGravity = false;
    // With mass 0 the sensor has no body of its own and joins the bike's.
    GameObject& sensor = box("BikeCollider", Vec3(0, 0, 0), Vec3(1), 0, &bike.transform());
    sensor.GetComponent<BoxCollider>()->isTrigger = true;
    step();
    EXPECT_EQ(sensor.GetComponent<BoxCollider>()->attachedRigidbody(), &rb);
    rb.setVelocity(Vec3(5, 0, 0));
    // In 50 steps the bike travels 5 m. The volume's near face is at x = 4, so the sensor (half
    // size 0.5) enters when the bike is at 3.5 and the sphere (radius 0.3) at 3.7: two separate
    // enters.
    step(50);
    EXPECT_EQ(count("Patient:TriggerEnter:BikeCollider"), 1u);
    // The body's object hears both of its colliders: its own sphere and the child's trigger.
    EXPECT_EQ(count("Bike:TriggerEnter:Patient"), 2u);
    EXPECT_EQ(count("Patient:TriggerEnter:Bike"), 1u) << "and the solid sphere enters on its own";
}
