#pragma once
// Internals shared by the physics .cpp files only (it pulls in Bullet; never include it from a
// public header).
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/wheel_collider.hpp"

namespace rl {

inline btVector3 toBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 toRl(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat toRl(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

// math::Rotate, Normalized and ProjectOnPlane, the same arithmetic in the same order, inline for the
// step's inner loops (the out-of-line calls were a tenth of a wheel's work).
namespace phys {
inline Vec3 rotate(const Quat& q, const Vec3& v) {
    return q * v;
}
inline Vec3 normalized(const Vec3& v) {
    const float m = std::sqrt(glm::dot(v, v));
    if (m > 1e-5f) return v / m;
    return Vec3(0.0f);
}
inline Vec3 projectOnPlane(const Vec3& v, const Vec3& normal) {
    const float sq = glm::dot(normal, normal);
    if (sq < FLT_EPSILON) return v;
    return v - normal * (glm::dot(v, normal) / sq);
}
} // namespace phys

enum class ShapeType : std::uint8_t { Box, Sphere, Capsule, Mesh, Terrain };

// What a built shape was made from; a change rebuilds it.
struct ShapeKey {
    ShapeType type = ShapeType::Box;
    Vec3 a{0}; // box size, terrain size; sphere/capsule: (radius, height, direction)
    Vec3 scale{1};
    bool convex = false;        // mesh on a moving body: its convex hull
    std::uint64_t revision = 0; // refreshShape() bumps it (meshes and terrains)
    bool operator==(const ShapeKey&) const = default;
};

// Bullet collision objects carry one of these in their user pointer.
struct PhysHandle {
    Rigidbody::Impl* body = nullptr;    // a rigid body's compound
    Collider::Impl* collider = nullptr; // a static collider or a trigger's own object
};

// The placement of a collider's shape relative to a frame (its body's object, or the world).
struct LocalPose {
    Vec3 pos{0};
    Quat rot{1, 0, 0, 0};
    bool operator==(const LocalPose&) const = default;
};

// Static scenery's transform tells its collider of moves (see Transform::setWatcher); the other
// static colliders on the same transform follow in `nextWatching`.
struct Collider::Impl final : TransformWatcher {
    void transformMoved(Transform& t, bool turnedInPlace) override;
    Collider::Impl* nextWatching = nullptr;

    // What every step reads, together (most colliders are settled scenery and stop here).
    Collider* self = nullptr;
    Transform* tr = nullptr; // the collider's own transform, kept at hand
    bool live = false;       // enabled and active in hierarchy, kept by OnEnable / OnDisable
    bool active = false;     // placed in the Bullet world at the last sync
    bool objectInWorld = false;
    bool objectKinematic = false;
    bool objectTrigger = false;
    bool haveKey = false;
    bool queued = false; // in the world's list of colliders for the next sync to look at
    ShapeType type = ShapeType::Box;
    int objectGroup = 0;
    int childIndex = -1;              // in the owner's compound
    Rigidbody::Impl* owner = nullptr; // the rigid body it belongs to, if any
    std::uint64_t ownerEpoch = 0;
    std::uint64_t revision = 0;
    ShapeKey key; // what the built shape was made from
    // What the last sync saw of the transforms: the world version (static colliders), the newest
    // change on the chain up to the owning body and that body's scale (colliders on a body, whose
    // own motion is Bullet's business), and the centre.
    bool seen = false;
    std::uint64_t seenVersion = 0;
    std::uint64_t seenHierarchy = 0;
    std::uint64_t seenChain = 0;
    Vec3 seenOwnerScale{1};
    Vec3 seenCenter{0};

    PhysicsWorld* pw = nullptr;
    std::uint64_t id = 0;

    // The built shape, and a number no other build of any collider has (a rebuilt shape may take the
    // old one's address).
    std::unique_ptr<btCollisionShape> shape;
    std::uint64_t shapeBuild = 0;
    std::unique_ptr<btTriangleMesh> mesh;
    std::vector<float> heights; // terrain samples the heightfield shape reads
    Vec3 shapeOffset{0};        // from the collider's pivot to Bullet's shape origin (terrains)
    float volume = 0;

    // Where it lives.
    std::unique_ptr<btCollisionObject> object; // static colliders and triggers
    PhysHandle handle;
    LocalPose inBody; // relative to the owner's object frame

    [[nodiscard]] int layer() const { return tr ? tr->gameObject().layer : self->gameObject().layer; }
    [[nodiscard]] bool trigger() const { return self->isTrigger; }
};

struct Rigidbody::Impl {
    Rigidbody* self = nullptr;
    PhysicsWorld* pw = nullptr;
    std::uint64_t id = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    PhysHandle handle;
    bool inWorld = false;
    bool active = false;
    bool registered = false;

    // What Bullet holds now.
    bool appliedKinematic = false;
    bool hasShape = false;
    int appliedGroup = -1;
    std::vector<std::pair<Collider::Impl*, LocalPose>> children;
    std::vector<btCollisionShape*> childShapes;
    float appliedMass = -1;
    int appliedConstraints = -1;
    Vec3 appliedCom{0};
    bool massDirty = true;
    Vec3 inertiaPerKg{1.0f / 6, 1.0f / 6, 1.0f / 6}; // principal moments about the centre, body axes

    // Centre of mass: set by the game (self->centerOfMassField), else from the colliders.
    Vec3 autoCom{0};
    Vec3 lastComField{0};
    bool comSet = false;
    [[nodiscard]] Vec3 com() const { return comSet ? self->centerOfMassField : autoCom; }
    void noticeComField() {
        if (self->centerOfMassField != lastComField) {
            lastComField = self->centerOfMassField;
            comSet = true;
        }
    }
    // World inverse inertia, with frozen rotation axes locked.
    [[nodiscard]] glm::mat3 invInertiaWorld() const;

    // Queued until the next step.
    Vec3 dv{0}, dw{0};
    bool movePos = false, moveRot = false;
    Vec3 movePosTarget{0};
    Quat moveRotTarget{1, 0, 0, 0};

    // Pose written back to the transform after the last step, as the transform reads it; a
    // different value at the next step means the game moved the object (a teleport).
    Vec3 seenPos{0};
    Quat seenRot{1, 0, 0, 0};
    bool seen = false;
    Vec3 preStepVelocity{0};

    std::vector<WheelCollider::Impl*> wheels;
    // Gathered during a sync: this step's solid children and riding triggers.
    std::vector<Collider::Impl*> pending, pendingTriggers;

    [[nodiscard]] bool kinematic() const { return self->isKinematic; }
    [[nodiscard]] bool dynamic() const { return !self->isKinematic; }
    // The object's world pose from the Bullet body (the body sits at the centre of mass).
    void objectPose(Vec3& pos, Quat& rot) const;
    btTransform bodyTransformFor(const Vec3& objPos, const Quat& objRot) const;
};

// What a wheel's ray met near it at earlier steps, kept so that its next rays need not walk the
// trees again. Each part holds candidates in the order the tree's walk takes them, gathered for a box
// larger than the ray's; a ray whose box lies within it tests those that overlap its own box, by the
// tree's own boxes, and so meets the same candidates in the same order as the walk would.
struct WheelRayCache {
    // The static scenery (the broad phase's fixed set), while that set is unchanged.
    std::uint64_t sceneryRevision = ~0ull;
    btDbvtVolume sceneryBox;
    std::vector<const btDbvtNode*> scenery;
    // The triangles of the meshes under the wheel.
    struct Entry {
        const Collider::Impl* collider = nullptr;
        std::uint64_t shapeBuild = 0;
        unsigned short boxMin[3] = {}, boxMax[3] = {}; // the box the triangles were gathered for
        std::uint32_t first = 0, count = 0;            // in `triangles`
    };
    struct Triangle {
        btVector3 v[3];
        unsigned short boxMin[3], boxMax[3];
        int part, index;
    };
    std::array<Entry, 2> entries; // a wheel over the seam of two meshes keeps both
    std::vector<Triangle> triangles;
    std::uint32_t nextVictim = 0;
};

// Bullet's broad phase, counting the changes to its fixed set (the leaves that stayed put for a
// while: static scenery), so that what was found in it can be kept until it changes.
struct Broadphase final : btDbvtBroadphase {
    std::uint64_t fixedRevision = 0;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
        if (static_cast<btDbvtProxy*>(proxy)->stage == STAGECOUNT) ++fixedRevision;
        btDbvtBroadphase::destroyProxy(proxy, dispatcher);
    }
    void setAabb(btBroadphaseProxy* proxy, const btVector3& lo, const btVector3& hi,
                 btDispatcher* dispatcher) override {
        if (static_cast<btDbvtProxy*>(proxy)->stage == STAGECOUNT) ++fixedRevision; // leaves the set
        btDbvtBroadphase::setAabb(proxy, lo, hi, dispatcher);
    }
    void calculateOverlappingPairs(btDispatcher* dispatcher) override {
        // The pass moves the leaves of the next stage into the fixed set, and re-balances that set
        // while it has leaves left to look at.
        if (m_stageRoots[(m_stageCurrent + 1) % STAGECOUNT] || m_fixedleft) ++fixedRevision;
        btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    }
    void resetPool(btDispatcher* dispatcher) override {
        ++fixedRevision;
        btDbvtBroadphase::resetPool(dispatcher);
    }
};

struct WheelCollider::Impl {
    WheelCollider* self = nullptr;
    PhysicsWorld* pw = nullptr;
    std::uint64_t id = 0;
    Rigidbody::Impl* owner = nullptr;
    bool active = false;
    // The owner holds while no body came, went or changed activity and no object changed parent.
    bool ownerKnown = false;
    std::uint64_t ownerEpoch = 0;
    std::uint64_t ownerHierarchy = 0;

    // Last step's results.
    bool grounded = false;
    WheelHit hit;
    float omega = 0;       // rad/s about the wheel's axle, positive rolling forward
    float spin = 0;        // accumulated angle, degrees, for the visual pose
    float extension = 0;   // current suspension extension, 0..suspensionDistance
    float compression = 0; // suspensionDistance - extension
    float sprungMass = 0;
    float lastCompression = -1;
    WheelRayCache rayCache;
    // math::Euler(0, steerAngle, 0) for the steer angle whose bits are in `steerBits` (it changes
    // only when the rider steers; the sines and cosines were a tenth of a wheel's work).
    std::uint32_t steerBits = 0;
    bool steerKnown = false;
    Quat steerRotation{1, 0, 0, 0};
    [[nodiscard]] const Quat& steered(float steerAngle) {
        std::uint32_t bits;
        std::memcpy(&bits, &steerAngle, sizeof bits);
        if (!steerKnown || bits != steerBits) {
            steerRotation = math::Euler(0, steerAngle, 0);
            steerBits = bits;
            steerKnown = true;
        }
        return steerRotation;
    }
};

struct PhysicsWorld::State {
    // A collider for the next sync to look at.
    void queue(Collider::Impl& ci);
    // Static scenery's transforms tell their colliders of moves; colliders on bodies are looked at
    // every step.
    void watch(Collider::Impl& ci);
    void unwatch(Collider::Impl& ci);

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> filter;
    // Bullet's objects made anew, as a new world makes them.
    void buildBullet();
    // Whether everything Bullet held has left it since it was built: a world that loads the next
    // scene then starts it as a new world would, and a replay (always in a new world) runs the same.
    [[nodiscard]] bool bulletEmptiedSinceBuilt() const;

    std::uint64_t nextId = 1;
    std::vector<Collider::Impl*> colliders; // registration order
    // What a sync looks at, instead of every collider: colliders queued since the last one (added,
    // switched, reshaped, moved), the colliders on bodies, and the designer values of static scenery
    // (plain fields the game may write). Everything again when bodies or layers changed.
    std::vector<Collider::Impl*> queued;
    std::vector<Collider::Impl*> onBodies; // live colliders on an active body, registration order
    // Live colliders placed as static scenery, with the bytes of their designer values as the
    // last sync saw them, side by side so that comparing them touches only the components: the
    // centre and the shape's own values right after it (a box's size, a sphere's radius, a capsule's
    // radius, height and direction), one compare; meshes and terrains their centre, then in full.
    struct SceneryEntry {
        const Collider* c;
        const int* layer;
        int seenLayer;
        std::uint8_t valueBytes; // from the centre on: 24 box or capsule, 16 sphere, 12 the centre alone
        bool trigger;
        std::array<std::uint8_t, 24> seen;
    };
    std::vector<SceneryEntry> statics;
    std::vector<Collider::Impl*> work; // scratch of a sync
    bool listsStale = true;            // onBodies / statics need rebuilding
    std::uint64_t sweptEpoch = 0;      // bodyEpoch at the last sync of every collider
    // The active body on each transform that carries one (the first registered), for the bodyEpoch
    // it was built at.
    std::vector<std::pair<const Transform*, Rigidbody::Impl*>> bodyAt;
    std::uint64_t bodyAtEpoch = 0;
    [[nodiscard]] Rigidbody::Impl* activeBodyOn(const Transform* t);
    std::vector<Rigidbody::Impl*> bodies;
    std::vector<WheelCollider::Impl*> wheels;
    std::vector<std::pair<int, Rigidbody::Impl*>> writeBack; // scratch of the write-back pass
    std::vector<const btDbvtNode*> rayStack;                 // scratch of short rays
    bool layersChanged = false;
    bool anySleeping = false;    // this sync: is there a body that scenery changes must wake?
    std::uint64_t bodyEpoch = 1; // bumps when bodies come, go, or change activity
    std::uint64_t lastSyncFrame = ~0ull;
    std::uint64_t lastSyncStep = ~0ull;
    // Something that queries must see was added, switched or reshaped since the last sync.
    bool pending = false;

    // Events.
    struct PairKey {
        std::uint64_t a, b; // collider ids, a < b
        auto operator<=>(const PairKey&) const = default;
    };
    struct PairInfo {
        Ref<Collider> ca, cb;
        bool trigger = false;
        Vec3 impulse{0};                  // applied to a
        Vec3 relVel{0};                   // velocity of b relative to a
        std::vector<ContactPoint> points; // normals pointing from b to a
        bool sleeping = false;
    };
    // Touching pairs of this step and of the last, sorted by key. The entries and their point lists
    // are kept from step to step (only `touchingCount` / `previousCount` of them are live), so that a
    // step with contacts allocates nothing once the lists have grown.
    std::vector<std::pair<PairKey, PairInfo>> touching, previous;
    std::size_t touchingCount = 0, previousCount = 0;
    // One contact point of the step's manifolds, as read: its pair and where it came from. Sorted
    // stably by pair, so that a pair's points keep Bullet's order.
    struct PointRead {
        PairKey key;
        Collider::Impl* c0;
        Collider::Impl* c1;
        const btPersistentManifold* manifold;
        int point;
        std::uint32_t seq; // the order read
        bool swap, trigger;
    };
    std::vector<PointRead> reads;
    enum class Phase : std::uint8_t { Enter, Stay, Exit };
    // An event names its pair's entry: in `touching` (Enter, Stay) or in `previous` (Exit), both
    // left alone until the next step's gathering.
    struct Event {
        Phase phase;
        const PairInfo* info;
    };
    std::vector<Event> triggerEvents, contactEvents;
    std::vector<Event> dispatching;        // scratch of dispatchEvents
    std::vector<Ref<Component>> receivers; // scratch of dispatchEvents
    Collision collision;                   // scratch of dispatchEvents

    Collider::Impl* findCollider(std::uint64_t id) const;
};

// Shared helpers.
ShapeKey currentShapeKey(const Collider::Impl& ci, bool onBody, const Vec3& scale);
void buildShape(Collider::Impl& ci, const ShapeKey& k);

namespace phys {
PhysHandle* handleOf(const btCollisionObject* o);
// Takes a body out of the Bullet world and empties its compound (its colliders are re-placed at
// the next sync).
void stripCompound(PhysicsWorld::State& s, Rigidbody::Impl& b);
// Wakes sleeping bodies near a static collider that leaves or moves, so nothing is left resting
// on air.
void wakeAround(PhysicsWorld::State& s, const btCollisionObject& o);
// Bullet multiplies the two sides' friction; this gives the usual 0.6 between default materials.
inline constexpr float kFriction = 0.7745967f;
float frictionCurve(const WheelFrictionCurve& c, float slip);
void stepWheels(PhysicsWorld& pw, Rigidbody::Impl& body, float dt);
void afterStepWheel(WheelCollider::Impl& w, float dt);
} // namespace phys

} // namespace rl
