// The physics step, as a table of contents:
//   syncScene()      colliders and bodies -> Bullet (membership, shapes, compounds, mass, teleports)
//   integrate()      gravity, queued forces, drag, angular clamp, constraints, kinematic targets
//   wheels           suspension and tyre impulses of every wheel collider
//   Bullet step      exactly one internal step of fixedDt: contacts, integration
//   write back       body poses -> transforms
//   gather events    touching collider pairs -> enter / stay / exit lists
// dispatchEvents() then calls the components, triggers first, then contacts.
#include "platform/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <glm/mat3x3.hpp>

#include "platform/core/log.hpp"
#include "platform/physics/physics_internal.hpp"

namespace rl {

ShapeKey currentShapeKey(const Collider::Impl& ci, bool onBody, const Vec3& scale);
void buildShape(Collider::Impl& ci, const ShapeKey& k);

namespace {

// Contacts count as touching up to this separation, so resting bodies do not flicker between
// touching and not from one step to the next.
constexpr float kContactSlop = 0.01f;

PhysHandle* handleOf(const btCollisionObject* o) { return o ? static_cast<PhysHandle*>(o->getUserPointer()) : nullptr; }

Rigidbody::Impl* ownerOf(const PhysHandle* h) {
    if (!h) return nullptr;
    return h->body ? h->body : (h->collider ? h->collider->owner : nullptr);
}

bool isTriggerHandle(const PhysHandle* h) { return h && h->collider && h->collider->trigger(); }

// Broad-phase filter: pair rules, own-body exclusion and the layer matrix in one place.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const PhysHandle* h0 = handleOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const PhysHandle* h1 = handleOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!h0 || !h1) return true;
        Rigidbody::Impl* b0 = ownerOf(h0);
        Rigidbody::Impl* b1 = ownerOf(h1);
        if (!b0 && !b1) return false;  // static against static never meets
        if (b0 == b1) return false;    // parts of one body
        const bool trigger = isTriggerHandle(h0) || isTriggerHandle(h1);
        const bool dynamic = (b0 && b0->dynamic()) || (b1 && b1->dynamic());
        return trigger || dynamic;
    }
};

// Children of a compound collide per collider layer.
bool childPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
    auto* ca = static_cast<const Collider::Impl*>(a->getUserPointer());
    auto* cb = static_cast<const Collider::Impl*>(b->getUserPointer());
    if (!ca || !cb || !ca->pw) return true;
    return ca->pw->layersCollide(ca->layer(), cb->layer());
}

// The collider's pose relative to `frame` (an ancestor or its own transform), in the ancestor's
// unscaled frame, from local values only: exact, whatever the world pose is.
LocalPose poseInFrame(const Collider::Impl& ci, const Transform& frame) {
    Vec3 p = ci.self->center;
    Quat r(1, 0, 0, 0);
    const Transform* t = &ci.self->transform();
    Vec3 offset = ci.shapeOffset;
    while (t && t != &frame) {
        p = math::Rotate(t->localRotation, p * t->localScale) + t->localPosition;
        offset = math::Rotate(t->localRotation, offset);
        r = t->localRotation * r;
        t = t->parent();
    }
    LocalPose out;
    out.pos = p * frame.lossyScale() + offset;
    out.rot = r;
    return out;
}

// The collider's world pose; a non-finite transform (a game bug) parks it at the origin rather
// than poisoning the broad phase.
btTransform worldPoseOf(const Collider::Impl& ci) {
    const Transform& t = ci.self->transform();
    const Quat rot = t.rotation();
    const Vec3 pos = t.TransformPoint(ci.self->center) + math::Rotate(rot, ci.shapeOffset);
    if (!std::isfinite(pos.x + pos.y + pos.z + rot.x + rot.y + rot.z + rot.w)) return btTransform::getIdentity();
    return btTransform(toBt(rot), toBt(pos));
}

void hashBytes(std::uint64_t& h, const void* p, std::size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= b[i];
        h *= 1099511628211ull;
    }
}

// Wakes sleeping bodies near a static collider that leaves or moves, so nothing is left resting
// on air.
void wakeAround(PhysicsWorld::State& s, const btCollisionObject& o) {
    if (!s.anySleeping) return;
    const btBroadphaseProxy* h = o.getBroadphaseHandle();
    if (!h) return;
    const btVector3 pad(0.1f, 0.1f, 0.1f);
    const btVector3 lo = h->m_aabbMin - pad, hi = h->m_aabbMax + pad;
    for (Rigidbody::Impl* b : s.bodies) {
        if (!b->inWorld || b->body->isActive() || b->self->isKinematic) continue;
        const btBroadphaseProxy* bh = b->body->getBroadphaseHandle();
        if (bh && TestAabbAgainstAabb2(lo, hi, bh->m_aabbMin, bh->m_aabbMax)) b->body->activate(true);
    }
}

// Principal moments per kilogram of one shape about its own centre, in its own axes.
Vec3 shapeInertiaPerKg(const Collider::Impl& ci) {
    btVector3 lo, hi;
    ci.shape->getAabb(btTransform::getIdentity(), lo, hi);
    const Vec3 e = toRl(hi - lo);
    switch (ci.type) {
    case ShapeType::Sphere: {
        const float r = static_cast<btSphereShape*>(ci.shape.get())->getRadius();
        return Vec3(0.4f * r * r);
    }
    default:
        return Vec3(e.y * e.y + e.z * e.z, e.x * e.x + e.z * e.z, e.x * e.x + e.y * e.y) / 12.0f;
    }
}

}  // namespace

bool ChainStamp::matches(const Transform& t) const {
    std::size_t i = 0;
    for (const Transform* x = &t; x; x = x->parent(), ++i) {
        if (i >= count) return false;
        const Link& l = i < kInline ? near[i] : far[i - kInline];
        if (l.t != x || l.p != x->localPosition || l.r != x->localRotation || l.s != x->localScale) return false;
    }
    return i == count;
}

void ChainStamp::take(const Transform& t) {
    far.clear();
    count = 0;
    for (const Transform* x = &t; x; x = x->parent(), ++count) {
        const Link l{x, x->localPosition, x->localRotation, x->localScale};
        if (count < kInline) near[count] = l;
        else far.push_back(l);
    }
}

Collider::Impl* PhysicsWorld::State::findCollider(std::uint64_t id) const {
    // Colliders are registered in increasing id order.
    auto it = std::lower_bound(colliders.begin(), colliders.end(), id,
                               [](const Collider::Impl* c, std::uint64_t v) { return c->id < v; });
    return (it != colliders.end() && (*it)->id == id) ? *it : nullptr;
}

// ---------------------------------------------------------------- construction

PhysicsWorld::PhysicsWorld(World& world) : world_(world), state_(std::make_unique<State>()) {
    for (auto& m : layerMasks_) m = ~0u;
    State& s = *state_;
    s.config = std::make_unique<btDefaultCollisionConfiguration>();
    s.dispatcher = std::make_unique<btCollisionDispatcher>(s.config.get());
    s.broadphase = std::make_unique<btDbvtBroadphase>();
    s.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    s.world = std::make_unique<btDiscreteDynamicsWorld>(s.dispatcher.get(), s.broadphase.get(), s.solver.get(),
                                                        s.config.get());
    // Gravity and drag are ours (see integrate()); Bullet integrates and solves contacts.
    s.world->setGravity(btVector3(0, 0, 0));
    s.world->setForceUpdateAllAabbs(false);
    s.filter = std::make_unique<PairFilter>();
    s.world->getPairCache()->setOverlapFilterCallback(s.filter.get());
    gCompoundChildShapePairCallback = childPairAllowed;
    gCompoundCompoundChildShapePairCallback = childPairAllowed;
    world_.setPhysics(this);
}

PhysicsWorld::~PhysicsWorld() {
    if (world_.physics() == this) world_.setPhysics(nullptr);
    State& s = *state_;
    for (Collider::Impl* c : s.colliders) {
        if (c->objectInWorld) s.world->removeCollisionObject(c->object.get());
        c->objectInWorld = false;
        c->owner = nullptr;
        c->pw = nullptr;
    }
    for (Rigidbody::Impl* b : s.bodies) {
        if (b->inWorld) s.world->removeRigidBody(b->body.get());
        b->inWorld = false;
        b->pw = nullptr;
    }
    for (WheelCollider::Impl* w : s.wheels) {
        w->owner = nullptr;
        w->pw = nullptr;
    }
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::add(Collider& c) {
    Collider::Impl& ci = *c.impl();
    if (ci.pw) return;
    ci.pw = this;
    ci.id = state_->nextId++;
    state_->colliders.push_back(&ci);
}

namespace {
void stripCompound(PhysicsWorld::State& s, Rigidbody::Impl& b) {
    if (b.inWorld) {
        s.world->removeRigidBody(b.body.get());
        b.inWorld = false;
    }
    if (b.compound)
        while (b.compound->getNumChildShapes() > 0) b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
    b.body->setCollisionShape(&b.empty);
    b.hasShape = false;
    for (auto& [ci, pose] : b.children) ci->childIndex = -1;
    b.children.clear();
    b.childShapes.clear();
}
}  // namespace

void PhysicsWorld::remove(Collider& c) {
    State& s = *state_;
    Collider::Impl& ci = *c.impl();
    if (ci.pw != this) return;
    if (ci.objectInWorld) {
        if (!ci.owner) {
            s.anySleeping = true;  // outside a sync: look at every body
            wakeAround(s, *ci.object);
        }
        s.world->removeCollisionObject(ci.object.get());
    }
    ci.objectInWorld = false;
    if (ci.owner && ci.childIndex >= 0) stripCompound(s, *ci.owner);
    ci.owner = nullptr;
    ci.active = false;
    ci.pw = nullptr;
    s.colliders.erase(std::remove(s.colliders.begin(), s.colliders.end(), &ci), s.colliders.end());
    ++s.bodyEpoch;
}

void PhysicsWorld::add(Rigidbody& b) {
    Rigidbody::Impl& bi = *b.impl();
    if (bi.pw) return;
    bi.pw = this;
    bi.id = state_->nextId++;
    state_->bodies.push_back(&bi);
    ++state_->bodyEpoch;
}

void PhysicsWorld::remove(Rigidbody& b) {
    State& s = *state_;
    Rigidbody::Impl& bi = *b.impl();
    if (bi.pw != this) return;
    stripCompound(s, bi);
    for (Collider::Impl* c : s.colliders)
        if (c->owner == &bi) {
            if (c->objectInWorld) s.world->removeCollisionObject(c->object.get());
            c->objectInWorld = false;
            c->owner = nullptr;
        }
    for (WheelCollider::Impl* w : s.wheels)
        if (w->owner == &bi) w->owner = nullptr;
    bi.wheels.clear();
    bi.pw = nullptr;
    s.bodies.erase(std::remove(s.bodies.begin(), s.bodies.end(), &bi), s.bodies.end());
    ++s.bodyEpoch;
}

void PhysicsWorld::add(WheelCollider& w) {
    WheelCollider::Impl& wi = *w.impl();
    if (wi.pw) return;
    wi.pw = this;
    wi.id = state_->nextId++;
    state_->wheels.push_back(&wi);
}

void PhysicsWorld::remove(WheelCollider& w) {
    State& s = *state_;
    WheelCollider::Impl& wi = *w.impl();
    if (wi.pw != this) return;
    if (wi.owner) wi.owner->wheels.erase(std::remove(wi.owner->wheels.begin(), wi.owner->wheels.end(), &wi),
                                         wi.owner->wheels.end());
    wi.owner = nullptr;
    wi.pw = nullptr;
    s.wheels.erase(std::remove(s.wheels.begin(), s.wheels.end(), &wi), s.wheels.end());
}

// ---------------------------------------------------------------- layers

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    const std::uint32_t bitA = 1u << a, bitB = 1u << b;
    if (ignore) {
        layerMasks_[a] &= ~bitB;
        layerMasks_[b] &= ~bitA;
    } else {
        layerMasks_[a] |= bitB;
        layerMasks_[b] |= bitA;
    }
    state_->layersChanged = true;
}

int PhysicsWorld::collisionMaskOf(int layer) const {
    return static_cast<int>(layerMasks_[std::clamp(layer, 0, 31)]);
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    return (layerMasks_[a] >> b) & 1u;
}

// ---------------------------------------------------------------- sync

namespace {

Rigidbody::Impl* findOwner(const PhysicsWorld::State& s, const Collider::Impl& ci) {
    for (const Transform* t = &ci.self->transform(); t; t = t->parent())
        for (Rigidbody::Impl* b : s.bodies)
            if (&b->self->transform() == t && b->active) return b;
    return nullptr;
}

void placeObject(PhysicsWorld::State& s, Collider::Impl& ci, int group, int mask) {
    const bool kinematic = ci.owner != nullptr;
    if (ci.objectInWorld && (ci.objectKinematic != kinematic || ci.objectGroup != group ||
                             ci.objectTrigger != ci.trigger() ||
                             ci.object->getCollisionShape() != ci.shape.get() ||
                             ci.object->getBroadphaseHandle()->m_collisionFilterMask != mask)) {
        s.world->removeCollisionObject(ci.object.get());
        ci.objectInWorld = false;
    }
    if (!ci.object) {
        ci.object = std::make_unique<btCollisionObject>();
        ci.handle.collider = &ci;
        ci.object->setUserPointer(&ci.handle);
        ci.object->setFriction(phys::kFriction);
    }
    if (ci.objectInWorld) return;
    ci.object->setCollisionShape(ci.shape.get());
    int flags = ci.object->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT |
                                                    btCollisionObject::CF_KINEMATIC_OBJECT |
                                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
    flags |= kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (ci.trigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    ci.object->setCollisionFlags(flags);
    if (!kinematic) ci.object->setWorldTransform(worldPoseOf(ci));
    // Triggers on moving bodies stay awake; static scenery sleeps so that sleeping bodies resting
    // on it cost nothing.
    ci.object->forceActivationState(kinematic ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    s.world->addCollisionObject(ci.object.get(), group, mask);
    ci.objectInWorld = true;
    ci.objectKinematic = kinematic;
    ci.objectGroup = group;
    ci.objectTrigger = ci.trigger();
}

}  // namespace

void PhysicsWorld::syncScene() {
    State& s = *state_;
    btDiscreteDynamicsWorld& bw = *s.world;

    // Bodies: which are live this step.
    s.anySleeping = false;
    for (Rigidbody::Impl* b : s.bodies) {
        if (b->inWorld && !b->body->isActive() && !b->self->isKinematic) s.anySleeping = true;
        const bool act = b->self->gameObject().activeInHierarchy();
        if (act != b->active) ++s.bodyEpoch;
        b->active = act;
        if (!act && b->inWorld) stripCompound(s, *b);
        b->pending.clear();
        b->pendingTriggers.clear();
    }

    // Colliders: activity, owner, shape; static ones are placed at once.
    for (Collider::Impl* ci : s.colliders) {
        const bool act = ci->live;
        const Transform& tr = *ci->tr;
        const bool moved = !ci->stamp.matches(tr);
        if (moved) ci->stamp.take(tr);
        // Settled scenery: nothing to do unless it moved, changed or a body appeared.
        if (act && !moved && ci->active && !ci->owner && ci->objectInWorld && ci->ownerEpoch == s.bodyEpoch &&
            !s.layersChanged && ci->objectGroup == (1 << std::clamp(ci->layer(), 0, 31)) &&
            ci->objectTrigger == ci->trigger() && currentShapeKey(*ci, false, ci->key.scale) == ci->key)
            continue;
        const Vec3 scale = (moved || !ci->haveKey) ? tr.lossyScale() : ci->key.scale;
        Rigidbody::Impl* owner = nullptr;
        if (act) {
            if (moved || ci->ownerEpoch != s.bodyEpoch || !ci->active) owner = findOwner(s, *ci);
            else owner = ci->owner;
            ci->ownerEpoch = s.bodyEpoch;
        }
        bool rebuild = false;
        ShapeKey key;
        if (act) {
            key = currentShapeKey(*ci, owner && !ci->trigger(), scale);
            rebuild = !ci->haveKey || !(key == ci->key);
        }
        const bool wantsObject = act && (!owner || ci->trigger());
        // Leave the old place when anything about the placement changes.
        if (ci->owner != owner || rebuild || !act || (ci->childIndex >= 0 && wantsObject) ||
            (ci->objectInWorld && !wantsObject)) {
            if (ci->owner && ci->childIndex >= 0) stripCompound(s, *ci->owner);
            if (ci->objectInWorld && (!wantsObject || rebuild || ci->owner != owner)) {
                if (!ci->owner) wakeAround(s, *ci->object);
                bw.removeCollisionObject(ci->object.get());
                ci->objectInWorld = false;
            }
        }
        if (rebuild) buildShape(*ci, key);
        ci->active = act;
        ci->owner = owner;
        if (!act) continue;
        if (owner) {
            ci->inBody = poseInFrame(*ci, owner->self->transform());
            (ci->trigger() ? owner->pendingTriggers : owner->pending).push_back(ci);
        }
        if (wantsObject) {
            const int layerBit = 1 << std::clamp(ci->layer(), 0, 31);
            const int mask = static_cast<int>(layerMasks_[std::clamp(ci->layer(), 0, 31)]);
            placeObject(s, *ci, layerBit, mask);
            if (!owner && moved) {
                wakeAround(s, *ci->object);
                ci->object->setWorldTransform(worldPoseOf(*ci));
                bw.updateSingleAabb(ci->object.get());
                wakeAround(s, *ci->object);
            }
        }
    }

    // Bodies: compound, mass, flags, teleports.
    for (Rigidbody::Impl* b : s.bodies) {
        if (!b->active) continue;
        Rigidbody& rb = *b->self;
        btRigidBody& body = *b->body;
        b->noticeComField();

        bool structural = b->pending.size() != b->children.size();
        for (std::size_t i = 0; !structural && i < b->pending.size(); ++i)
            structural = b->children[i].first != b->pending[i] ||
                         b->childShapes[i] != b->pending[i]->shape.get();
        bool posesChanged = structural;
        for (std::size_t i = 0; !posesChanged && i < b->pending.size(); ++i)
            posesChanged = !(b->children[i].second == b->pending[i]->inBody);

        if (structural && b->inWorld) {
            bw.removeRigidBody(&body);
            b->inWorld = false;
        }
        if (posesChanged) {
            b->children.clear();
            b->childShapes.clear();
            for (Collider::Impl* ci : b->pending) {
                b->children.emplace_back(ci, ci->inBody);
                b->childShapes.push_back(ci->shape.get());
            }
            // Automatic centre of mass and inertia from the colliders, weighted by volume.
            float total = 0;
            for (auto& [ci, pose] : b->children) total += ci->volume;
            const std::size_t n = b->children.size();
            auto weight = [&](const Collider::Impl& ci) {
                return total > 0 ? ci.volume / total : 1.0f / static_cast<float>(n);
            };
            Vec3 c(0);
            for (auto& [ci, pose] : b->children) c += pose.pos * weight(*ci);
            b->autoCom = c;
            b->massDirty = true;
        }
        const Vec3 com = b->com();
        if (com != b->appliedCom) b->massDirty = true;

        if (b->massDirty) {
            // Inertia about the centre of mass (diagonal part, body axes).
            Vec3 inertia(1.0f / 6);
            if (!b->children.empty()) {
                float total = 0;
                for (auto& [ci, pose] : b->children) total += ci->volume;
                glm::mat3 sum(0.0f);
                for (auto& [ci, pose] : b->children) {
                    const float w = total > 0 ? ci->volume / total : 1.0f / static_cast<float>(b->children.size());
                    const Vec3 own = shapeInertiaPerKg(*ci);
                    const glm::mat3 r = glm::mat3_cast(pose.rot);
                    glm::mat3 d(0.0f);
                    d[0][0] = own.x;
                    d[1][1] = own.y;
                    d[2][2] = own.z;
                    const Vec3 off = pose.pos - com;
                    const glm::mat3 shift = glm::mat3(glm::dot(off, off)) - glm::outerProduct(off, off);
                    sum += (r * d * glm::transpose(r) + shift) * w;
                }
                inertia = Vec3(sum[0][0], sum[1][1], sum[2][2]);
            }
            b->inertiaPerKg = glm::max(inertia, Vec3(1e-6f));
            // Keep the object where it is while the body's frame moves with the centre of mass.
            if (b->seen && com != b->appliedCom) {
                Vec3 objPos;
                Quat objRot;
                b->objectPose(objPos, objRot);
                const btVector3 oldCom = body.getCenterOfMassPosition();
                b->appliedCom = com;
                const btTransform t = b->bodyTransformFor(objPos, objRot);
                const btVector3 shiftW = t.getOrigin() - oldCom;
                body.setLinearVelocity(body.getLinearVelocity() + body.getAngularVelocity().cross(shiftW));
                body.setWorldTransform(t);
                body.setInterpolationWorldTransform(t);
            }
            b->appliedCom = com;
            if (b->hasShape || !b->children.empty()) {
                if (!b->compound) b->compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b->children.size()));
                if (structural || !b->hasShape) {
                    while (b->compound->getNumChildShapes() > 0)
                        b->compound->removeChildShapeByIndex(b->compound->getNumChildShapes() - 1);
                    for (std::size_t i = 0; i < b->children.size(); ++i) {
                        auto& [ci, pose] = b->children[i];
                        b->compound->addChildShape(btTransform(toBt(pose.rot), toBt(pose.pos - com)), ci->shape.get());
                        ci->childIndex = static_cast<int>(i);
                    }
                } else {
                    for (std::size_t i = 0; i < b->children.size(); ++i) {
                        auto& [ci, pose] = b->children[i];
                        b->compound->updateChildTransform(static_cast<int>(i),
                                                          btTransform(toBt(pose.rot), toBt(pose.pos - com)),
                                                          i + 1 == b->children.size());
                    }
                }
                if (b->children.empty()) {
                    body.setCollisionShape(&b->empty);
                    b->hasShape = false;
                } else {
                    body.setCollisionShape(b->compound.get());
                    b->hasShape = true;
                }
            }
        }

        // Mass, kinematic flag, constraints.
        const bool kin = rb.isKinematic;
        if (b->massDirty || rb.mass != b->appliedMass || kin != b->appliedKinematic ||
            rb.constraints != b->appliedConstraints) {
            if (kin != b->appliedKinematic && b->inWorld) {
                bw.removeRigidBody(&body);
                b->inWorld = false;
            }
            const float m = std::max(rb.mass, 1e-7f);
            if (kin) {
                body.setMassProps(0, btVector3(0, 0, 0));
                body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                       btCollisionObject::CF_KINEMATIC_OBJECT);
                body.forceActivationState(DISABLE_DEACTIVATION);
                body.setLinearVelocity(btVector3(0, 0, 0));
                body.setAngularVelocity(btVector3(0, 0, 0));
            } else {
                body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
                body.setMassProps(m, toBt(b->inertiaPerKg * m));
                const int c = rb.constraints;
                btVector3 inv = body.getInvInertiaDiagLocal();
                if (c & FreezeRotationX) inv.setX(0);
                if (c & FreezeRotationY) inv.setY(0);
                if (c & FreezeRotationZ) inv.setZ(0);
                body.setInvInertiaDiagLocal(inv);
                body.setLinearFactor(btVector3((c & FreezePositionX) ? 0 : 1, (c & FreezePositionY) ? 0 : 1,
                                               (c & FreezePositionZ) ? 0 : 1));
                if (b->appliedKinematic || b->appliedMass < 0) {
                    body.forceActivationState(b->wheels.empty() ? ACTIVE_TAG : DISABLE_DEACTIVATION);
                    body.activate(true);
                }
            }
            body.updateInertiaTensor();
            b->appliedMass = rb.mass;
            b->appliedKinematic = kin;
            b->appliedConstraints = rb.constraints;
            b->massDirty = false;
        }
        if (!b->wheels.empty() && !kin && body.getActivationState() != DISABLE_DEACTIVATION)
            body.forceActivationState(DISABLE_DEACTIVATION);

        // Group and mask from the colliders' layers.
        int group = 0, mask = 0;
        for (auto& [ci, pose] : b->children) {
            const int l = std::clamp(ci->layer(), 0, 31);
            group |= 1 << l;
            mask |= static_cast<int>(layerMasks_[l]);
        }
        if (b->inWorld && (group != b->appliedGroup || mask != body.getBroadphaseHandle()->m_collisionFilterMask)) {
            bw.removeRigidBody(&body);
            b->inWorld = false;
        }

        // Teleports: the game moved the object since we last wrote it.
        const Vec3 pos = rb.transform().position();
        const Quat rot = rb.transform().rotation();
        const bool finitePose = std::isfinite(pos.x + pos.y + pos.z + rot.x + rot.y + rot.z + rot.w);
        if (finitePose && (!b->seen || pos != b->seenPos || rot != b->seenRot)) {
            const btTransform t = b->bodyTransformFor(pos, rot);
            body.setWorldTransform(t);
            body.setInterpolationWorldTransform(t);
            b->seenPos = pos;
            b->seenRot = rot;
            if (b->seen) body.activate(true);
            b->seen = true;
            if (b->inWorld) bw.updateSingleAabb(&body);
        }

        if (!b->inWorld) {
            bw.addRigidBody(&body, group, mask);
            body.setGravity(btVector3(0, 0, 0));
            b->inWorld = true;
            b->appliedGroup = group;
        }

        // Triggers riding on the body follow it.
        for (Collider::Impl* ci : b->pendingTriggers) {
            const btTransform t = body.getWorldTransform() *
                                  btTransform(toBt(ci->inBody.rot), toBt(ci->inBody.pos - b->appliedCom));
            ci->object->setWorldTransform(t);
            bw.updateSingleAabb(ci->object.get());
        }
    }

    // Wheels: the body they act on.
    for (WheelCollider::Impl* w : s.wheels) {
        Rigidbody::Impl* owner = nullptr;
        w->active = w->self->enabled() && w->self->gameObject().activeInHierarchy();
        if (w->active)
            for (const Transform* t = &w->self->transform(); t && !owner; t = t->parent())
                for (Rigidbody::Impl* b : s.bodies)
                    if (b->active && &b->self->transform() == t) owner = b;
        if (owner != w->owner) {
            if (w->owner) w->owner->wheels.erase(std::remove(w->owner->wheels.begin(), w->owner->wheels.end(), w),
                                                 w->owner->wheels.end());
            if (owner) owner->wheels.push_back(w);
            w->owner = owner;
        }
        if (!w->active) w->grounded = false;
    }
    if (s.layersChanged)
        for (Rigidbody::Impl* b : s.bodies)
            if (b->inWorld && !b->self->isKinematic) b->body->activate(true);
    s.layersChanged = false;
}

// ---------------------------------------------------------------- step

void PhysicsWorld::step(float dt) {
    if (dt <= 0) return;
    State& s = *state_;
    syncScene();
    s.lastSyncFrame = world_.time().frameCount;
    s.lastSyncStep = steps_;

    // Velocities: v += g dt + queued; drag as (1 - c dt); angular clamp; constraints.
    for (Rigidbody::Impl* b : s.bodies) {
        if (!b->active || !b->inWorld) continue;
        Rigidbody& rb = *b->self;
        btRigidBody& body = *b->body;
        if (rb.isKinematic) {
            // Kinematic targets: Bullet derives the body's velocity from the move, so it pushes.
            if (b->movePos || b->moveRot) {
                Vec3 pos = b->movePos ? b->movePosTarget : rb.transform().position();
                Quat rot = b->moveRot ? b->moveRotTarget : rb.transform().rotation();
                body.setWorldTransform(b->bodyTransformFor(pos, rot));
            }
            b->preStepVelocity = Vec3(0);
            b->dv = b->dw = Vec3(0);
            continue;
        }
        if (b->movePos || b->moveRot) {
            Vec3 pos = b->movePos ? b->movePosTarget : rb.transform().position();
            Quat rot = b->moveRot ? b->moveRotTarget : rb.transform().rotation();
            const btTransform t = b->bodyTransformFor(pos, rot);
            body.setWorldTransform(t);
            body.setInterpolationWorldTransform(t);
            body.activate(true);
        }
        if (b->dv != Vec3(0) || b->dw != Vec3(0)) body.activate(true);
        b->preStepVelocity = toRl(body.getLinearVelocity());
        if (!body.isActive()) {
            b->dv = b->dw = Vec3(0);
            continue;
        }
        Vec3 v = toRl(body.getLinearVelocity());
        Vec3 w = toRl(body.getAngularVelocity());
        if (rb.useGravity) v += gravity_ * dt;
        v += b->dv;
        w += b->dw;
        b->dv = b->dw = Vec3(0);
        v *= std::max(0.0f, 1.0f - rb.drag * dt);
        w *= std::max(0.0f, 1.0f - rb.angularDrag * dt);
        const float wl = glm::length(w);
        if (wl > rb.maxAngularVelocity && wl > 0) w *= rb.maxAngularVelocity / wl;
        const int c = rb.constraints;
        if (c & FreezePositionX) v.x = 0;
        if (c & FreezePositionY) v.y = 0;
        if (c & FreezePositionZ) v.z = 0;
        if (c & FreezeRotation) {
            const Quat q = toRl(body.getWorldTransform().getRotation());
            Vec3 lw = math::Rotate(math::Inverse(q), w);
            if (c & FreezeRotationX) lw.x = 0;
            if (c & FreezeRotationY) lw.y = 0;
            if (c & FreezeRotationZ) lw.z = 0;
            w = math::Rotate(q, lw);
        }
        body.setLinearVelocity(toBt(v));
        body.setAngularVelocity(toBt(w));
    }

    // Triggers riding on bodies that were just moved go with them.
    for (Rigidbody::Impl* b : s.bodies) {
        if (!b->active || !b->inWorld || !(b->movePos || b->moveRot)) continue;
        for (Collider::Impl* ci : b->pendingTriggers) {
            ci->object->setWorldTransform(b->body->getWorldTransform() *
                                          btTransform(toBt(ci->inBody.rot), toBt(ci->inBody.pos - b->appliedCom)));
            s.world->updateSingleAabb(ci->object.get());
        }
    }

    // Wheels act on their bodies before the solver sees the contacts.
    for (Rigidbody::Impl* b : s.bodies)
        if (b->active && b->inWorld && !b->wheels.empty()) phys::stepWheels(*this, *b, dt);

    // A NaN or infinity from game code (a force, a torque, a velocity) must not reach Bullet's
    // broad phase: such a body stops where it is.
    for (Rigidbody::Impl* b : s.bodies) {
        if (!b->active || !b->inWorld) continue;
        btRigidBody& body = *b->body;
        const btVector3 v = body.getLinearVelocity(), w = body.getAngularVelocity();
        const btVector3 p = body.getWorldTransform().getOrigin();
        const bool finite = std::isfinite(v.x() + v.y() + v.z() + w.x() + w.y() + w.z()) &&
                            std::isfinite(p.x() + p.y() + p.z());
        if (finite) continue;
        log::error("physics: body '" + b->self->gameObject().name + "' got a non-finite value; stopped");
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        if (!std::isfinite(p.x() + p.y() + p.z())) {
            const btTransform t = b->bodyTransformFor(b->seenPos, b->seenRot);
            body.setWorldTransform(t);
            body.setInterpolationWorldTransform(t);
        }
    }

    s.world->stepSimulation(dt, 0);
    ++steps_;

    // Poses back to the transforms, parents before children, so that a body under another moving
    // body lands exactly where Bullet put it. Kinematic bodies are written only when they were moved
    // by MovePosition/MoveRotation; otherwise their transform leads (and follows its parents).
    s.writeBack.clear();
    for (Rigidbody::Impl* b : s.bodies) {
        if (!b->active || !b->inWorld) continue;
        const bool moved = b->movePos || b->moveRot;
        b->movePos = b->moveRot = false;
        if (b->self->isKinematic) {
            b->body->setInterpolationWorldTransform(b->body->getWorldTransform());
            if (!moved) continue;
        } else if (!b->body->isActive()) {
            continue;
        }
        int depth = 0;
        for (const Transform* t = b->self->transform().parent(); t; t = t->parent()) ++depth;
        s.writeBack.emplace_back(depth, b);
    }
    std::stable_sort(s.writeBack.begin(), s.writeBack.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& [depth, b] : s.writeBack) {
        Vec3 pos;
        Quat rot;
        b->objectPose(pos, rot);
        Transform& t = b->self->transform();
        t.setPosition(pos);
        t.setRotation(rot);
        b->seenPos = t.position();
        b->seenRot = t.rotation();
    }
    for (WheelCollider::Impl* w : s.wheels)
        if (w->owner) phys::afterStepWheel(*w, dt);
    // Queries between steps see the bodies where they are now.
    for (Rigidbody::Impl* b : s.bodies) {
        if (!b->active || !b->inWorld || !b->body->isActive()) continue;
        s.world->updateSingleAabb(b->body.get());
    }
    s.lastSyncStep = steps_;

    gatherEvents();
}

void PhysicsWorld::bareBulletStep(float dt) { state_->world->stepSimulation(dt, 0); }

// ---------------------------------------------------------------- events

void PhysicsWorld::gatherEvents() {
    State& s = *state_;
    s.touching.clear();
    btCollisionDispatcher& d = *s.dispatcher;
    const int nm = d.getNumManifolds();
    for (int i = 0; i < nm; ++i) {
        btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        const PhysHandle* h0 = handleOf(m->getBody0());
        const PhysHandle* h1 = handleOf(m->getBody1());
        if (!h0 || !h1) continue;
        auto colliderOf = [](const PhysHandle* h, int index) -> Collider::Impl* {
            if (h->collider) return h->collider;
            const auto& ch = h->body->children;
            if (ch.size() == 1) return ch[0].first;
            if (index >= 0 && static_cast<std::size_t>(index) < ch.size()) return ch[static_cast<std::size_t>(index)].first;
            return nullptr;
        };
        for (int j = 0; j < np; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            Collider::Impl* c0 = colliderOf(h0, pt.m_index0);
            Collider::Impl* c1 = colliderOf(h1, pt.m_index1);
            if (!c0 || !c1 || !c0->active || !c1->active || c0 == c1) continue;
            const bool trigger = c0->trigger() || c1->trigger();
            if (pt.getDistance() > (trigger ? 0.0f : kContactSlop)) continue;
            Rigidbody::Impl* b0 = c0->owner;
            Rigidbody::Impl* b1 = c1->owner;
            if (b0 == b1) continue;
            if (trigger ? !(b0 || b1) : !((b0 && b0->dynamic()) || (b1 && b1->dynamic()))) continue;
            const bool swap = c1->id < c0->id;
            State::PairKey key{swap ? c1->id : c0->id, swap ? c0->id : c1->id};
            auto [it, fresh] = s.touching.try_emplace(key);
            State::PairInfo& info = it->second;
            if (fresh) {
                info.ca = swap ? c1->self : c0->self;
                info.cb = swap ? c0->self : c1->self;
                info.trigger = trigger;
                const Vec3 va = (swap ? b1 : b0) ? (swap ? b1 : b0)->preStepVelocity : Vec3(0);
                const Vec3 vb = (swap ? b0 : b1) ? (swap ? b0 : b1)->preStepVelocity : Vec3(0);
                info.relVel = vb - va;
                info.sleeping = !m->getBody0()->isActive() && !m->getBody1()->isActive();
            }
            if (trigger) continue;
            // Bullet's normal points from body 1 to body 0; ours from b to a.
            const Vec3 n = toRl(pt.m_normalWorldOnB) * (swap ? -1.0f : 1.0f);
            info.impulse += n * pt.getAppliedImpulse();
            ContactPoint cp;
            cp.point = toRl((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            cp.normal = n;
            cp.separation = pt.getDistance();
            info.points.push_back(cp);
        }
    }

    s.triggerEvents.clear();
    s.contactEvents.clear();
    for (auto& [key, info] : s.touching) {
        const bool stay = s.previous.count(key) != 0;
        if (stay && info.sleeping) continue;
        (info.trigger ? s.triggerEvents : s.contactEvents).push_back({stay ? State::Phase::Stay : State::Phase::Enter, info});
    }
    // Pairs that came apart. A side that was destroyed, deactivated or disabled gets no exit.
    for (auto& [key, info] : s.previous) {
        if (s.touching.count(key)) continue;
        const Collider::Impl* a = s.findCollider(key.a);
        const Collider::Impl* b = s.findCollider(key.b);
        if (!a || !b || !a->active || !b->active || !info.ca || !info.cb) continue;
        State::PairInfo exitInfo = info;
        exitInfo.points.clear();
        exitInfo.impulse = Vec3(0);
        (info.trigger ? s.triggerEvents : s.contactEvents).push_back({State::Phase::Exit, exitInfo});
    }
    s.previous.swap(s.touching);
}

std::size_t PhysicsWorld::pendingEventCount() const {
    return state_->triggerEvents.size() + state_->contactEvents.size();
}

namespace {

// The objects a collider's callbacks go to: its own, and its rigid body's if that is another.
void receivers(Collider& c, std::vector<Ref<Component>>& out) {
    out.clear();
    GameObject& own = c.gameObject();
    for (auto& comp : own.components()) out.emplace_back(comp.get());
    Rigidbody* rb = c.impl()->owner ? c.impl()->owner->self : nullptr;
    if (rb && &rb->gameObject() != &own)
        for (auto& comp : rb->gameObject().components()) out.emplace_back(comp.get());
}

Collision collisionFor(Collider& other, const PhysicsWorld::State::PairInfo& info, bool forA) {
    Collision col;
    col.collider = &other;
    col.rigidbody = other.impl()->owner ? other.impl()->owner->self : nullptr;
    col.gameObject = &other.gameObject();
    col.transform = &other.transform();
    // Velocity of the other side relative to the receiver.
    col.relativeVelocity = forA ? info.relVel : -info.relVel;
    col.impulse = forA ? info.impulse : -info.impulse;
    col.contacts = info.points;
    if (!forA)
        for (ContactPoint& p : col.contacts) p.normal = -p.normal;
    return col;
}

}  // namespace

void PhysicsWorld::dispatchEvents() {
    State& s = *state_;
    std::vector<Ref<Component>> targets;
    auto deliver = [&](Collider& self, auto&& call) {
        if (!self.alive()) return;
        receivers(self, targets);
        for (Ref<Component>& r : targets) {
            Component* c = r.get();
            if (!c || !c->gameObject().activeInHierarchy()) continue;
            call(*c);
        }
    };
    const auto triggers = std::move(s.triggerEvents);
    const auto contacts = std::move(s.contactEvents);
    s.triggerEvents.clear();
    s.contactEvents.clear();
    for (const State::Event& e : triggers) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = (side == 0 ? e.info.ca : e.info.cb).get();
            Collider* other = (side == 0 ? e.info.cb : e.info.ca).get();
            if (!self || !other) continue;
            deliver(*self, [&](Component& c) {
                switch (e.phase) {
                case State::Phase::Enter: c.OnTriggerEnter(*other); break;
                case State::Phase::Stay: c.OnTriggerStay(*other); break;
                case State::Phase::Exit: c.OnTriggerExit(*other); break;
                }
            });
        }
    }
    for (const State::Event& e : contacts) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = (side == 0 ? e.info.ca : e.info.cb).get();
            Collider* other = (side == 0 ? e.info.cb : e.info.ca).get();
            if (!self || !other) continue;
            const Collision col = collisionFor(*other, e.info, side == 0);
            deliver(*self, [&](Component& c) {
                switch (e.phase) {
                case State::Phase::Enter: c.OnCollisionEnter(col); break;
                case State::Phase::Stay: c.OnCollisionStay(col); break;
                case State::Phase::Exit: c.OnCollisionExit(col); break;
                }
            });
        }
    }
}

// ---------------------------------------------------------------- state hash

std::uint64_t PhysicsWorld::stateHash() const {
    std::uint64_t h = 1469598103934665603ull;
    for (const Rigidbody::Impl* b : state_->bodies) {
        const btTransform& t = b->body->getWorldTransform();
        const btVector3 p = t.getOrigin();
        const btQuaternion q = t.getRotation();
        const btVector3 v = b->body->getLinearVelocity();
        const btVector3 w = b->body->getAngularVelocity();
        const float vals[13] = {p.x(), p.y(), p.z(), q.x(), q.y(), q.z(), q.w(),
                                v.x(), v.y(), v.z(), w.x(), w.y(), w.z()};
        hashBytes(h, vals, sizeof vals);
    }
    for (const WheelCollider::Impl* w : state_->wheels) {
        const float vals[3] = {w->omega, w->compression, w->spin};
        hashBytes(h, vals, sizeof vals);
    }
    return h;
}

}  // namespace rl
