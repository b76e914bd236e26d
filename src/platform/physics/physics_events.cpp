// Physics events: touching collider pairs read from Bullet's manifolds after the step, compared
// with the last step's, and dispatched to the components once the step is over.
#include <algorithm>

#include "platform/physics/physics_internal.hpp"

namespace rl {

using phys::handleOf;

namespace {

// Contacts count as touching up to this separation, so resting bodies do not flicker between
// touching and not from one step to the next.
constexpr float kContactSlop = 0.01f;

} // namespace

Collider::Impl* PhysicsWorld::State::findCollider(std::uint64_t id) const {
    // Colliders are registered in increasing id order.
    auto it = std::lower_bound(colliders.begin(), colliders.end(), id,
                               [](const Collider::Impl* c, std::uint64_t v) { return c->id < v; });
    return (it != colliders.end() && (*it)->id == id) ? *it : nullptr;
}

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
            if (index >= 0 && static_cast<std::size_t>(index) < ch.size())
                return ch[static_cast<std::size_t>(index)].first;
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
        (info.trigger ? s.triggerEvents : s.contactEvents)
            .push_back({stay ? State::Phase::Stay : State::Phase::Enter, info});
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
    for (auto& comp : own.components())
        out.emplace_back(comp.get());
    Rigidbody* rb = c.impl()->owner ? c.impl()->owner->self : nullptr;
    if (rb && &rb->gameObject() != &own)
        for (auto& comp : rb->gameObject().components())
            out.emplace_back(comp.get());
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
        for (ContactPoint& p : col.contacts)
            p.normal = -p.normal;
    return col;
}

} // namespace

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
                case State::Phase::Enter:
                    c.OnTriggerEnter(*other);
                    break;
                case State::Phase::Stay:
                    c.OnTriggerStay(*other);
                    break;
                case State::Phase::Exit:
                    c.OnTriggerExit(*other);
                    break;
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
                case State::Phase::Enter:
                    c.OnCollisionEnter(col);
                    break;
                case State::Phase::Stay:
                    c.OnCollisionStay(col);
                    break;
                case State::Phase::Exit:
                    c.OnCollisionExit(col);
                    break;
                }
            });
        }
    }
}

} // namespace rl
