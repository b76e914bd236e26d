// The ray-cast wheel. Per physics step, before Bullet solves contacts:
//   1. a ray from the wheel centre (top of travel) down the wheel's up axis, d + r long;
//   2. the suspension force m_s (w.g) + k j + b j', with the damper taken implicitly so that
//      stiff dampers on light sprung masses stay stable at 50 Hz;
//   3. the wheel's spin from motor torque and damping, the brake holding it when it can;
//   4. tyre impulses along the ground from the friction curves, each limited to the impulse that
//      would cancel the slip velocity, so a resting vehicle neither creeps nor jitters.
#include "platform/physics/wheel_collider.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.hpp"
#include "platform/physics/physics_internal.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

namespace {
constexpr float kTwoPi = 6.283185307179586f;
}

float phys::frictionCurve(const WheelFrictionCurve& c, float slip) {
    const float s = std::fabs(slip);
    const float se = std::max(c.extremumSlip, 1e-6f);
    float f;
    if (s < se) {
        const float a = s / se;
        f = c.extremumValue * (-a * a * a + a * a + a);
    } else if (s < c.asymptoteSlip) {
        const float b = (s - se) / (c.asymptoteSlip - se);
        f = c.extremumValue + (c.asymptoteValue - c.extremumValue) * (3 * b * b - 2 * b * b * b);
    } else {
        f = c.asymptoteValue;
    }
    f *= c.stiffness;
    return slip < 0 ? -f : f;
}

float WheelFrictionCurve::evaluate(float slip) const {
    return phys::frictionCurve(*this, slip);
}

WheelCollider::WheelCollider() : impl_(std::make_unique<Impl>()) {
    impl_->self = this;
    impl_->extension = suspensionDistance;
}
WheelCollider::~WheelCollider() {
    if (impl_->pw) impl_->pw->remove(*this);
}

void WheelCollider::OnEnable() {
    if (!impl_->pw) world().service<PhysicsWorld>().add(*this);
}
void WheelCollider::OnDisable() {
    impl_->grounded = false;
    impl_->hit = WheelHit{};
}
void WheelCollider::OnDestroy() {
    if (impl_->pw) impl_->pw->remove(*this);
}

float WheelCollider::rpm() const {
    return impl_->omega * 60.0f / kTwoPi;
}
bool WheelCollider::isGrounded() const {
    return impl_->grounded && enabled();
}
bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!isGrounded()) return false;
    hit = impl_->hit;
    return true;
}
float WheelCollider::sprungMass() const {
    return impl_->sprungMass;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
    const Transform& t = transform();
    const Quat rot = t.rotation();
    position = t.TransformPoint(center) - phys::rotate(rot, Vec3(0, 1, 0)) * impl_->extension;
    rotation = rot * impl_->steered(steerAngle) * math::Euler(impl_->spin, 0, 0);
}

namespace {

// Sprung masses from the wheel positions and the centre of mass (body-local, ground plane):
// the least-norm split that balances weight and moments, without negative shares.
void sprungMasses(Rigidbody::Impl& b) {
    const auto& ws = b.wheels;
    const float m = b.self->mass;
    const std::size_t n = ws.size();
    if (n == 0) return;
    const Transform& bt = b.self->transform();
    const Vec3 bodyScale = bt.lossyScale();
    // Scratch kept between steps: a step allocates nothing.
    static thread_local std::vector<Vec3> p;
    static thread_local std::vector<float> share;
    p.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const WheelCollider& w = *ws[i]->self;
        const Transform& t = w.transform();
        if (t.parent() == &bt) {
            // The usual set-up: wheel holders are children of the body (local values suffice).
            p[i] =
                (phys::rotate(t.localRotation(), w.center * t.localScale()) + t.localPosition()) * bodyScale;
        } else {
            p[i] = math::Rotate(math::Inverse(bt.rotation()), t.TransformPoint(w.center) - bt.position());
        }
    }
    const Vec3 c = b.com();
    share.assign(n, 1.0f / static_cast<float>(n));
    if (n == 2) {
        const Vec3 d = p[0] - p[1];
        const float dd = d.x * d.x + d.z * d.z;
        if (dd > 1e-8f) {
            const float t = std::clamp(((c.x - p[1].x) * d.x + (c.z - p[1].z) * d.z) / dd, 0.0f, 1.0f);
            share[0] = t;
            share[1] = 1 - t;
        }
    } else if (n > 2) {
        // Solve (A A^T) y = rhs with A = [1; x; z] (3 x n), then shares = A^T y.
        double a[3][3] = {};
        for (std::size_t i = 0; i < n; ++i) {
            const double r[3] = {1, p[i].x, p[i].z};
            for (int u = 0; u < 3; ++u)
                for (int v = 0; v < 3; ++v)
                    a[u][v] += r[u] * r[v];
        }
        const double rhs[3] = {1, c.x, c.z};
        const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        if (std::fabs(det) > 1e-12) {
            double y[3];
            for (int k = 0; k < 3; ++k) {
                double m3[3][3];
                for (int u = 0; u < 3; ++u)
                    for (int v = 0; v < 3; ++v)
                        m3[u][v] = (v == k) ? rhs[u] : a[u][v];
                y[k] = (m3[0][0] * (m3[1][1] * m3[2][2] - m3[1][2] * m3[2][1]) -
                        m3[0][1] * (m3[1][0] * m3[2][2] - m3[1][2] * m3[2][0]) +
                        m3[0][2] * (m3[1][0] * m3[2][1] - m3[1][1] * m3[2][0])) /
                       det;
            }
            float sum = 0;
            for (std::size_t i = 0; i < n; ++i) {
                share[i] = std::max(0.0f, static_cast<float>(y[0] + y[1] * p[i].x + y[2] * p[i].z));
                sum += share[i];
            }
            if (sum > 0)
                for (float& s : share)
                    s /= sum;
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        ws[i]->sprungMass = m * share[i];
}

// The inverse effective mass of the chassis for an impulse along `dir` at offset `r` from its CoM.
float invEffectiveMass(const btRigidBody& body, const btVector3& r, const btVector3& dir) {
    const btVector3 rxd = r.cross(dir);
    return body.getInvMass() + rxd.dot(body.getInvInertiaTensorWorld() * rxd);
}

} // namespace

namespace {

// One grounded wheel's working state during a step.
struct Contact {
    WheelCollider::Impl* wi;
    Rigidbody::Impl* ground;     // a dynamic body under the wheel, or null
    const Rigidbody* groundBody; // any body under the wheel (its velocity counts)
    btVector3 rc;                // contact point relative to the chassis centre of mass
    btVector3 contact;
    Vec3 fwd, side;
    float r, inertia, omega, brakeDw, load;
    float limitF, limitS; // |impulse| the friction curves allow this step
    float wf, ws;         // inverse effective masses along fwd and side
    float jf = 0, js = 0; // accumulated tyre impulses
    bool locked = false;
};

btVector3 groundVelocity(const Rigidbody* rb, const btVector3& p) {
    if (!rb || !rb->impl()->inWorld) return btVector3(0, 0, 0);
    const btRigidBody& gb = *rb->impl()->body;
    return gb.getVelocityInLocalPoint(p - gb.getCenterOfMassPosition());
}

void applyTyre(btRigidBody& body, Contact& c, const Vec3& impulse) {
    body.applyImpulse(toBt(impulse), c.rc);
    if (c.ground)
        c.ground->body->applyImpulse(toBt(-impulse), c.contact - c.ground->body->getCenterOfMassPosition());
}

// The wheel centre has gone below the ground (a hard landing, a push into a slope): the ray from
// it starts inside the ground or behind its face and finds nothing. Looking down onto the centre
// from one radius above finds the surface; when it is floor-like and nothing lies between it and
// the centre (as the underside of a thin deck overhead would), it is the ground, met at full
// compression. Only asked when the usual ray misses, so ordinary contacts are untouched.
bool sunkBelowGround(PhysicsWorld& pw, const Vec3& top, const Vec3& up, float r, int mask,
                     const Rigidbody::Impl& b, RaycastHit& hit) {
    RaycastHit above;
    if (!pw.raycastNoSync(top + up * r, -up, above, r, mask, &b)) return false;
    if (glm::dot(above.normal, up) < 0.5f) return false;
    const float gap = r - above.distance;
    RaycastHit between;
    if (gap > 1e-4f && pw.raycastNoSync(top, up, between, gap, mask, &b)) return false;
    hit = above;
    hit.distance = 0;
    return true;
}

// What every wheel of one body shares during a step.
struct WheelStep {
    PhysicsWorld& pw;
    Rigidbody::Impl& b;
    btRigidBody& body;
    Vec3 g;
    btVector3 com; // the chassis centre of mass
    float dt;
    std::vector<Contact>& contacts;
    std::vector<std::pair<btVector3, btVector3>>& suspension; // impulse, where (relative to com)
};

// One wheel's geometry and spin at the start of the step.
struct WheelPose {
    float r, d, inertia;
    Quat rot;
    Vec3 up, top;  // the wheel's up axis; its centre at the top of travel
    float omega;   // spin after motor torque and the wheel's own damping
    float brakeDw; // the most the brake takes off the spin this step
};

WheelPose wheelPose(const WheelCollider& w, const WheelCollider::Impl& wi, float dt) {
    WheelPose s;
    s.r = std::max(w.radius, 1e-3f);
    s.d = std::max(w.suspensionDistance, 0.0f);
    s.inertia = std::max(0.5f * w.mass * s.r * s.r, 1e-4f);
    const Transform& t = w.transform();
    s.rot = t.rotation();
    s.up = phys::rotate(s.rot, Vec3(0, 1, 0));
    s.top = t.TransformPoint(w.center);
    s.omega = wi.omega + (w.motorTorque - w.wheelDampingRate * wi.omega) * dt / s.inertia;
    s.brakeDw = std::max(w.brakeTorque, 0.0f) * dt / s.inertia;
    return s;
}

// The ray down the wheel's travel, or the ground the wheel centre has sunk below.
bool findGround(WheelStep& st, const WheelCollider& w, const WheelPose& s, RaycastHit& hit) {
    const int mask = st.pw.collisionMaskOf(w.gameObject().layer);
    WheelCollider::Impl& wi = *w.impl();
    WheelRayCache* cache = PhysicsWorld::wheelRayCache ? &wi.rayCache : nullptr;
    return (st.pw.raycastNoSync(s.top, -s.up, hit, s.d + s.r, mask, &st.b, false, cache) &&
            hit.distance <= s.d + s.r) ||
           sunkBelowGround(st.pw, s.top, s.up, s.r, mask, st.b, hit);
}

// A wheel in the air: fully extended, and the brake stops it, never reverses it.
void airborne(WheelCollider::Impl& wi, const WheelPose& s) {
    wi.extension = s.d;
    wi.compression = 0;
    wi.hit = WheelHit{};
    wi.omega = std::fabs(s.omega) <= s.brakeDw ? 0.0f : s.omega - std::copysign(s.brakeDw, s.omega);
}

// Where the wheel touches and what it stands on (a dynamic body under it takes reactions).
Contact contactAt(const WheelStep& st, WheelCollider::Impl* wi, const RaycastHit& hit) {
    Contact c{};
    c.wi = wi;
    c.contact = toBt(hit.point);
    c.rc = c.contact - st.com;
    c.groundBody = hit.rigidbody;
    c.ground = hit.rigidbody ? hit.rigidbody->impl() : nullptr;
    if (c.ground && (!c.ground->inWorld || c.ground->self->isKinematic || c.ground == &st.b))
        c.ground = nullptr;
    return c;
}

// Suspension. The damper works on the compression speed: how fast the chassis point at the contact
// closes on the ground, i.e. its velocity relative to the ground along the ground normal, carried
// onto the travel direction. Motion along the ground does not change the compression, so it must
// not load the damper, however the chassis is pitched (a plain projection on the travel axis would
// read v sin(pitch) at speed). This step's gravity is balanced by the m_s (w.g) term, so it is
// taken out here.
float suspensionForce(const WheelStep& st, const WheelCollider& w, const WheelCollider::Impl& wi,
                      const WheelPose& s, const RaycastHit& hit, const Vec3& vRel) {
    const float dt = st.dt;
    const float ms = std::max(wi.sprungMass, 1e-3f);
    const Vec3 down = -s.up;
    const float j = wi.compression - w.suspensionSpring.targetPosition * s.d;
    Vec3 vPoint = vRel;
    if (st.b.self->useGravity) vPoint -= st.g * dt;
    // A travel axis almost along the ground would blow the ratio up; the ray rarely finds ground
    // there, and 0.2 (78 degrees) keeps the damper bounded.
    const float travelOnNormal = std::max(-glm::dot(hit.normal, down), 0.2f);
    const float jdot = -glm::dot(vPoint, hit.normal) / travelOnNormal;
    const float k = std::max(w.suspensionSpring.spring, 0.0f);
    const float damper = std::max(w.suspensionSpring.damper, 0.0f);
    const float springDamper = (k * j + damper * jdot) / (1 + damper * dt / ms + k * dt * dt / ms);
    return std::max(0.0f, ms * glm::dot(down, st.g) + springDamper);
}

// The suspension impulse on the chassis waits until every wheel has read the velocities; the
// ground under it takes the reaction at once.
void queueSuspension(WheelStep& st, const WheelCollider& w, const WheelPose& s, const Contact& c,
                     float force) {
    const Vec3 restBase = s.top - s.up * (s.d * (1 - w.suspensionSpring.targetPosition) + s.r);
    const Vec3 appPoint = restBase + s.up * w.forceAppPointDistance;
    st.suspension.emplace_back(toBt(s.up * (force * st.dt)), toBt(appPoint) - st.com);
    if (c.ground)
        c.ground->body->applyImpulse(toBt(-s.up * (force * st.dt)),
                                     toBt(appPoint) - c.ground->body->getCenterOfMassPosition());
}

// Tyre frame on the ground.
void tyreFrame(Contact& c, const Quat& rot, const Quat& steer, const Vec3& n) {
    const Quat steered = rot * steer;
    c.fwd = phys::normalized(phys::projectOnPlane(phys::rotate(steered, Vec3(0, 0, 1)), n));
    if (c.fwd == Vec3(0)) c.fwd = phys::rotate(steered, Vec3(0, 0, 1));
    c.side = phys::normalized(glm::cross(n, c.fwd));
}

// Slips from the velocities before any wheel acts, and the impulses the friction curves allow.
// Returns the forward and sideways slips.
std::pair<float, float> prepareTyre(const WheelStep& st, const WheelCollider& w, const WheelPose& s,
                                    Contact& c, float force, const Vec3& v) {
    const float dt = st.dt;
    const float r = s.r;
    const float vf = glm::dot(v, c.fwd);
    const float vs = glm::dot(v, c.side);
    c.r = r;
    c.inertia = s.inertia;
    c.brakeDw = s.brakeDw;
    c.load = force;
    c.wf = invEffectiveMass(st.body, c.rc, toBt(c.fwd));
    c.ws = invEffectiveMass(st.body, c.rc, toBt(c.side));
    // The brake holds the wheel when it can stop it this step; otherwise it only slows it.
    const float omega = s.omega, brakeDw = s.brakeDw;
    c.locked = brakeDw > 0 && std::fabs(omega) <= brakeDw;
    c.omega = c.locked ? 0.0f : (brakeDw > 0 ? omega - std::copysign(brakeDw, omega) : omega);
    const float slipF = (vf - c.omega * r) / std::max({std::fabs(vf), std::fabs(c.omega * r), 0.1f});
    const float slipS = std::atan(vs / (std::fabs(vf) + 0.1f));
    c.limitF = std::fabs(phys::frictionCurve(w.forwardFriction, slipF)) * force * dt;
    c.limitS = std::fabs(phys::frictionCurve(w.sidewaysFriction, slipS)) * force * dt;
    return {slipF, slipS};
}

void recordHit(WheelHit& h, const RaycastHit& hit, const Contact& c, float force, float slipF, float slipS) {
    h.point = hit.point;
    h.normal = hit.normal;
    h.forwardDir = c.fwd;
    h.sidewaysDir = c.side;
    h.force = force;
    h.forwardSlip = slipF;
    h.sidewaysSlip = slipS;
    h.collider = hit.collider;
}

// Step 1 for one wheel: its ray, suspension force and slips.
void senseWheel(WheelStep& st, WheelCollider::Impl* wi) {
    WheelCollider& w = *wi->self;
    if (!wi->active) {
        wi->grounded = false;
        return;
    }
    const WheelPose s = wheelPose(w, *wi, st.dt);
    RaycastHit hit;
    wi->grounded = findGround(st, w, s, hit);
    if (!wi->grounded) {
        airborne(*wi, s);
        return;
    }
    const float ext = std::clamp(hit.distance - s.r, 0.0f, s.d);
    wi->extension = ext;
    wi->compression = s.d - ext;

    Contact c = contactAt(st, wi, hit);
    // The chassis point's velocity over the ground, before any wheel acts (the suspension impulses
    // wait; the ground's reaction does not move the chassis).
    const Vec3 vRel = toRl(st.body.getVelocityInLocalPoint(c.rc) - groundVelocity(hit.rigidbody, c.contact));
    const float force = suspensionForce(st, w, *wi, s, hit, vRel);
    queueSuspension(st, w, s, c, force);
    tyreFrame(c, s.rot, wi->steered(w.steerAngle), hit.normal);
    const auto [slipF, slipS] = prepareTyre(st, w, s, c, force, vRel);
    recordHit(wi->hit, hit, c, force, slipF, slipS);
    st.contacts.push_back(c);
}

// Step 3: a few passes towards zero slip velocity at every contact, each accumulated impulse
// bounded by what its friction curve allows.
void solveTyres(btRigidBody& body, std::vector<Contact>& contacts) {
    constexpr int kPasses = 4;
    for (int pass = 0; pass < kPasses; ++pass) {
        for (Contact& c : contacts) {
            // One reading of the contact's velocity serves both directions: the impulses of this
            // contact are applied together, after both are known.
            const btVector3 vGround = groundVelocity(c.groundBody, c.contact);
            const Vec3 v = toRl(body.getVelocityInLocalPoint(c.rc) - vGround);
            // Along the wheel: the slip is ground speed against tread speed.
            const float u = glm::dot(v, c.fwd) - c.omega * c.r;
            const float spinTerm = c.locked ? 0.0f : c.r * c.r / c.inertia;
            const float jf = std::clamp(c.jf - u / (c.wf + spinTerm), -c.limitF, c.limitF);
            const float djf = jf - c.jf;
            c.jf = jf;
            if (!c.locked) c.omega -= djf * c.r / c.inertia;
            // Across the wheel.
            const float vs = glm::dot(v, c.side);
            const float js = std::clamp(c.js - vs / c.ws, -c.limitS, c.limitS);
            const float djs = js - c.js;
            c.js = js;
            applyTyre(body, c, c.fwd * djf + c.side * djs);
        }
    }
}

// The wheels keep the spin the tyres left them; a locked wheel that the ground pushes harder than
// the brake holds turns after all.
void settleSpins(std::vector<Contact>& contacts, float dt) {
    for (Contact& c : contacts) {
        WheelCollider& w = *c.wi->self;
        if (c.locked && std::fabs(c.jf) * c.r > std::max(w.brakeTorque, 0.0f) * dt)
            c.omega =
                -std::copysign(std::fabs(c.jf) * c.r - std::max(w.brakeTorque, 0.0f) * dt, c.jf) / c.inertia;
        c.wi->omega = c.omega;
    }
}

} // namespace

void phys::stepWheels(PhysicsWorld& pw, Rigidbody::Impl& b, float dt) {
    btRigidBody& body = *b.body;
    if (b.self->isKinematic) return;
    sprungMasses(b);
    static thread_local std::vector<Contact> contacts;
    static thread_local std::vector<std::pair<btVector3, btVector3>> suspension;
    contacts.clear();
    suspension.clear();
    WheelStep st{pw, b, body, pw.gravity(), body.getCenterOfMassPosition(), dt, contacts, suspension};

    // 1. Rays, suspension forces and slips, all from the velocities before any wheel acts.
    for (WheelCollider::Impl* wi : b.wheels)
        senseWheel(st, wi);
    // 2. Suspension impulses, all together.
    for (auto& [impulse, at] : suspension)
        body.applyImpulse(impulse, at);
    // 3. Tyre impulses.
    solveTyres(body, contacts);
    settleSpins(contacts, dt);
}

void phys::afterStepWheel(WheelCollider::Impl& w, float dt) {
    w.spin = std::fmod(w.spin + w.omega * dt * math::Rad2Deg, 360.0f);
}

static const Registrar<WheelFrictionCurve>
    regCurve("WheelFrictionCurve", [](TypeBuilder<WheelFrictionCurve>& t) {
        t.field("extremumSlip", &WheelFrictionCurve::extremumSlip);
        t.field("extremumValue", &WheelFrictionCurve::extremumValue);
        t.field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip);
        t.field("asymptoteValue", &WheelFrictionCurve::asymptoteValue);
        t.field("stiffness", &WheelFrictionCurve::stiffness);
    });
static const Registrar<JointSpring> regSpring("JointSpring", [](TypeBuilder<JointSpring>& t) {
    t.field("spring", &JointSpring::spring);
    t.field("damper", &JointSpring::damper);
    t.field("targetPosition", &JointSpring::targetPosition);
});
static const Registrar<WheelHit> regHit("WheelHit", [](TypeBuilder<WheelHit>& t) {
    t.field("point", &WheelHit::point);
    t.field("normal", &WheelHit::normal);
    t.field("forwardDir", &WheelHit::forwardDir);
    t.field("sidewaysDir", &WheelHit::sidewaysDir);
    t.field("force", &WheelHit::force);
    t.field("forwardSlip", &WheelHit::forwardSlip);
    t.field("sidewaysSlip", &WheelHit::sidewaysSlip);
});
static const Registrar<WheelCollider> regWheel("WheelCollider", [](TypeBuilder<WheelCollider>& t) {
    t.field("center", &WheelCollider::center);
    t.field("radius", &WheelCollider::radius);
    t.field("mass", &WheelCollider::mass);
    t.field("wheelDampingRate", &WheelCollider::wheelDampingRate);
    t.field("suspensionDistance", &WheelCollider::suspensionDistance);
    t.field("forceAppPointDistance", &WheelCollider::forceAppPointDistance);
    t.field("suspensionSpring", &WheelCollider::suspensionSpring);
    t.field("forwardFriction", &WheelCollider::forwardFriction);
    t.field("sidewaysFriction", &WheelCollider::sidewaysFriction);
    t.field("motorTorque", &WheelCollider::motorTorque);
    t.field("brakeTorque", &WheelCollider::brakeTorque);
    t.field("steerAngle", &WheelCollider::steerAngle);
});

} // namespace rl
