// Static scenery is not looked at every step: its transforms tell of moves, and its designer values
// (plain fields) are compared. Each kind of change must still reach Bullet by the next step.
#include <functional>

#include "physics_fixture.hpp"

using namespace rl;
using namespace rl::test;

namespace {

// A ray along +z from (x, 0, -10) hits the scenery at z = the returned distance - 10, or misses.
bool hitAlongZ(float x, float& z, int mask = Physics::DefaultRaycastLayers, float y = 0) {
    RaycastHit hit;
    if (!Physics::Raycast(Vec3(x, y, -10), Vec3(0, 0, 1), hit, 100, mask, true)) return false;
    z = hit.distance - 10;
    return true;
}

} // namespace

// One static collider of each shape, a plain edit of one of its values, and where a ray meets it
// afterwards (or that it misses).
TEST_F(PhysicsTest, EditedDesignerValuesOfSceneryReachTheNextStep) {
    struct Case {
        const char* what;
        std::function<Collider&(GameObject&)> make; // at the origin
        std::function<void(Collider&)> edit;
        float x;         // the ray's lane
        bool hitsBefore; // in that lane
        bool hitsAfter;
        float zAfter; // where it meets the collider after the edit
    };
    const Case cases[] = {
        {"box size", [](GameObject& g) -> Collider& { return g.AddComponent<BoxCollider>(); },
         [](Collider& c) { static_cast<BoxCollider&>(c).size = Vec3(1, 1, 4); }, 0, true, true, -2},
        {"sphere radius", [](GameObject& g) -> Collider& { return g.AddComponent<SphereCollider>(); },
         [](Collider& c) { static_cast<SphereCollider&>(c).radius = 2; }, 0, true, true, -2},
        {"capsule height",
         [](GameObject& g) -> Collider& {
             auto& c = g.AddComponent<CapsuleCollider>();
             c.direction = 2; // along z
             c.height = 2;
             return c;
         },
         [](Collider& c) { static_cast<CapsuleCollider&>(c).height = 6; }, 0, true, true, -3},
        {"capsule direction",
         [](GameObject& g) -> Collider& {
             auto& c = g.AddComponent<CapsuleCollider>();
             c.height = 6; // along y
             return c;
         },
         [](Collider& c) { static_cast<CapsuleCollider&>(c).direction = 2; }, 0, true, true, -3},
        {"centre", [](GameObject& g) -> Collider& { return g.AddComponent<BoxCollider>(); },
         [](Collider& c) { c.center = Vec3(3, 0, 0); }, 3, false, true, -0.5f},
        {"layer", [](GameObject& g) -> Collider& { return g.AddComponent<BoxCollider>(); },
         [](Collider& c) { c.gameObject().layer = Physics::IgnoreRaycastLayer; }, 0, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& g = w.CreateGameObject(c.what);
        Collider& col = c.make(g);
        step();
        float z = 0;
        EXPECT_EQ(hitAlongZ(c.x, z), c.hitsBefore);
        c.edit(col);
        step();
        ASSERT_EQ(hitAlongZ(c.x, z), c.hitsAfter);
        if (c.hitsAfter) {
            EXPECT_NEAR(z, c.zAfter, 1e-3f);
        }
        w.Destroy(&g);
        step();
    }
}

// Two colliders on one object share its transform's watch; either one leaving must not leave the
// other behind when the object moves.
TEST_F(PhysicsTest, CollidersSharingAnObjectFollowItAfterOneLeaves) {
    for (int leaving = 0; leaving < 2; ++leaving) {
        SCOPED_TRACE(leaving);
        GameObject& g = w.CreateGameObject("Pair");
        auto& a = g.AddComponent<BoxCollider>();
        auto& b = g.AddComponent<BoxCollider>();
        b.center = Vec3(5, 0, 0);
        step();
        float z = 0;
        ASSERT_TRUE(hitAlongZ(0, z));
        ASSERT_TRUE(hitAlongZ(5, z));
        w.Destroy(leaving == 0 ? static_cast<Component*>(&a) : &b);
        step();
        g.transform().setPosition(Vec3(0, 0, 4));
        step();
        const float lane = leaving == 0 ? 5 : 0;
        ASSERT_TRUE(hitAlongZ(lane, z)) << "the one that stayed";
        EXPECT_NEAR(z, 3.5f, 1e-3f);
        EXPECT_FALSE(hitAlongZ(leaving == 0 ? 0 : 5, z)) << "the one that left";
        g.transform().setPosition(Vec3(0, 0, 8));
        step();
        ASSERT_TRUE(hitAlongZ(lane, z)) << "and again";
        EXPECT_NEAR(z, 7.5f, 1e-3f);
        w.Destroy(&g);
        step();
    }
}

// A spinning sphere is left where it is; once it also moves (or its parent does), it follows.
TEST_F(PhysicsTest, ASpinningSphereFollowsWhenItMovesOrItsParentDoes) {
    GameObject& holder = w.CreateGameObject("Holder");
    GameObject& coin = w.CreateGameObject("Coin", &holder.transform());
    coin.AddComponent<SphereCollider>().isTrigger = true;
    step();
    float z = 0;
    for (int i = 0; i < 3; ++i) {
        coin.transform().Rotate(Vec3(0, 30, 0));
        step();
    }
    ASSERT_TRUE(hitAlongZ(0, z));
    EXPECT_NEAR(z, -0.5f, 1e-3f);
    coin.transform().Rotate(Vec3(0, 30, 0));
    coin.transform().setLocalPosition(Vec3(0, 0, 2));
    step();
    ASSERT_TRUE(hitAlongZ(0, z)) << "turned and moved in one frame";
    EXPECT_NEAR(z, 1.5f, 1e-3f);
    coin.transform().Rotate(Vec3(0, 30, 0));
    step();
    holder.transform().setPosition(Vec3(0, 0, 3));
    step();
    ASSERT_TRUE(hitAlongZ(0, z)) << "its parent moved";
    EXPECT_NEAR(z, 4.5f, 1e-3f);
}
