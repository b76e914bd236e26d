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

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "platform/core/log.hpp"
#include "platform/physics/physics_internal.hpp"

namespace rl {

using phys::handleOf;
using phys::stripCompound;
using phys::wakeAround;

namespace {

Rigidbody::Impl* ownerOf(const PhysHandle* h) {
    if (!h) return nullptr;
    return h->body ? h->body : (h->collider ? h->collider->owner : nullptr);
}

bool isTriggerHandle(const PhysHandle* h) {
    return h && h->collider && h->collider->trigger();
}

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
        if (!b0 && !b1) return false; // static against static never meets
        if (b0 == b1) return false;   // parts of one body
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

void hashBytes(std::uint64_t& h, const void* p, std::size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= b[i];
        h *= 1099511628211ull;
    }
}

} // namespace

PhysHandle* phys::handleOf(const btCollisionObject* o) {
    return o ? static_cast<PhysHandle*>(o->getUserPointer()) : nullptr;
}

// ---------------------------------------------------------------- construction

// Bullet's own objects, new. Besides what it holds, Bullet keeps a history of what it held: the
// broad phase's proxy ids, tree stages and update counters decide the order pairs are found in and
// so the order contacts are solved in.
void PhysicsWorld::State::buildBullet() {
    State& s = *this;
    const std::uint64_t revision =
        s.broadphase ? static_cast<const Broadphase*>(s.broadphase.get())->fixedRevision + 1 : 0;
    s.world.reset();
    s.solver.reset();
    s.broadphase.reset();
    s.dispatcher.reset();
    s.config.reset();
    // Bullet's pools of contact manifolds and pair algorithms are filled in at once (4096 of each by
    // default, 4 MB touched per world); a level keeps a few hundred pairs, and past the pool Bullet
    // takes more from the heap as it needs.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 1024;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    s.config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    s.dispatcher = std::make_unique<btCollisionDispatcher>(s.config.get());
    auto broadphase = std::make_unique<Broadphase>();
    // New pairs are looked for once per step over the whole tree, not at every move: bodies and
    // the triggers riding on them move every step, and each move would search the scenery again.
    broadphase->m_deferedcollide = true;
    s.broadphase = std::move(broadphase);
    s.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    s.world = std::make_unique<btDiscreteDynamicsWorld>(s.dispatcher.get(), s.broadphase.get(),
                                                        s.solver.get(), s.config.get());
    // Gravity and drag are ours (see integrate()); Bullet integrates and solves contacts.
    s.world->setGravity(btVector3(0, 0, 0));
    s.world->setForceUpdateAllAabbs(false);
    s.filter = std::make_unique<PairFilter>();
    s.world->getPairCache()->setOverlapFilterCallback(s.filter.get());
    // What a wheel's ray kept from the old tree is never taken for the new one.
    static_cast<Broadphase*>(s.broadphase.get())->fixedRevision = revision;
}

bool PhysicsWorld::State::bulletEmptiedSinceBuilt() const {
    return world->getNumCollisionObjects() == 0 &&
           static_cast<const Broadphase*>(broadphase.get())->m_gid != 0;
}

PhysicsWorld::PhysicsWorld(World& world) : world_(world), state_(std::make_unique<State>()) {
    for (auto& m : layerMasks_)
        m = ~0u;
    state_->buildBullet();
    gCompoundChildShapePairCallback = childPairAllowed;
    gCompoundCompoundChildShapePairCallback = childPairAllowed;
    world_.setPhysics(this);
}

PhysicsWorld::~PhysicsWorld() {
    if (world_.physics() == this) world_.setPhysics(nullptr);
    State& s = *state_;
    for (Collider::Impl* c : s.colliders) {
        if (c->tr) s.unwatch(*c);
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
    state_->queue(ci);
    state_->pending = true;
}

void PhysicsWorld::markPending() {
    state_->pending = true;
}

void PhysicsWorld::noteChanged(Collider& c) {
    if (c.impl()->pw != this) return;
    state_->queue(*c.impl());
    state_->pending = true;
}

void phys::stripCompound(PhysicsWorld::State& s, Rigidbody::Impl& b) {
    if (b.inWorld) {
        s.world->removeRigidBody(b.body.get());
        b.inWorld = false;
    }
    if (b.compound)
        while (b.compound->getNumChildShapes() > 0)
            b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
    b.body->setCollisionShape(&b.empty);
    b.hasShape = false;
    for (auto& [ci, pose] : b.children)
        ci->childIndex = -1;
    b.children.clear();
    b.childShapes.clear();
}

void PhysicsWorld::remove(Collider& c) {
    State& s = *state_;
    Collider::Impl& ci = *c.impl();
    if (ci.pw != this) return;
    if (ci.objectInWorld) {
        if (!ci.owner) {
            s.anySleeping = true; // outside a sync: look at every body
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
    for (auto* list : {&s.queued, &s.onBodies})
        list->erase(std::remove(list->begin(), list->end(), &ci), list->end());
    std::erase_if(s.statics, [&](const State::SceneryEntry& e) { return e.c == &c; });
    ci.queued = false;
    if (ci.tr) s.unwatch(ci);
    s.listsStale = true;
    ++s.bodyEpoch;
    s.pending = true;
}

void PhysicsWorld::add(Rigidbody& b) {
    Rigidbody::Impl& bi = *b.impl();
    if (bi.pw) return;
    bi.pw = this;
    bi.id = state_->nextId++;
    state_->bodies.push_back(&bi);
    ++state_->bodyEpoch;
    state_->pending = true;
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
    s.pending = true;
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
    if (wi.owner)
        wi.owner->wheels.erase(std::remove(wi.owner->wheels.begin(), wi.owner->wheels.end(), &wi),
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
            ci->object->setWorldTransform(
                b->body->getWorldTransform() *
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
        for (const Transform* t = b->self->transform().parent(); t; t = t->parent())
            ++depth;
        s.writeBack.emplace_back(depth, b);
    }
    // Parents first, registration order among equals: an insertion sort, which needs no buffer (a
    // stable sort takes one each step) and does nothing when the bodies are in order already.
    for (std::size_t i = 1; i < s.writeBack.size(); ++i)
        for (std::size_t j = i; j > 0 && s.writeBack[j].first < s.writeBack[j - 1].first; --j)
            std::swap(s.writeBack[j], s.writeBack[j - 1]);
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
    // Queries between steps see the bodies where they are now. Bullet does not move kinematic bodies:
    // their boxes are as its step left them, made from the pose they have now.
    for (Rigidbody::Impl* b : s.bodies) {
        if (!b->active || !b->inWorld || !b->body->isActive() || b->body->isKinematicObject()) continue;
        s.world->updateSingleAabb(b->body.get());
    }
    s.lastSyncStep = steps_;

    gatherEvents();
}

bool PhysicsWorld::anyBodyAwake() const {
    for (const Rigidbody::Impl* b : state_->bodies)
        if (b->inWorld && !b->self->isKinematic && b->body->isActive()) return true;
    return false;
}

void PhysicsWorld::bareBulletStep(float dt) {
    state_->world->stepSimulation(dt, 0);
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

} // namespace rl
