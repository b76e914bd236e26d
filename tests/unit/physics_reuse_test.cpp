// A physics world that loads one scene after another: once everything of the old scene has left,
// the next scene must ride exactly as it would in a new world, because its recorded run is replayed
// in one.
#include "physics_fixture.hpp"

#include <cstdint>
#include <string>

namespace rl::test {
namespace {

class PhysicsReuse : public PhysicsTest {
protected:
    // A heap of boxes falling onto each other and the ground: many touching pairs, whose solving
    // order shows in the last bits of every pose.
    static void heap(World& world, float x) {
        GameObject& g = world.CreateGameObject("Ground");
        g.transform().setPosition(Vec3(x, -0.5f, 0));
        g.AddComponent<BoxCollider>().size = Vec3(40, 1, 40);
        for (int i = 0; i < 12; ++i) {
            GameObject& b = world.CreateGameObject("Box" + std::to_string(i));
            b.transform().setPosition(Vec3(x + 0.3f * static_cast<float>(i % 3),
                                           0.6f + 0.9f * static_cast<float>(i),
                                           0.2f * static_cast<float>(i % 4)));
            b.AddComponent<BoxCollider>().size = Vec3(1, 0.8f, 1.2f);
            b.AddComponent<Rigidbody>().mass = 1.0f + 0.1f * static_cast<float>(i);
        }
    }
    static std::uint64_t ride(World& world, PhysicsWorld& physics, float x, int frames) {
        heap(world, x);
        for (int i = 0; i < frames; ++i)
            world.runFrame(0.02);
        return physics.stateHash();
    }
};

TEST_F(PhysicsReuse, ASceneAfterOthersRidesAsInANewWorld) {
    std::uint64_t fresh = 0;
    {
        World other;
        other.makeCurrent();
        fresh = ride(other, other.service<PhysicsWorld>(), 30, 150);
    }
    w.makeCurrent();
    // Earlier scenes of different sizes and places, each left before the next loads.
    for (int scene = 0; scene < 3; ++scene) {
        heap(w, -30.0f * static_cast<float>(scene));
        for (int i = 0; i < 40 + 25 * scene; ++i)
            w.runFrame(0.02);
        w.unloadScene();
    }
    EXPECT_EQ(ride(w, *pw, 30, 150), fresh);
}

} // namespace
} // namespace rl::test
