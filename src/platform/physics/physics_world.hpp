#pragma once
// The per-World physics service: one Bullet world stepped once per fixed step, the layer matrix,
// and the trigger and contact events gathered during a step and dispatched after it.
//
// Components find it through world.service<PhysicsWorld>(); it registers itself as the world's
// fixed-step system when created. Bullet types stay in the .cpp files (see physics_internal.hpp).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigidbody.hpp"

namespace rl {

class Collider;
class Rigidbody;
class WheelCollider;
struct WheelRayCache;

class PhysicsWorld : public IFixedStepSystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // IFixedStepSystem: bring Bullet up to date with the components, wheels and forces, one
    // Bullet step, write poses back, gather events. dispatchEvents() then calls the components.
    void step(float dt) override;
    void dispatchEvents() override;

    // Layers: layer a and b collide unless told otherwise.
    void ignoreLayerCollision(int a, int b, bool ignore);
    [[nodiscard]] bool layersCollide(int a, int b) const;
    [[nodiscard]] Vec3 gravity() const { return gravity_; }
    void setGravity(const Vec3& g) { gravity_ = g; }

    // Queries (see Physics:: in physics.hpp).
    bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                 bool hitTriggers, const Rigidbody* ignoreBody = nullptr);
    std::vector<Collider*> overlapSphere(const Vec3& center, float radius, int layerMask);
    // The same ray against the scene as Bullet holds it now (inside a step). A wheel passes its cache
    // of the scenery and mesh triangles around it (see WheelRayCache).
    bool raycastNoSync(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                       int layerMask, const Rigidbody::Impl* ignoreBody, bool hitTriggers = false,
                       WheelRayCache* rayCache = nullptr);
    // The layers that `layer` collides with, as a mask.
    [[nodiscard]] int collisionMaskOf(int layer) const;

    // Brings shapes, membership and poses up to date without stepping (queries call it).
    void syncScene();
    // syncScene() unless nothing could have changed since the last one (same frame, same step).
    void syncIfStale();
    // A collider or body came, went, was switched on or off or reshaped: the next query syncs
    // even within the same frame.
    void markPending();
    // A collider came, was switched on or off or reshaped: the next sync looks at it.
    void noteChanged(Collider& c);

    [[nodiscard]] World& world() const { return world_; }
    [[nodiscard]] std::uint64_t stepCount() const { return steps_; }
    [[nodiscard]] std::size_t pendingEventCount() const;
    // A dynamic body in the world that is awake (something is moving, or may be about to).
    [[nodiscard]] bool anyBodyAwake() const;
    // Wheels keep the scenery and the mesh triangles around them between steps (WheelRayCache); off,
    // each of their rays walks the trees. The results are the same either way (tests compare the two).
    static inline bool wheelRayCache = true;
    // For the benchmark: Bullet's own step of the current world, without our work around it.
    void bareBulletStep(float dt);
    // A hash of every body's pose and velocities (determinism checks).
    [[nodiscard]] std::uint64_t stateHash() const;

    struct State;
    [[nodiscard]] State& state() { return *state_; }

    // Registration (components call these from their lifecycle callbacks).
    void add(Collider& c);
    void remove(Collider& c);
    void add(Rigidbody& b);
    void remove(Rigidbody& b);
    void add(WheelCollider& w);
    void remove(WheelCollider& w);

private:
    void syncColliders();
    void rebuildColliderLists();
    void syncCollider(Collider::Impl* ci);
    bool settledAndStill(const State& s, const Collider::Impl& ci) const;
    bool settledOnBody(const State& s, const Collider::Impl& ci) const;
    void syncBody(Rigidbody::Impl* b);
    void gatherEvents();
    World& world_;
    std::unique_ptr<State> state_;
    Vec3 gravity_{0, -9.81f, 0};
    std::uint32_t layerMasks_[32];
    std::uint64_t steps_ = 0;
};

} // namespace rl
