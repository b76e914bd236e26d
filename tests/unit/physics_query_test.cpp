// Ray casts and sphere overlaps.
#include <cmath>

#include "physics_fixture.hpp"

using namespace rl;
using namespace rl::test;

TEST_F(PhysicsTest, RaycastReportsNearestHitHonouringMaskAndRoot) {
    GameObject& near = box("Near", Vec3(0, 0, 5), Vec3(2));
    near.layer = 8;
    GameObject& bike = w.CreateGameObject("Bike");
    bike.transform().setPosition(Vec3(0, 0, 10));
    GameObject& part = box("Fender", Vec3(0, 0, 10), Vec3(2), 0, &bike.transform());
    bike.AddComponent<Rigidbody>().useGravity = false;
    step();

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100));
    EXPECT_EQ(hit.collider, near.GetComponent<BoxCollider>());
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    EXPECT_EQ(hit.root, &near.transform());

    // Masking out layer 8 finds the bike part behind it, with its body and root.
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 2), hit, 100, ~(1 << 8)));
    EXPECT_EQ(hit.collider, part.GetComponent<BoxCollider>());
    EXPECT_EQ(hit.rigidbody, bike.GetComponent<Rigidbody>());
    EXPECT_EQ(hit.root, &bike.transform());
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);

    // Length limits the ray; the ignore-ray-cast layer is skipped by default.
    EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 3.9f));
    near.layer = Physics::IgnoreRaycastLayer;
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100));
    EXPECT_EQ(hit.collider, part.GetComponent<BoxCollider>());
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100, Physics::AllLayers));
    EXPECT_EQ(hit.collider, near.GetComponent<BoxCollider>());
}

TEST_F(PhysicsTest, RaycastStartingInsideSkipsThatColliderAndTriggersAreOptional) {
    box("Shell", Vec3(0), Vec3(2));
    GameObject& gate = box("Gate", Vec3(0, 0, 4), Vec3(1));
    gate.GetComponent<BoxCollider>()->isTrigger = true;
    box("Wall", Vec3(0, 0, 8), Vec3(1));
    step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Gate");
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100, Physics::DefaultRaycastLayers, false));
    EXPECT_EQ(hit.collider->gameObject().name, "Wall");
}

TEST_F(PhysicsTest, RaycastSeesObjectsPlacedThisFrame) {
    step();
    GameObject& b = box("Late", Vec3(0, 0, 3), Vec3(1));
    RaycastHit hit;
    // Same frame as the last sync: placed on the next frame's first query or step.
    step();
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.collider, b.GetComponent<BoxCollider>());
    b.transform().setPosition(Vec3(0, 0, 6));
    step();
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 5.5f, 1e-3f) << "a moved static collider follows its object";
}

// A frame without a fixed step (60 frames a second against 50 steps) has no sync of its own: its
// first query (the follow camera's line of sight) syncs, so that what scripts wrote as plain fields
// after the last step is seen. Within the frame of that sync, such writes wait for the next frame.
TEST_F(PhysicsTest, FirstQueryOfAFrameWithoutAStepSeesPlainWritesSinceTheStep) {
    GameObject& b = box("Wall", Vec3(0, 0, 5), Vec3(1));
    step();
    const std::uint64_t steps = pw->stepCount();
    RaycastHit hit;
    struct Case {
        Vec3 size;
        bool newFrame;
        float distance;
    };
    const Case cases[] = {
        {Vec3(3), false, 4.5f}, // written after the step, same frame: the step's sync stands
        {Vec3(3), true, 3.5f},  // the next frame, which runs no step: its first query syncs
        {Vec3(5), false, 3.5f}, // and later queries of that frame keep what it saw
        {Vec3(5), true, 2.5f},
    };
    for (const Case& c : cases) {
        b.GetComponent<BoxCollider>()->size = c.size;
        if (c.newFrame) w.runFrame(0.001);
        ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.size.x << (c.newFrame ? " new frame" : "");
    }
    EXPECT_EQ(pw->stepCount(), steps);
}

TEST_F(PhysicsTest, RaycastHitsMeshFrontFacesAndTerrain) {
    GameObject& ramp = w.CreateGameObject("Ramp");
    auto& mesh = ramp.AddComponent<MeshCollider>();
    mesh.vertices = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
    mesh.triangles = {0, 1, 2, 0, 2, 3}; // clockwise seen from above: faces up
    GameObject& land = w.CreateGameObject("Terrain");
    land.transform().setPosition(Vec3(20, 0, 0));
    auto& t = land.AddComponent<TerrainCollider>();
    t.resolution = 3;
    t.size = Vec3(10, 4, 10);
    t.heights = {0, 0, 0, 0, 0.5f, 0, 0, 0, 0}; // a 2 m bump in the middle
    step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 3, 0), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider, &mesh);
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_FALSE(Physics::Raycast(Vec3(0, -3, 0), Vec3(0, 1, 0), hit)) << "back faces are not hit";
    ASSERT_TRUE(Physics::Raycast(Vec3(25, 10, 5), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider, &t);
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast(Vec3(21, 10, 1), Vec3(0, -1, 0), hit));
    EXPECT_LT(hit.point.y, 1.0f);
}

TEST_F(PhysicsTest, OverlapSphereFindsCollidersTouchingOrInside) {
    GameObject& a = box("A", Vec3(2, 0, 0), Vec3(1));
    GameObject& b = sphere("B", Vec3(0, 0, 0), 0.2f, 1);
    b.GetComponent<Rigidbody>()->useGravity = false;
    box("Far", Vec3(10, 0, 0), Vec3(1));
    GameObject& c = box("C", Vec3(0, 2, 0), Vec3(1));
    c.layer = 9;
    step();
    auto found = Physics::OverlapSphere(Vec3(0), 2.0f);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], a.GetComponent<Collider>());
    EXPECT_EQ(found[1], b.GetComponent<Collider>());
    EXPECT_EQ(found[2], c.GetComponent<Collider>());
    found = Physics::OverlapSphere(Vec3(0), 2.0f, ~(1 << 9));
    EXPECT_EQ(found.size(), 2u);
    EXPECT_TRUE(Physics::OverlapSphere(Vec3(0, 0, 5), 1.0f).empty());
}

// Rays against large primitives land on the surface to a tenth of a millimetre whatever the size:
// wheels ride on kilometre-sized boxes.
TEST_F(PhysicsTest, RaycastIsExactOnLargeBoxesSpheresAndCapsules) {
    struct Case {
        const char* name;
        Vec3 from;
        float expected; // distance straight down to the surface
    };
    std::vector<Case> cases;
    for (const float size : {10.0f, 400.0f, 4000.0f}) {
        const std::string name = "Box" + std::to_string(static_cast<int>(size));
        GameObject& g = box(name, Vec3(0, -0.5f, 3 * size), Vec3(size, 1, size));
        g.transform().setRotation(math::Euler(0, 30, 0));
        const float h = size * 0.3f;
        cases.push_back({g.name.c_str(), Vec3(h, 0.45f, 3 * size - h), 0.45f});
        cases.push_back({g.name.c_str(), Vec3(-0.2f * size, 0.3f, 3 * size + 0.1f * size), 0.3f});
    }
    // The same 4 km deck as a child of a body (a compound).
    GameObject& carrier = w.CreateGameObject("Carrier");
    carrier.transform().setPosition(Vec3(0, 100, -20000));
    box("Deck", Vec3(0, 99.5f, -20000), Vec3(4000, 1, 4000), 0, &carrier.transform());
    auto& rb = carrier.AddComponent<Rigidbody>();
    rb.isKinematic = true;
    cases.push_back({"Deck", Vec3(1500, 100.45f, -21500), 0.45f});
    sphere("Ball", Vec3(0, -2000, 40000), 2000);
    cases.push_back({"Ball", Vec3(0, 0.45f, 40000), 0.45f});
    const float surface = std::sqrt(2000.0 * 2000.0 - 300.0 * 300.0) - 2000.0;
    cases.push_back({"Ball", Vec3(300, surface + 0.25f, 40000), 0.25f});
    GameObject& pipe = w.CreateGameObject("Pipe");
    pipe.transform().setPosition(Vec3(0, -1000, 60000));
    auto& cap = pipe.AddComponent<CapsuleCollider>();
    cap.radius = 1000;
    cap.height = 6000;
    cap.direction = 0;
    cases.push_back({"Pipe", Vec3(1500, 0.45f, 60000), 0.45f});               // on the side
    const float capTop = std::sqrt(1000.0 * 1000.0 - 500.0 * 500.0) - 1000.0; // 500 m into the end cap
    cases.push_back({"Pipe", Vec3(2500, capTop + 0.2f, 60000), 0.2f});
    step();
    for (const Case& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.from, Vec3(0, -1, 0), hit, 1.0f)) << c.name << " from " << c.from.x;
        EXPECT_EQ(hit.collider->gameObject().name, c.name);
        EXPECT_NEAR(hit.distance, c.expected, 1e-4f) << c.name << " from " << c.from.x;
        EXPECT_GT(hit.normal.y, 0.85f) << c.name;
    }
    // Starting inside still reports nothing of that collider.
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Vec3(0, -0.5f, 12000), Vec3(0, -1, 0), hit, 2.0f));
    EXPECT_FALSE(Physics::Raycast(Vec3(0, -1500, 40000), Vec3(0, 1, 0), hit, 1000.0f));
}

TEST_F(PhysicsTest, QueriesSeeCollidersAddedOrSwitchedInTheSameFrame) {
    step();
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit)); // this frame has synced
    GameObject& b = box("Late", Vec3(0, 0, 3), Vec3(1));
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit)) << "created after this frame's first query";
    EXPECT_EQ(hit.collider, b.GetComponent<BoxCollider>());
    const auto near = Physics::OverlapSphere(Vec3(0, 0, 2.4f), 0.2f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0], b.GetComponent<BoxCollider>());
    b.GetComponent<BoxCollider>()->setEnabled(false);
    EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit)) << "switched off";
    b.GetComponent<BoxCollider>()->setEnabled(true);
    EXPECT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit)) << "switched on again";
    b.SetActive(false);
    EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit)) << "object deactivated";
}

// Settled scenery is checked cheaply every step; each kind of change must still reach Bullet:
// a parent moved, the object turned (a box, which shows it, and a sphere, which does not), its
// size and centre edited, and a child moved on a body.
TEST_F(PhysicsTest, SceneryFollowsParentMovesTurnsAndEditedValues) {
    GameObject& holder = w.CreateGameObject("Holder");
    GameObject& b = box("Plank", Vec3(0, 0, 5), Vec3(4, 1, 0.2f), 0, &holder.transform());
    auto* plank = b.GetComponent<BoxCollider>();
    RaycastHit hit;
    step(3);
    ASSERT_TRUE(Physics::Raycast(Vec3(1.5f, 0, 0), Vec3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 4.9f, 1e-3f);

    holder.transform().setLocalPosition(Vec3(0, 0, 2));
    step();
    ASSERT_TRUE(Physics::Raycast(Vec3(1.5f, 0, 0), Vec3(0, 0, 1), hit)) << "parent moved";
    EXPECT_NEAR(hit.distance, 6.9f, 1e-3f);

    b.transform().setLocalRotation(math::Euler(0, 90, 0)); // now long along z, thin along x
    step();
    EXPECT_FALSE(Physics::Raycast(Vec3(1.5f, 0, 0), Vec3(0, 0, 1), hit)) << "turned out of the ray";
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);

    plank->size = Vec3(4, 1, 6); // 6 across x now
    step();
    ASSERT_TRUE(Physics::Raycast(Vec3(2.5f, 0, 0), Vec3(0, 0, 1), hit)) << "size edited";
    plank->center = Vec3(0, 10, 0); // local y stays world y
    step();
    EXPECT_FALSE(Physics::Raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), hit)) << "centre edited";
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 10, 0), Vec3(0, 0, 1), hit));

    GameObject& ball = sphere("Ball", Vec3(0, 0, -5), 1);
    step();
    for (int i = 0; i < 5; ++i) {
        ball.transform().Rotate(Vec3(0, 40, 10));
        step();
    }
    ball.transform().setLocalPosition(Vec3(0, 3, -5));
    step();
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 3, 0), Vec3(0, 0, -1), hit)) << "spun, then moved";
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast(Vec3(0, 0, 0), Vec3(0, 0, -1), hit));
}

TEST_F(PhysicsTest, ColliderOnAMovedChildOfABodyMovesInTheCompound) {
    GameObject& body = box("Body", Vec3(0, 0, 10), Vec3(1), 1);
    body.GetComponent<Rigidbody>()->useGravity = false;
    GameObject& arm = box("Arm", Vec3(0, 0, 10), Vec3(1), 0, &body.transform());
    step(3);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(3, 0, 10), Vec3(-1, 0, 0), hit));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    arm.transform().setLocalPosition(Vec3(2, 0, 0));
    step();
    ASSERT_TRUE(Physics::Raycast(Vec3(3, 0, 10), Vec3(-1, 0, 0), hit)) << "the child moved out along x";
    EXPECT_NEAR(hit.distance, 0.5f, 1e-2f);
    EXPECT_EQ(hit.collider, arm.GetComponent<BoxCollider>());
}

// Rays of a few metres find their candidates by their box, longer ones by Bullet's own walk; a ray
// cut short must meet exactly what the same ray cast long meets within that length (the collider,
// the distance, the normal), over a field of every kind of scenery and a moving body.
TEST_F(PhysicsTest, ShortRaysMeetWhatTheSameRayCastLongMeets) {
    GameObject& ramp = w.CreateGameObject("Ramp");
    auto& mesh = ramp.AddComponent<MeshCollider>();
    for (int z = 0; z <= 8; ++z)
        for (int x = 0; x <= 8; ++x)
            mesh.vertices.push_back(Vec3(-20 + 5.0f * static_cast<float>(x),
                                         0.4f * std::sin(static_cast<float>(x * 3 + z)),
                                         -20 + 5.0f * static_cast<float>(z)));
    for (int z = 0; z < 8; ++z)
        for (int x = 0; x < 8; ++x) {
            const int a = z * 9 + x, b = a + 1, c = a + 9, d = c + 1;
            mesh.triangles.insert(mesh.triangles.end(), {a, c, b, b, c, d});
        }
    for (int i = 0; i < 60; ++i) {
        const float ang = static_cast<float>(i) * 2.39996f, r = 2 + static_cast<float>(i % 15);
        const Vec3 at(r * std::cos(ang), 0.5f + static_cast<float>(i % 4), r * std::sin(ang));
        GameObject& g = w.CreateGameObject("Prop");
        g.transform().setPosition(at);
        g.transform().setRotation(math::Euler(0, static_cast<float>(i * 17), static_cast<float>(i % 3) * 20));
        if (i % 3 == 0)
            g.AddComponent<BoxCollider>().size = Vec3(1, 0.6f + 0.1f * static_cast<float>(i % 5), 1.5f);
        if (i % 3 == 1) g.AddComponent<SphereCollider>().radius = 0.4f + 0.05f * static_cast<float>(i % 7);
        if (i % 3 == 2) g.AddComponent<CapsuleCollider>().direction = i % 2 == 0 ? 0 : 2;
    }
    box("Crate", Vec3(3, 4, 3), Vec3(1), 10);
    step(3);
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        const float a = static_cast<float>(i) * 0.7853f, b = static_cast<float>(i % 9) * 0.25f - 1.0f;
        const Vec3 from(static_cast<float>(i % 17) - 8, 1.5f + static_cast<float>(i % 5),
                        static_cast<float>(i % 13) - 6);
        const Vec3 dir(std::cos(a), b, std::sin(a));
        const float len = 1.0f + static_cast<float>(i % 12); // 1 to 12 m: each way of walking
        RaycastHit shortHit, longHit;
        const bool s = Physics::Raycast(from, dir, shortHit, len);
        const bool l = Physics::Raycast(from, dir, longHit, 100) && longHit.distance <= len;
        ASSERT_EQ(s, l) << "ray " << i << " of " << len << " m";
        if (!s) continue;
        ++hits;
        EXPECT_EQ(shortHit.collider, longHit.collider) << "ray " << i;
        EXPECT_NEAR(shortHit.distance, longHit.distance, 1e-5f) << "ray " << i;
        EXPECT_NEAR(glm::length(shortHit.normal - longHit.normal), 0, 1e-5f) << "ray " << i;
    }
    EXPECT_GT(hits, 100) << "the field is dense enough to test something";
}
