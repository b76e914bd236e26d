// Bringing Bullet up to date with the components, once per step and before queries: which
// colliders are live and where they belong, their shapes, the bodies' compounds, mass, flags and
// teleports. Settled scenery is not looked at: its transforms tell of moves (see syncColliders).
#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/mat3x3.hpp>

#include "platform/physics/physics_internal.hpp"

namespace rl {

using phys::stripCompound;
using phys::wakeAround;

namespace {

// The collider's pose relative to `frame` (an ancestor or its own transform), in the ancestor's
// unscaled frame, from local values only: exact, whatever the world pose is.
LocalPose poseInFrame(const Collider::Impl& ci, const Transform& frame) {
    Vec3 p = ci.self->center;
    Quat r(1, 0, 0, 0);
    const Transform* t = &ci.self->transform();
    Vec3 offset = ci.shapeOffset;
    while (t && t != &frame) {
        p = math::Rotate(t->localRotation(), p * t->localScale()) + t->localPosition();
        offset = math::Rotate(t->localRotation(), offset);
        r = t->localRotation() * r;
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
    if (!std::isfinite(pos.x + pos.y + pos.z + rot.x + rot.y + rot.z + rot.w))
        return btTransform::getIdentity();
    return btTransform(toBt(rot), toBt(pos));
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

} // namespace

// Wakes sleeping bodies near a static collider that leaves or moves, so nothing is left resting
// on air.
void phys::wakeAround(PhysicsWorld::State& s, const btCollisionObject& o) {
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

// ---------------------------------------------------------------- sync

Rigidbody::Impl* PhysicsWorld::State::activeBodyOn(const Transform* t) {
    if (bodyAtEpoch != bodyEpoch) {
        bodyAt.clear();
        for (Rigidbody::Impl* b : bodies)
            if (b->active) bodyAt.emplace_back(&b->self->transform(), b);
        // Registration order among bodies on one transform: the first one owns.
        std::stable_sort(bodyAt.begin(), bodyAt.end(),
                         [](const auto& x, const auto& y) { return std::less<>()(x.first, y.first); });
        bodyAt.erase(std::unique(bodyAt.begin(), bodyAt.end(),
                                 [](const auto& x, const auto& y) { return x.first == y.first; }),
                     bodyAt.end());
        bodyAtEpoch = bodyEpoch;
    }
    auto it = std::lower_bound(bodyAt.begin(), bodyAt.end(), t,
                               [](const auto& e, const Transform* v) { return std::less<>()(e.first, v); });
    return (it != bodyAt.end() && it->first == t) ? it->second : nullptr;
}

void PhysicsWorld::State::queue(Collider::Impl& ci) {
    if (ci.queued) return;
    ci.queued = true;
    queued.push_back(&ci);
}

void Collider::Impl::transformMoved(Transform& t, bool turnedInPlace) {
    bool watchAgain = false;
    for (Collider::Impl* c = this; c; c = c->nextWatching) {
        if (!c->pw) continue;
        // A sphere about its pivot that only turned (a spinning pick-up) looks the same from every
        // side: Bullet keeps its pose, and the collider stays settled.
        if (turnedInPlace && c->type == ShapeType::Sphere && c->self->center == Vec3(0) && c->active &&
            !c->owner && c->objectInWorld && !c->queued &&
            toRl(c->object->getWorldTransform().getOrigin()) == t.position()) {
            watchAgain = true;
            continue;
        }
        c->pw->state().queue(*c);
    }
    // Reading the version again is what makes the node tell of its next move.
    if (watchAgain)
        for (Collider::Impl* c = this; c; c = c->nextWatching)
            if (!c->queued) c->seenVersion = t.worldVersion();
}

void PhysicsWorld::State::watch(Collider::Impl& ci) {
    TransformWatcher* head = ci.tr->watcher();
    if (!head) {
        ci.tr->setWatcher(&ci);
        return;
    }
    // Another collider on this transform watches already: join its chain.
    auto* c = dynamic_cast<Collider::Impl*>(head);
    if (!c) return;
    for (; c != &ci; c = c->nextWatching)
        if (!c->nextWatching) {
            c->nextWatching = &ci;
            break;
        }
}

void PhysicsWorld::State::unwatch(Collider::Impl& ci) {
    TransformWatcher* head = ci.tr->watcher();
    if (head == &ci) {
        ci.tr->setWatcher(ci.nextWatching);
    } else if (auto* c = dynamic_cast<Collider::Impl*>(head)) {
        for (; c; c = c->nextWatching)
            if (c->nextWatching == &ci) {
                c->nextWatching = ci.nextWatching;
                break;
            }
    }
    ci.nextWatching = nullptr;
}

namespace {

// The newest change on the chain from `t` up to, not including, `frame`; the largest value when
// `frame` is no longer above `t`.
std::uint64_t chainStampBelow(const Transform& t, const Transform& frame) {
    std::uint64_t newest = 0;
    for (const Transform* x = &t; x != &frame; x = x->parent()) {
        if (!x) return UINT64_MAX;
        newest = std::max(newest, x->changeStamp());
    }
    return newest;
}

Rigidbody::Impl* findOwner(PhysicsWorld::State& s, const Collider::Impl& ci) {
    for (const Transform* t = &ci.self->transform(); t; t = t->parent())
        if (Rigidbody::Impl* b = s.activeBodyOn(t)) return b;
    return nullptr;
}

void placeObject(PhysicsWorld::State& s, Collider::Impl& ci, int group, int mask) {
    const bool kinematic = ci.owner != nullptr;
    if (ci.objectInWorld &&
        (ci.objectKinematic != kinematic || ci.objectGroup != group || ci.objectTrigger != ci.trigger() ||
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
    int flags = ci.object->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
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

} // namespace

namespace {
// The built shape still matches the collider's values (size, radius, mesh revision...).
bool shapeUnchanged(const Collider::Impl& ci) {
    const Collider& c = *ci.self;
    const bool sameRevision = ci.revision == ci.key.revision;
    switch (ci.type) {
    case ShapeType::Box:
        return sameRevision && static_cast<const BoxCollider&>(c).size == ci.key.a;
    case ShapeType::Sphere:
        return sameRevision && static_cast<const SphereCollider&>(c).radius == ci.key.a.x;
    case ShapeType::Capsule: {
        const auto& cc = static_cast<const CapsuleCollider&>(c);
        return sameRevision && cc.radius == ci.key.a.x && cc.height == ci.key.a.y &&
               static_cast<float>(cc.direction) == ci.key.a.z;
    }
    default:
        return currentShapeKey(ci, false, ci.key.scale) == ci.key;
    }
}
} // namespace

// The common case of the step, inline and touching as little as possible: scenery in the world
// that nothing moved, reshaped, re-layered or switched since the last sync. False when unsure.
bool PhysicsWorld::settledAndStill(const State& s, const Collider::Impl& ci) const {
    if (!ci.live || !ci.active || ci.owner || !ci.objectInWorld || ci.ownerEpoch != s.bodyEpoch ||
        s.layersChanged)
        return false;
    const Collider& c = *ci.self;
    const Transform& t = *ci.tr;
    return t.unchangedSince(ci.seenVersion) && c.center == ci.seenCenter && c.isTrigger == ci.objectTrigger &&
           ci.objectGroup == (1 << std::clamp(t.gameObject().layer, 0, 31)) && shapeUnchanged(ci);
}

namespace {

bool placedAsScenery(const Collider::Impl& ci) {
    return ci.active && !ci.owner && ci.objectInWorld;
}
bool onActiveBody(const Collider::Impl& ci) {
    return ci.active && ci.owner;
}

// The designer values of static scenery as they are now: plain fields the game may write at any
// time (its moves are told by its transform). Meshes and terrains are compared in full each step
// (a level has a few); the primitives by the bytes of their values.
const std::uint8_t* bytesOf(const void* p) {
    return static_cast<const std::uint8_t*>(p);
}

PhysicsWorld::State::SceneryEntry sceneryEntry(Collider::Impl* ci) {
    PhysicsWorld::State::SceneryEntry e{};
    const Collider& c = *ci->self;
    e.c = &c;
    e.layer = &ci->tr->gameObject().layer;
    e.trigger = c.isTrigger;
    e.seenLayer = *e.layer;
    const std::uint8_t* at = bytesOf(&c.center);
    e.valueBytes = sizeof(Vec3);
    // The shape's values count with the centre only where they follow it without a gap (else they
    // are compared in full, as meshes are).
    switch (ci->type) {
    case ShapeType::Box:
        if (bytesOf(&static_cast<const BoxCollider&>(c).size) == at + 12) e.valueBytes = 24;
        break;
    case ShapeType::Sphere:
        if (bytesOf(&static_cast<const SphereCollider&>(c).radius) == at + 12) e.valueBytes = 16;
        break;
    case ShapeType::Capsule: {
        const auto& cc = static_cast<const CapsuleCollider&>(c);
        if (bytesOf(&cc.radius) == at + 12 && bytesOf(&cc.height) == at + 16 &&
            bytesOf(&cc.direction) == at + 20 && sizeof(cc.direction) == 4)
            e.valueBytes = 24;
        break;
    }
    default:
        break;
    }
    std::memcpy(e.seen.data(), at, e.valueBytes);
    return e;
}

template <std::size_t N> bool sameBits(const void* a, const void* b) {
    return std::memcmp(a, b, N) == 0; // a fixed size: a few loads, inline
}

bool designerValuesUnchanged(const PhysicsWorld::State::SceneryEntry& e) {
    if (e.c->isTrigger != e.trigger || *e.layer != e.seenLayer) return false;
    const std::uint8_t* at = bytesOf(&e.c->center);
    if (e.valueBytes == 24) return sameBits<24>(at, e.seen.data());
    if (e.valueBytes == 16) return sameBits<16>(at, e.seen.data());
    return sameBits<12>(at, e.seen.data()) && shapeUnchanged(*e.c->impl());
}

} // namespace

// A collider on a body that nothing changed since the last sync: the same body, the same chain up
// to it, the same centre and shape; a trigger's own object as placed. syncCollider() would only
// list it with its body again.
bool PhysicsWorld::settledOnBody(const State& s, const Collider::Impl& ci) const {
    if (!ci.live || !ci.active || !ci.owner || !ci.seen || ci.ownerEpoch != s.bodyEpoch || s.layersChanged ||
        !(ci.self->center == ci.seenCenter))
        return false;
    const Transform& frame = ci.owner->self->transform();
    if (chainStampBelow(*ci.tr, frame) != ci.seenChain || !(frame.lossyScale() == ci.seenOwnerScale))
        return false;
    if (!ci.haveKey || !(currentShapeKey(ci, !ci.trigger(), ci.key.scale) == ci.key)) return false;
    if (!ci.trigger()) return !ci.objectInWorld;
    const int layer = std::clamp(ci.layer(), 0, 31);
    return ci.objectInWorld && ci.objectKinematic && ci.objectTrigger && ci.objectGroup == (1 << layer) &&
           ci.object->getCollisionShape() == ci.shape.get() &&
           ci.object->getBroadphaseHandle()->m_collisionFilterMask == static_cast<int>(layerMasks_[layer]);
}

// Which colliders are on bodies and which are scenery, after anything may have moved between them;
// only scenery's transforms are watched (colliders on bodies are looked at every step anyway).
void PhysicsWorld::rebuildColliderLists() {
    State& s = *state_;
    s.onBodies.clear();
    s.statics.clear();
    for (Collider::Impl* ci : s.colliders)
        s.unwatch(*ci);
    for (Collider::Impl* ci : s.colliders) {
        if (onActiveBody(*ci)) s.onBodies.push_back(ci);
        if (placedAsScenery(*ci)) {
            s.statics.push_back(sceneryEntry(ci));
            s.watch(*ci);
        }
    }
    s.listsStale = false;
}

// Colliders: activity, owner, shape. Every collider when bodies or layers changed (ownership and
// filters may differ anywhere) or the lists are out of date; otherwise the queued ones, those on
// bodies, and scenery whose designer values were edited, in registration order as a full pass would
// take them. The lists (and the values compared) are made at the end of a sync, when every collider
// is placed as its values say.
void PhysicsWorld::syncColliders() {
    State& s = *state_;
    if (s.sweptEpoch != s.bodyEpoch || s.layersChanged || s.listsStale) {
        for (Collider::Impl* ci : s.colliders)
            if (!settledAndStill(s, *ci)) syncCollider(ci);
        for (Collider::Impl* ci : s.queued)
            ci->queued = false;
        s.queued.clear();
        s.sweptEpoch = s.bodyEpoch;
        rebuildColliderLists();
        return;
    }
    for (State::SceneryEntry& e : s.statics)
        if (!designerValuesUnchanged(e)) {
            s.queue(*e.c->impl());
            e = sceneryEntry(e.c->impl()); // what this sync makes of them
        }
    s.work.clear();
    s.work.swap(s.queued);
    for (Collider::Impl* ci : s.onBodies)
        if (!ci->queued) s.work.push_back(ci);
    std::sort(s.work.begin(), s.work.end(), [](const auto* a, const auto* b) { return a->id < b->id; });
    for (Collider::Impl* ci : s.work) {
        ci->queued = false;
        if (settledOnBody(s, *ci)) {
            (ci->trigger() ? ci->owner->pendingTriggers : ci->owner->pending).push_back(ci);
            continue;
        }
        const bool wasScenery = placedAsScenery(*ci), wasOnBody = onActiveBody(*ci);
        if (!settledAndStill(s, *ci)) syncCollider(ci);
        if (placedAsScenery(*ci) != wasScenery || onActiveBody(*ci) != wasOnBody) s.listsStale = true;
    }
    // Colliders that went from scenery to a body, or out of the world, or back.
    if (s.listsStale) rebuildColliderLists();
}

// One collider: activity, owner, shape; static ones are placed at once.
void PhysicsWorld::syncCollider(Collider::Impl* ci) {
    State& s = *state_;
    btDiscreteDynamicsWorld& bw = *s.world;
    const bool act = ci->live;
    // Off and out of the world: nothing to look at until it is switched on again (then it takes
    // the full path below, as if moved).
    if (!act && !ci->active && !ci->objectInWorld && ci->childIndex < 0) return;
    const Transform& tr = *ci->tr;
    bool moved = !ci->seen || !(ci->self->center == ci->seenCenter);
    if (!moved) {
        if (ci->owner && ci->active) {
            const Transform& frame = ci->owner->self->transform();
            moved =
                chainStampBelow(tr, frame) != ci->seenChain || !(frame.lossyScale() == ci->seenOwnerScale);
        } else {
            moved = tr.worldVersion() != ci->seenVersion;
        }
    }
    // Settled scenery: nothing to do unless it moved, changed or a body appeared.
    const bool settled = act && ci->active && !ci->owner && ci->objectInWorld &&
                         ci->ownerEpoch == s.bodyEpoch && !s.layersChanged &&
                         ci->objectGroup == (1 << std::clamp(ci->layer(), 0, 31)) &&
                         ci->objectTrigger == ci->trigger();
    if (settled && !moved && shapeUnchanged(*ci)) return;
    // Scenery that only moved (a spinning pick-up, a swinging barrier): a new pose, or none at all
    // when the shape looks the same from every side and its centre stayed put. While no object
    // changed parent, no body can have come above it.
    if (settled && moved && ci->self->center == ci->seenCenter &&
        (ci->seenHierarchy == Transform::hierarchySequence() || !findOwner(s, *ci)) &&
        currentShapeKey(*ci, false, tr.lossyScale()) == ci->key) {
        const btTransform& was = ci->object->getWorldTransform();
        const bool roundAndCentred = ci->type == ShapeType::Sphere && ci->self->center == Vec3(0);
        if (!(roundAndCentred && toRl(was.getOrigin()) == tr.position())) {
            const btTransform pose = worldPoseOf(*ci);
            if (!(was.getOrigin() == pose.getOrigin() &&
                  (roundAndCentred || was.getBasis() == pose.getBasis()))) {
                wakeAround(s, *ci->object);
                ci->object->setWorldTransform(pose);
                bw.updateSingleAabb(ci->object.get());
                wakeAround(s, *ci->object);
            }
        }
        ci->seenVersion = tr.worldVersion();
        ci->seenHierarchy = Transform::hierarchySequence();
        return;
    }
    const Vec3 scale = (moved || !ci->haveKey) ? tr.lossyScale() : ci->key.scale;
    Rigidbody::Impl* owner = nullptr;
    if (act) {
        if (moved || ci->ownerEpoch != s.bodyEpoch || !ci->active)
            owner = findOwner(s, *ci);
        else
            owner = ci->owner;
        ci->ownerEpoch = s.bodyEpoch;
    }
    bool rebuild = false;
    ShapeKey key;
    if (act) {
        key = currentShapeKey(*ci, owner && !ci->trigger(), scale);
        rebuild = !ci->haveKey || !(key == ci->key);
    }
    const bool wantsObject = act && (!owner || ci->trigger());
    const bool reposeInBody = owner && (moved || owner != ci->owner || rebuild || !ci->active);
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
    const bool ownerChanged = ci->owner != owner;
    ci->active = act;
    ci->owner = owner;
    if (moved || !act || ownerChanged) {
        ci->seen = true;
        ci->seenCenter = ci->self->center;
        ci->seenVersion = tr.worldVersion();
        ci->seenHierarchy = Transform::hierarchySequence();
    }
    if (!act) return;
    if (owner) {
        if (reposeInBody) {
            const Transform& frame = owner->self->transform();
            ci->inBody = poseInFrame(*ci, frame);
            ci->seenChain = chainStampBelow(tr, frame);
            ci->seenOwnerScale = frame.lossyScale();
        }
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

namespace {

void leaveWorld(btDiscreteDynamicsWorld& bw, Rigidbody::Impl& b) {
    bw.removeRigidBody(b.body.get());
    b.inWorld = false;
}

// How this step's solid colliders differ from the body's compound: in which colliders and shapes
// there are (structural), or also only in where they sit (poses).
struct ChildChanges {
    bool structural;
    bool poses;
};

ChildChanges childChanges(const Rigidbody::Impl& b) {
    bool structural = b.pending.size() != b.children.size();
    for (std::size_t i = 0; !structural && i < b.pending.size(); ++i)
        structural = b.children[i].first != b.pending[i] || b.childShapes[i] != b.pending[i]->shape.get();
    bool posesChanged = structural;
    for (std::size_t i = 0; !posesChanged && i < b.pending.size(); ++i)
        posesChanged = !(b.children[i].second == b.pending[i]->inBody);
    return {structural, posesChanged};
}

// This step's colliders become the body's children; the automatic centre of mass follows them,
// weighted by volume.
void adoptChildren(Rigidbody::Impl& b) {
    b.children.clear();
    b.childShapes.clear();
    for (Collider::Impl* ci : b.pending) {
        b.children.emplace_back(ci, ci->inBody);
        b.childShapes.push_back(ci->shape.get());
    }
    float total = 0;
    for (auto& [ci, pose] : b.children)
        total += ci->volume;
    const std::size_t n = b.children.size();
    auto weight = [&](const Collider::Impl& ci) {
        return total > 0 ? ci.volume / total : 1.0f / static_cast<float>(n);
    };
    Vec3 c(0);
    for (auto& [ci, pose] : b.children)
        c += pose.pos * weight(*ci);
    b.autoCom = c;
    b.massDirty = true;
}

// Inertia per kilogram about the centre of mass (diagonal part, body axes), from the children
// weighted by volume; a unit cube's without children.
Vec3 inertiaPerKgAbout(const Rigidbody::Impl& b, const Vec3& com) {
    Vec3 inertia(1.0f / 6);
    if (!b.children.empty()) {
        float total = 0;
        for (auto& [ci, pose] : b.children)
            total += ci->volume;
        glm::mat3 sum(0.0f);
        for (auto& [ci, pose] : b.children) {
            const float w = total > 0 ? ci->volume / total : 1.0f / static_cast<float>(b.children.size());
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
    return inertia;
}

// The body's frame sits at the centre of mass: when that moves, the frame moves with it and the
// object stays where it is, its points keeping their velocities.
void moveFrameToCom(Rigidbody::Impl& b, const Vec3& com) {
    btRigidBody& body = *b.body;
    if (b.seen && com != b.appliedCom) {
        Vec3 objPos;
        Quat objRot;
        b.objectPose(objPos, objRot);
        const btVector3 oldCom = body.getCenterOfMassPosition();
        b.appliedCom = com;
        const btTransform t = b.bodyTransformFor(objPos, objRot);
        const btVector3 shiftW = t.getOrigin() - oldCom;
        body.setLinearVelocity(body.getLinearVelocity() + body.getAngularVelocity().cross(shiftW));
        body.setWorldTransform(t);
        body.setInterpolationWorldTransform(t);
    }
    b.appliedCom = com;
}

// The compound of the children about the centre of mass: rebuilt when its members changed, else
// only its child poses refreshed. A body without colliders takes the empty shape.
void refreshCompound(Rigidbody::Impl& b, const Vec3& com, bool structural) {
    if (!b.hasShape && b.children.empty()) return;
    btRigidBody& body = *b.body;
    if (!b.compound)
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
    if (structural || !b.hasShape) {
        while (b.compound->getNumChildShapes() > 0)
            b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
        for (std::size_t i = 0; i < b.children.size(); ++i) {
            auto& [ci, pose] = b.children[i];
            b.compound->addChildShape(btTransform(toBt(pose.rot), toBt(pose.pos - com)), ci->shape.get());
            ci->childIndex = static_cast<int>(i);
        }
    } else {
        for (std::size_t i = 0; i < b.children.size(); ++i) {
            auto& [ci, pose] = b.children[i];
            b.compound->updateChildTransform(static_cast<int>(i),
                                             btTransform(toBt(pose.rot), toBt(pose.pos - com)),
                                             i + 1 == b.children.size());
        }
    }
    if (b.children.empty()) {
        body.setCollisionShape(&b.empty);
        b.hasShape = false;
    } else {
        body.setCollisionShape(b.compound.get());
        b.hasShape = true;
    }
}

// Mass, kinematic flag and frozen axes, when any of them (or the inertia) changed. A body with
// wheels never sleeps: the wheels act on it every step.
void applyMassAndFlags(btDiscreteDynamicsWorld& bw, Rigidbody::Impl& b) {
    Rigidbody& rb = *b.self;
    btRigidBody& body = *b.body;
    const bool kin = rb.isKinematic;
    if (b.massDirty || rb.mass != b.appliedMass || kin != b.appliedKinematic ||
        rb.constraints != b.appliedConstraints) {
        if (kin != b.appliedKinematic && b.inWorld) leaveWorld(bw, b);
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
            body.setMassProps(m, toBt(b.inertiaPerKg * m));
            const int c = rb.constraints;
            btVector3 inv = body.getInvInertiaDiagLocal();
            if (c & FreezeRotationX) inv.setX(0);
            if (c & FreezeRotationY) inv.setY(0);
            if (c & FreezeRotationZ) inv.setZ(0);
            body.setInvInertiaDiagLocal(inv);
            body.setLinearFactor(btVector3((c & FreezePositionX) ? 0 : 1, (c & FreezePositionY) ? 0 : 1,
                                           (c & FreezePositionZ) ? 0 : 1));
            if (b.appliedKinematic || b.appliedMass < 0) {
                body.forceActivationState(b.wheels.empty() ? ACTIVE_TAG : DISABLE_DEACTIVATION);
                body.activate(true);
            }
        }
        body.updateInertiaTensor();
        b.appliedMass = rb.mass;
        b.appliedKinematic = kin;
        b.appliedConstraints = rb.constraints;
        b.massDirty = false;
    }
    if (!b.wheels.empty() && !kin && body.getActivationState() != DISABLE_DEACTIVATION)
        body.forceActivationState(DISABLE_DEACTIVATION);
}

// Group and mask from the colliders' layers.
struct Filter {
    int group = 0;
    int mask = 0;
};

Filter filterOf(const Rigidbody::Impl& b, const std::uint32_t (&layerMasks)[32]) {
    Filter f;
    for (auto& [ci, pose] : b.children) {
        const int l = std::clamp(ci->layer(), 0, 31);
        f.group |= 1 << l;
        f.mask |= static_cast<int>(layerMasks[l]);
    }
    return f;
}

bool filterChanged(const Rigidbody::Impl& b, const Filter& f) {
    return f.group != b.appliedGroup || f.mask != b.body->getBroadphaseHandle()->m_collisionFilterMask;
}

// Teleports: the game moved the object since we last wrote it.
void applyTeleport(btDiscreteDynamicsWorld& bw, Rigidbody::Impl& b) {
    const Rigidbody& rb = *b.self;
    btRigidBody& body = *b.body;
    const Vec3 pos = rb.transform().position();
    const Quat rot = rb.transform().rotation();
    const bool finitePose = std::isfinite(pos.x + pos.y + pos.z + rot.x + rot.y + rot.z + rot.w);
    if (finitePose && (!b.seen || pos != b.seenPos || rot != b.seenRot)) {
        const btTransform t = b.bodyTransformFor(pos, rot);
        body.setWorldTransform(t);
        body.setInterpolationWorldTransform(t);
        b.seenPos = pos;
        b.seenRot = rot;
        if (b.seen) body.activate(true);
        b.seen = true;
        if (b.inWorld) bw.updateSingleAabb(&body);
    }
}

// Gravity is ours (see integrate()): Bullet gives the body none.
void enterWorld(btDiscreteDynamicsWorld& bw, Rigidbody::Impl& b, const Filter& f) {
    bw.addRigidBody(b.body.get(), f.group, f.mask);
    b.body->setGravity(btVector3(0, 0, 0));
    b.inWorld = true;
    b.appliedGroup = f.group;
}

// Triggers riding on the body follow it (a body at rest, or a second sync in one frame, moves
// nothing).
void moveRidingTriggers(btDiscreteDynamicsWorld& bw, const Rigidbody::Impl& b) {
    const btRigidBody& body = *b.body;
    for (Collider::Impl* ci : b.pendingTriggers) {
        const btTransform t =
            body.getWorldTransform() * btTransform(toBt(ci->inBody.rot), toBt(ci->inBody.pos - b.appliedCom));
        if (ci->object->getWorldTransform() == t && ci->object->getBroadphaseHandle()) continue;
        ci->object->setWorldTransform(t);
        bw.updateSingleAabb(ci->object.get());
    }
}

} // namespace

// One body: compound, mass, flags, teleports, and the triggers riding on it.
void PhysicsWorld::syncBody(Rigidbody::Impl* b) {
    if (!b->active) return;
    btDiscreteDynamicsWorld& bw = *state_->world;
    b->noticeComField();

    const ChildChanges changes = childChanges(*b);
    if (changes.structural && b->inWorld) leaveWorld(bw, *b);
    if (changes.poses) adoptChildren(*b);
    const Vec3 com = b->com();
    if (com != b->appliedCom) b->massDirty = true;
    if (b->massDirty) {
        b->inertiaPerKg = glm::max(inertiaPerKgAbout(*b, com), Vec3(1e-6f));
        moveFrameToCom(*b, com);
        refreshCompound(*b, com, changes.structural);
    }
    applyMassAndFlags(bw, *b);

    // A kinematic body with nothing to place (no live collider, no riding trigger) and no move to
    // make: nothing can touch it, ray or overlap it, so it waits outside Bullet (a rider's limbs
    // while their colliders are off would otherwise be re-placed, boxed and paired every step).
    // Its velocity is what Bullet derives for a body that follows its transform: none. It comes
    // back, placed from its transform, as soon as it has something to place or a move.
    if (b->self->isKinematic && b->children.empty() && b->pendingTriggers.empty() && !b->movePos &&
        !b->moveRot) {
        if (b->inWorld) leaveWorld(bw, *b);
        b->body->setLinearVelocity(btVector3(0, 0, 0));
        b->body->setAngularVelocity(btVector3(0, 0, 0));
        b->seen = false;
        return;
    }

    const Filter filter = filterOf(*b, layerMasks_);
    if (b->inWorld && filterChanged(*b, filter)) leaveWorld(bw, *b);
    applyTeleport(bw, *b);
    if (!b->inWorld) enterWorld(bw, *b, filter);
    moveRidingTriggers(bw, *b);
}

void PhysicsWorld::syncScene() {
    State& s = *state_;
    s.pending = false;
    if (s.bulletEmptiedSinceBuilt()) s.buildBullet();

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

    syncColliders();

    // Bodies: compound, mass, flags, teleports.
    for (Rigidbody::Impl* b : s.bodies)
        syncBody(b);

    // Wheels: the body they act on.
    for (WheelCollider::Impl* w : s.wheels) {
        w->active = w->self->enabled() && w->self->gameObject().activeInHierarchy();
        Rigidbody::Impl* owner = nullptr;
        if (w->active) {
            if (w->ownerKnown && w->ownerEpoch == s.bodyEpoch &&
                w->ownerHierarchy == Transform::hierarchySequence()) {
                owner = w->owner;
            } else {
                for (const Transform* t = &w->self->transform(); t && !owner; t = t->parent())
                    owner = s.activeBodyOn(t);
                w->ownerKnown = true;
                w->ownerEpoch = s.bodyEpoch;
                w->ownerHierarchy = Transform::hierarchySequence();
            }
        } else {
            w->ownerKnown = false;
        }
        if (owner != w->owner) {
            if (w->owner)
                w->owner->wheels.erase(std::remove(w->owner->wheels.begin(), w->owner->wheels.end(), w),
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

} // namespace rl
