// Rigidbody: the game-facing side. Forces only queue velocity changes; PhysicsWorld applies them,
// with gravity and drag, at the next step.
#include "platform/physics/rigidbody.hpp"

#include <algorithm>
#include <cmath>

#include <glm/mat3x3.hpp>

#include "platform/core/game_object.hpp"
#include "platform/physics/physics_internal.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

// Bullet places a body's origin at its centre of mass, so the object's pose is found by stepping
// back along the rotated appliedCom. With no rotation and appliedCom (0, 1, 0), a body origin of
// (0, 3, 0) gives an object at (0, 2, 0).
void Rigidbody::Impl::objectPose(Vec3& pos, Quat& rot) const {
    const btTransform& t = body->getWorldTransform();
    rot = toRl(t.getRotation());
    pos = toRl(t.getOrigin()) - math::Rotate(rot, appliedCom);
}

// The inverse of objectPose. Both must use the same appliedCom, or a round trip shifts the object.
btTransform Rigidbody::Impl::bodyTransformFor(const Vec3& objPos, const Quat& objRot) const {
    return btTransform(toBt(objRot), toBt(objPos + math::Rotate(objRot, appliedCom)));
}

// Builds the inverse inertia on the body's local axes, then turns it into world space as R * D *
// transpose(R). A zero entry acts as infinite inertia, so torque cannot turn the body about that
// local axis. Mass is read on each call, so a changed mass counts at once.
glm::mat3 Rigidbody::Impl::invInertiaWorld() const {
    const float m = std::max(self->mass, 1e-7f);
    Vec3 inv(1.0f / (m * inertiaPerKg.x), 1.0f / (m * inertiaPerKg.y), 1.0f / (m * inertiaPerKg.z));
    const int c = self->constraints;
    if (c & FreezeRotationX) inv.x = 0;
    if (c & FreezeRotationY) inv.y = 0;
    if (c & FreezeRotationZ) inv.z = 0;
    const glm::mat3 r = glm::mat3_cast(self->rotation());
    glm::mat3 d(0.0f);
    d[0][0] = inv.x;
    d[1][1] = inv.y;
    d[2][2] = inv.z;
    return r * d * glm::transpose(r);
}

Rigidbody::Rigidbody() : impl_(std::make_unique<Impl>()) {
    impl_->self = this;
    // The body starts with a placeholder shape and a mass of 1, so velocity and wake calls work
    // before Awake registers it.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &impl_->empty, btVector3(1, 1, 1));
    impl_->body = std::make_unique<btRigidBody>(info);
    // No gyroscopic terms: a spinning body keeps its angular velocity between contacts.
    impl_->body->setFlags(0);
    // Sleep only when really at rest (Bullet's defaults put slow sliders to sleep).
    impl_->body->setSleepingThresholds(0.05f, 0.05f);
    impl_->body->setFriction(phys::kFriction);
    // The user pointer leads from a bare Bullet body back to this Impl through the handle, which
    // lives in the Impl.
    impl_->handle.body = impl_.get();
    impl_->body->setUserPointer(&impl_->handle);
}

Rigidbody::Rigidbody(const RigidbodyDesc& d) : Rigidbody() {
    mass = d.mass;
    drag = d.drag;
    angularDrag = d.angularDrag;
    useGravity = d.useGravity;
    isKinematic = d.isKinematic;
    constraints = d.constraints;
}

Rigidbody::~Rigidbody() {
    if (impl_->pw) impl_->pw->remove(*this);
}

void Rigidbody::Awake() {
    world().service<PhysicsWorld>().add(*this);
}
void Rigidbody::OnEnable() {}
void Rigidbody::OnDisable() {}
void Rigidbody::OnDestroy() {
    if (impl_->pw) impl_->pw->remove(*this);
}

Vec3 Rigidbody::velocity() const {
    return toRl(impl_->body->getLinearVelocity());
}
// Setting zero does not wake a sleeping body, as it has nothing new to do.
void Rigidbody::setVelocity(const Vec3& v) {
    impl_->body->setLinearVelocity(toBt(v));
    if (v != Vec3(0)) impl_->body->activate(true);
}
Vec3 Rigidbody::angularVelocity() const {
    return toRl(impl_->body->getAngularVelocity());
}
void Rigidbody::setAngularVelocity(const Vec3& w) {
    Vec3 c = w;
    const float n = glm::length(c);
    // Scales the whole vector so the spin axis is kept: length 100 with a limit of 50 is
    // multiplied by 0.5. The n > 0 test prevents a division by zero if the limit is negative.
    if (n > maxAngularVelocity && n > 0) c *= maxAngularVelocity / n;
    impl_->body->setAngularVelocity(toBt(c));
    if (w != Vec3(0)) impl_->body->activate(true);
}

Vec3 Rigidbody::position() const {
    return transform().position();
}
Quat Rigidbody::rotation() const {
    return transform().rotation();
}
// A teleport: the step notices that the transform no longer holds the pose it wrote.
void Rigidbody::setPosition(const Vec3& p) {
    transform().setPosition(p);
    impl_->body->activate(true);
}
void Rigidbody::setRotation(const Quat& q) {
    transform().setRotation(q);
    impl_->body->activate(true);
}
// Only stores the target, so position() still gives the old pose and a second call before the step
// replaces the first.
void Rigidbody::MovePosition(const Vec3& p) {
    impl_->movePos = true;
    impl_->movePosTarget = p;
    impl_->body->activate(true);
}
void Rigidbody::MoveRotation(const Quat& q) {
    impl_->moveRot = true;
    impl_->moveRotTarget = q;
    impl_->body->activate(true);
}

Vec3 Rigidbody::centerOfMass() const {
    impl_->noticeComField();
    return impl_->com();
}
void Rigidbody::setCenterOfMass(const Vec3& local) {
    centerOfMassField = local;
    // Keeping lastComField equal to the field marks this value as already seen.
    impl_->lastComField = local;
    impl_->comSet = true;
}
void Rigidbody::ResetCenterOfMass() {
    impl_->noticeComField();
    impl_->comSet = false;
}
Vec3 Rigidbody::worldCenterOfMass() const {
    return position() + math::Rotate(rotation(), centerOfMass());
}

void Rigidbody::setKinematic(bool on) {
    isKinematic = on;
}
void Rigidbody::setConstraints(int c) {
    constraints = c;
}
void Rigidbody::setMass(float m) {
    // Callers divide by mass, so it stays above zero. The field is public and can be written
    // directly, which is why AddForce clamps it again.
    mass = std::max(m, 1e-7f);
}

namespace {
// Converts a call's value into an impulse (or angular impulse) of the next step.
float linearScale(ForceMode mode, float m, float dt) {
    // AddForce divides the result by mass. For a value of 10, 2 kg and dt 0.02, Force adds 0.1 to
    // the velocity, Acceleration 0.2, Impulse 5 and VelocityChange 10.
    switch (mode) {
    case ForceMode::Force:
        return dt;
    case ForceMode::Acceleration:
        return m * dt;
    case ForceMode::Impulse:
        return 1;
    case ForceMode::VelocityChange:
        return m;
    }
    return 1;
}
float fixedDt(const Component& c) {
    return c.world().time().fixedDeltaTime;
}
} // namespace

void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
    // A kinematic body drops the force altogether; it is not kept for when the body becomes
    // dynamic.
    if (isKinematic) return;
    const float m = std::max(mass, 1e-7f);
    impl_->dv += f * (linearScale(mode, m, fixedDt(*this)) / m);
    impl_->body->activate(true);
}

void Rigidbody::AddRelativeForce(const Vec3& f, ForceMode mode) {
    AddForce(math::Rotate(rotation(), f), mode);
}

void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) {
    if (isKinematic) return;
    const float dt = fixedDt(*this);
    switch (mode) {
    case ForceMode::Force:
        // Inertia differs per axis, so this takes a matrix where AddForce needs only a division by
        // mass.
        impl_->dw += impl_->invInertiaWorld() * (t * dt);
        break;
    case ForceMode::Impulse:
        impl_->dw += impl_->invInertiaWorld() * t;
        break;
    // The mass-free modes give the angular acceleration or velocity change directly.
    case ForceMode::Acceleration:
        impl_->dw += t * dt;
        break;
    case ForceMode::VelocityChange:
        impl_->dw += t;
        break;
    }
    impl_->body->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vec3& t, ForceMode mode) {
    AddTorque(math::Rotate(rotation(), t), mode);
}

void Rigidbody::AddForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
    if (isKinematic) return;
    AddForce(f, mode);
    // The lever arm runs from the centre of mass, so a force through that point adds no spin. A
    // force (0, 0, 10) applied 1 unit along +x gives a torque of (0, -10, 0).
    AddTorque(glm::cross(p - worldCenterOfMass(), f), mode);
}

void Rigidbody::AddExplosionForce(float force, const Vec3& centre, float radius, float up, ForceMode mode) {
    if (isKinematic) return;
    // The point of the body's colliders nearest the centre; the centre of mass when the centre is
    // inside one, or when the body has no colliders.
    const Vec3 com = worldCenterOfMass();
    Vec3 p = com;
    float best = 1e30f;
    bool inside = false;
    for (Collider* c : GetComponentsInChildren<Collider>()) {
        // A child collider may belong to another body nested below this one.
        if (!c->enabled() || c->attachedRigidbody() != this) continue;
        const Vec3 q = c->ClosestPoint(centre);
        const float d = glm::length(q - centre);
        if (d <= 1e-6f) inside = true;
        if (d < best) {
            best = d;
            p = q;
        }
    }
    // From inside, the nearest point is the centre itself, which would leave no direction to push
    // in.
    if (inside) p = com;
    const float d = glm::length(p - centre);
    if (radius > 0 && d > radius) return;
    // Falls off linearly: force 100, radius 10 and distance 4 give 60. A radius of zero or less
    // means no limit and no falloff.
    const float f = radius > 0 ? force * (1 - d / radius) : force;
    // Lowering the origin tilts the push upwards but leaves the strength alone, since d was
    // measured from the real centre.
    const Vec3 from = centre - Vec3(0, up, 0);
    const Vec3 dir = math::Normalized(p - from);
    AddForceAtPosition(dir * f, p, mode);
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& p) const {
    // Adds the spin's share, which grows with distance from the centre of mass.
    return velocity() + glm::cross(angularVelocity(), p - worldCenterOfMass());
}

bool Rigidbody::IsSleeping() const {
    // A body outside the world never counts as sleeping.
    return impl_->inWorld && !impl_->body->isActive();
}
void Rigidbody::WakeUp() {
    impl_->body->activate(true);
}

static const Registrar<Rigidbody> regRigidbody("Rigidbody", [](TypeBuilder<Rigidbody>& t) {
    t.field("mass", &Rigidbody::mass);
    t.field("drag", &Rigidbody::drag);
    t.field("angularDrag", &Rigidbody::angularDrag);
    t.field("useGravity", &Rigidbody::useGravity);
    t.field("isKinematic", &Rigidbody::isKinematic);
    t.field("constraints", &Rigidbody::constraints);
    t.field("maxAngularVelocity", &Rigidbody::maxAngularVelocity);
    // Exposes the raw field, so a write through it bypasses setCenterOfMass and its comSet flag.
    t.field("centerOfMass", &Rigidbody::centerOfMassField);
    t.method("WakeUp", &Rigidbody::WakeUp);
    t.method("ResetCenterOfMass", &Rigidbody::ResetCenterOfMass);
});

static const Registrar<RigidbodyDesc> regRigidbodyDesc("RigidbodyDesc", [](TypeBuilder<RigidbodyDesc>& t) {
    t.field("mass", &RigidbodyDesc::mass);
    t.field("drag", &RigidbodyDesc::drag);
    t.field("angularDrag", &RigidbodyDesc::angularDrag);
    t.field("useGravity", &RigidbodyDesc::useGravity);
    t.field("isKinematic", &RigidbodyDesc::isKinematic);
    t.field("constraints", &RigidbodyDesc::constraints);
});

} // namespace rl
