// Ray casts and sphere overlaps, and the static Physics facade over the current world.
#include <algorithm>
#include <cmath>

#include "platform/core/game_object.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/physics_internal.hpp"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace rl {

namespace {

PhysHandle* handleOf(const btCollisionObject* o) { return o ? static_cast<PhysHandle*>(o->getUserPointer()) : nullptr; }

// The collider a hit on `o` belongs to; `child` is the compound child index, when known.
Collider::Impl* colliderOf(const btCollisionObject* o, int child) {
    const PhysHandle* h = handleOf(o);
    if (!h) return nullptr;
    if (h->collider) return h->collider;
    if (!h->body) return nullptr;
    const auto& ch = h->body->children;
    if (ch.size() == 1) return ch[0].first;
    if (child >= 0 && static_cast<std::size_t>(child) < ch.size()) return ch[static_cast<std::size_t>(child)].first;
    return nullptr;
}

bool inMask(const Collider::Impl& c, int mask) {
    if (!c.active) return false;
    const int l = c.layer();
    return l >= 0 && l < 32 && (mask & (1 << l));
}

// Whether any part of the object could pass the mask and trigger filters.
bool objectMayPass(const btCollisionObject* o, int mask, bool hitTriggers, const Rigidbody::Impl* ignore) {
    const PhysHandle* h = handleOf(o);
    if (!h) return false;
    if (ignore && (h->body == ignore || (h->collider && h->collider->owner == ignore))) return false;
    if (h->collider && h->collider->trigger() && !hitTriggers) return false;
    return (o->getBroadphaseHandle()->m_collisionFilterGroup & mask) != 0;
}

struct RayCallback : btCollisionWorld::RayResultCallback {
    int mask;
    bool hitTriggers;
    const Rigidbody::Impl* ignore;
    Collider::Impl* hit = nullptr;
    btVector3 normal;

    RayCallback(int m, bool t, const Rigidbody::Impl* ig) : mask(m), hitTriggers(t), ignore(ig) {
        m_collisionFilterGroup = -1;
        m_collisionFilterMask = -1;
        // A ray that starts behind a mesh face passes through it.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return objectMayPass(static_cast<btCollisionObject*>(proxy->m_clientObject), mask, hitTriggers, ignore);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider::Impl* c = colliderOf(r.m_collisionObject, child);
        if (!c || !inMask(*c, mask) || (c->trigger() && !hitTriggers)) return m_closestHitFraction;
        // Starting inside a collider does not report it.
        if (r.m_hitFraction <= 0 || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hit = c;
        return r.m_hitFraction;
    }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe;
    int mask;
    std::vector<Collider::Impl*> found;
    OverlapCallback(const btCollisionObject* p, int m) : probe(p), mask(m) {
        m_collisionFilterGroup = -1;
        m_collisionFilterMask = -1;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return objectMayPass(static_cast<btCollisionObject*>(proxy->m_clientObject), mask, true, nullptr);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        if (cp.getDistance() > 0) return 0;
        const bool first = w0->getCollisionObject() == probe;
        const btCollisionObjectWrapper* other = first ? w1 : w0;
        auto* c = static_cast<Collider::Impl*>(other->getCollisionShape()->getUserPointer());
        if (!c) c = colliderOf(other->getCollisionObject(), first ? i1 : i0);
        if (c && c->active && inMask(*c, mask) && std::find(found.begin(), found.end(), c) == found.end())
            found.push_back(c);
        return 0;
    }
};

}  // namespace

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           int layerMask, bool hitTriggers, const Rigidbody* ignoreBody) {
    syncIfStale();
    return raycastNoSync(origin, direction, hit, maxDistance, layerMask, ignoreBody ? ignoreBody->impl() : nullptr,
                         hitTriggers);
}

bool PhysicsWorld::raycastNoSync(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                                 int layerMask, const Rigidbody::Impl* ignoreBody, bool hitTriggers) {
    const float len = glm::length(direction);
    if (!(len > 0) || !(maxDistance > 0)) return false;
    // Bullet's ray needs finite ends; 100 km is past anything a level holds.
    const float dist = std::min(maxDistance, 1e5f);
    const Vec3 dir = direction / len;
    const btVector3 from = toBt(origin), to = toBt(origin + dir * dist);
    RayCallback cb(layerMask, hitTriggers, ignoreBody);
    state_->world->rayTest(from, to, cb);
    if (!cb.hit) return false;
    Collider& c = *cb.hit->self;
    hit.distance = cb.m_closestHitFraction * dist;
    hit.point = origin + dir * hit.distance;
    hit.normal = math::Normalized(toRl(cb.normal));
    hit.collider = &c;
    hit.rigidbody = cb.hit->owner ? cb.hit->owner->self : nullptr;
    hit.transform = &c.transform();
    hit.root = c.transform().root();
    return true;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius, int layerMask) {
    std::vector<Collider*> out;
    if (!(radius >= 0)) return out;
    syncIfStale();
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    OverlapCallback cb(&probe, layerMask);
    state_->world->contactTest(&probe, cb);
    std::sort(cb.found.begin(), cb.found.end(), [](auto* a, auto* b) { return a->id < b->id; });
    for (Collider::Impl* c : cb.found) out.push_back(c->self);
    return out;
}

// Queries inside a frame see what the last sync saw; the first query after a step or a frame
// change syncs again, so objects placed since (a scene just loaded, a teleport) are found.
void PhysicsWorld::syncIfStale() {
    State& s = *state_;
    const TimeState& t = world_.time();
    if (s.lastSyncFrame == t.frameCount && s.lastSyncStep == steps_) return;
    s.lastSyncFrame = t.frameCount;
    s.lastSyncStep = steps_;
    syncScene();
}

namespace {
PhysicsWorld* current() {
    World* w = World::current();
    return w ? &w->service<PhysicsWorld>() : nullptr;
}
}  // namespace

namespace Physics {

bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
             bool hitTriggers) {
    PhysicsWorld* pw = current();
    return pw && pw->raycast(origin, direction, hit, maxDistance, layerMask, hitTriggers);
}

bool Linecast(const Vec3& from, const Vec3& to, RaycastHit& hit, int layerMask) {
    const Vec3 d = to - from;
    return Raycast(from, d, hit, glm::length(d), layerMask, true);
}

std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int layerMask) {
    PhysicsWorld* pw = current();
    return pw ? pw->overlapSphere(center, radius, layerMask) : std::vector<Collider*>{};
}

void IgnoreLayerCollision(int a, int b, bool ignore) {
    if (PhysicsWorld* pw = current()) pw->ignoreLayerCollision(a, b, ignore);
}

bool GetIgnoreLayerCollision(int a, int b) {
    PhysicsWorld* pw = current();
    return pw && !pw->layersCollide(a, b);
}

Vec3 gravity() {
    PhysicsWorld* pw = current();
    return pw ? pw->gravity() : Vec3(0, -9.81f, 0);
}

void setGravity(const Vec3& g) {
    if (PhysicsWorld* pw = current()) pw->setGravity(g);
}

}  // namespace Physics

}  // namespace rl
