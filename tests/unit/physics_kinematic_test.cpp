// Kinematic bodies with nothing to place (a rider's limbs while their colliders are off) wait outside
// Bullet; whatever brings them back must find them where their transforms are.
#include <functional>

#include "physics_fixture.hpp"

using namespace rl;
using namespace rl::test;

namespace {

// A dynamic cart standing on the ground with a kinematic limb above it, the limb's capsule off.
struct Cart {
    GameObject* cart = nullptr;
    GameObject* limb = nullptr;
    Rigidbody* limbBody = nullptr;
    CapsuleCollider* limbCapsule = nullptr;
};

bool rayDown(float x, float z, RaycastHit& hit) {
    return Physics::Raycast(Vec3(x, 20, z), Vec3(0, -1, 0), hit, 40);
}

} // namespace

TEST_F(PhysicsTest, AKinematicBodyWithNothingToPlaceFollowsItsTransformAndComesBackThere) {
    struct Case {
        const char* what;
        // What happens to the limb while its capsule is off, then what brings it back; the check
        // after one step.
        std::function<void(PhysicsTest&, Cart&)> meanwhile, back;
        std::function<void(Cart&)> check;
    };
    const Case cases[] = {
        {"its capsule is switched on after the cart moved",
         [](PhysicsTest&, Cart& c) { c.cart->transform().setPosition(Vec3(10, 0.5f, 0)); },
         [](PhysicsTest&, Cart& c) { c.limbCapsule->setEnabled(true); },
         [](Cart& c) {
             RaycastHit hit;
             ASSERT_TRUE(rayDown(10, 0, hit));
             EXPECT_EQ(hit.collider, c.limbCapsule) << "the capsule is where the limb is now";
             EXPECT_NEAR(hit.point.y, 3.0f, 1e-3f);
             ASSERT_TRUE(rayDown(0, 0, hit));
             EXPECT_NE(hit.collider, c.limbCapsule) << "and not where it was";
         }},
        {"it is moved by MovePosition, its capsule still off", [](PhysicsTest&, Cart&) {},
         [](PhysicsTest&, Cart& c) {
             c.limbBody->MovePosition(c.limb->transform().position() + Vec3(0.1f, 0, 0));
         },
         [](Cart& c) {
             EXPECT_NEAR(c.limb->transform().position().x, 0.1f, 1e-5f);
             EXPECT_NEAR(c.limbBody->velocity().x, 5.0f, 1e-2f) << "0.1 m in a 0.02 s step";
         }},
        {"it turns dynamic with its capsule on (a ragdoll)",
         [](PhysicsTest&, Cart& c) { c.cart->transform().setPosition(Vec3(-10, 0.5f, 0)); },
         [](PhysicsTest&, Cart& c) {
             c.limbBody->setKinematic(false);
             c.limbCapsule->setEnabled(true);
         },
         [](Cart& c) {
             EXPECT_NEAR(c.limb->transform().position().x, -10.0f, 0.05f) << "where the cart took it";
             EXPECT_LT(c.limbBody->velocity().y, -0.1f) << "falling from where it was";
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GameObject& g = ground();
        Cart c;
        c.cart = &box("Cart", Vec3(0, 0.5f, 0), Vec3(1), 50);
        c.limb = &w.CreateGameObject("Limb", &c.cart->transform());
        c.limb->transform().setLocalPosition(Vec3(0, 2, 0));
        c.limbBody = &c.limb->AddComponent<Rigidbody>();
        c.limbBody->isKinematic = true;
        c.limbCapsule = &c.limb->AddComponent<CapsuleCollider>();
        c.limbCapsule->height = 1;
        c.limbCapsule->setEnabled(false);
        step(10);
        c.limbBody->setVelocity(Vec3(3, 0, 0));
        k.meanwhile(*this, c);
        step(3);
        EXPECT_NEAR(glm::length(c.limbBody->velocity()), 0, 1e-4f) << "a body that follows its transform";
        k.back(*this, c);
        step();
        k.check(c);
        w.Destroy(c.cart);
        w.Destroy(&g);
        step();
    }
}

// A kinematic body whose only collider is a trigger stays placed: the trigger rides with it.
TEST_F(PhysicsTest, AKinematicBodyCarryingOnlyATriggerStillMeetsWhatItPasses) {
    box("Post", Vec3(5, 0, 0), Vec3(1));
    GameObject& carrier = w.CreateGameObject("Carrier");
    carrier.AddComponent<Rigidbody>().isKinematic = true;
    carrier.AddComponent<BoxCollider>().isTrigger = true;
    carrier.AddComponent<PhysicsLog>(&log);
    for (int i = 0; i <= 10; ++i) {
        carrier.transform().setPosition(Vec3(0.5f * static_cast<float>(i), 0, 0));
        step();
    }
    EXPECT_EQ(count("Carrier:TriggerEnter:Post"), 1u);
}
