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
    btCollisionDispatcher& d = *s.dispatcher;
    const int nm = d.getNumManifolds();
    // 1. The points that count, with their pairs, in Bullet's order.
    s.reads.clear();
    for (int i = 0; i < nm; ++i) {
        const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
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
            s.reads.push_back({State::PairKey{swap ? c1->id : c0->id, swap ? c0->id : c1->id}, c0, c1, m, j,
                               static_cast<std::uint32_t>(s.reads.size()), swap, trigger});
        }
    }
    // 2. Grouped by pair, each pair's points in the order read (by their sequence number: a stable
    // sort would take a buffer each time).
    std::sort(s.reads.begin(), s.reads.end(), [](const State::PointRead& x, const State::PointRead& y) {
        return x.key < y.key || (x.key == y.key && x.seq < y.seq);
    });
    s.touchingCount = 0;
    for (std::size_t r = 0; r < s.reads.size(); ++r) {
        const State::PointRead& rd = s.reads[r];
        const bool fresh = r == 0 || !(s.reads[r - 1].key == rd.key);
        if (fresh) {
            if (s.touchingCount == s.touching.size()) s.touching.emplace_back();
            auto& [key, info] = s.touching[s.touchingCount++];
            key = rd.key;
            Rigidbody::Impl* b0 = rd.c0->owner;
            Rigidbody::Impl* b1 = rd.c1->owner;
            info.ca = rd.swap ? rd.c1->self : rd.c0->self;
            info.cb = rd.swap ? rd.c0->self : rd.c1->self;
            info.trigger = rd.trigger;
            const Vec3 va = (rd.swap ? b1 : b0) ? (rd.swap ? b1 : b0)->preStepVelocity : Vec3(0);
            const Vec3 vb = (rd.swap ? b0 : b1) ? (rd.swap ? b0 : b1)->preStepVelocity : Vec3(0);
            info.relVel = vb - va;
            info.sleeping = !rd.manifold->getBody0()->isActive() && !rd.manifold->getBody1()->isActive();
            info.impulse = Vec3(0);
            info.points.clear();
        }
        if (rd.trigger) continue;
        State::PairInfo& info = s.touching[s.touchingCount - 1].second;
        const btManifoldPoint& pt = rd.manifold->getContactPoint(rd.point);
        // Bullet's normal points from body 1 to body 0; ours from b to a.
        const Vec3 n = toRl(pt.m_normalWorldOnB) * (rd.swap ? -1.0f : 1.0f);
        info.impulse += n * pt.getAppliedImpulse();
        ContactPoint cp;
        cp.point = toRl((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
        cp.normal = n;
        cp.separation = pt.getDistance();
        info.points.push_back(cp);
    }

    // 3. Compared with the last step, both in key order.
    const auto holds = [](const std::vector<std::pair<State::PairKey, State::PairInfo>>& list, std::size_t n,
                          const State::PairKey& key) {
        const auto end = list.begin() + static_cast<std::ptrdiff_t>(n);
        const auto it = std::lower_bound(list.begin(), end, key,
                                         [](const auto& e, const State::PairKey& k) { return e.first < k; });
        return it != end && it->first == key;
    };
    s.triggerEvents.clear();
    s.contactEvents.clear();
    for (std::size_t i = 0; i < s.touchingCount; ++i) {
        const auto& [key, info] = s.touching[i];
        const bool stay = holds(s.previous, s.previousCount, key);
        if (stay && info.sleeping) continue;
        (info.trigger ? s.triggerEvents : s.contactEvents)
            .push_back({stay ? State::Phase::Stay : State::Phase::Enter, &info});
    }
    // Pairs that came apart. A side that was destroyed, deactivated or disabled gets no exit.
    for (std::size_t i = 0; i < s.previousCount; ++i) {
        const auto& [key, info] = s.previous[i];
        if (holds(s.touching, s.touchingCount, key)) continue;
        const Collider::Impl* a = s.findCollider(key.a);
        const Collider::Impl* b = s.findCollider(key.b);
        if (!a || !b || !a->active || !b->active || !info.ca || !info.cb) continue;
        (info.trigger ? s.triggerEvents : s.contactEvents).push_back({State::Phase::Exit, &info});
    }
    // The events' entries stay where they are until the next step's gathering.
    s.previous.swap(s.touching);
    std::swap(s.previousCount, s.touchingCount);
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

// What the receiver on side a (or b) is told of the other side; an exit carries no contacts and no
// impulse. Written into `col`, whose contact list keeps its room from one event to the next.
void collisionFor(Collision& col, Collider& other, const PhysicsWorld::State::PairInfo& info, bool forA,
                  bool exit) {
    col.collider = &other;
    col.rigidbody = other.impl()->owner ? other.impl()->owner->self : nullptr;
    col.gameObject = &other.gameObject();
    col.transform = &other.transform();
    // Velocity of the other side relative to the receiver.
    col.relativeVelocity = forA ? info.relVel : -info.relVel;
    col.impulse = exit ? Vec3(0) : (forA ? info.impulse : -info.impulse);
    col.contacts.clear();
    if (exit) return;
    col.contacts.insert(col.contacts.end(), info.points.begin(), info.points.end());
    if (!forA)
        for (ContactPoint& p : col.contacts)
            p.normal = -p.normal;
}

} // namespace

void PhysicsWorld::dispatchEvents() {
    State& s = *state_;
    std::vector<Ref<Component>>& targets = s.receivers;
    auto deliver = [&](Collider& self, auto&& call) {
        if (!self.alive()) return;
        receivers(self, targets);
        for (Ref<Component>& r : targets) {
            Component* c = r.get();
            if (!c || !c->gameObject().activeInHierarchy()) continue;
            call(*c);
        }
    };
    // Triggers first, then contacts; the lists are emptied before any callback runs.
    std::vector<State::Event>& events = s.dispatching;
    events.clear();
    events.insert(events.end(), s.triggerEvents.begin(), s.triggerEvents.end());
    const std::size_t triggerCount = events.size();
    events.insert(events.end(), s.contactEvents.begin(), s.contactEvents.end());
    s.triggerEvents.clear();
    s.contactEvents.clear();
    for (std::size_t i = 0; i < triggerCount; ++i) {
        const State::Event& e = events[i];
        for (int side = 0; side < 2; ++side) {
            Collider* self = (side == 0 ? e.info->ca : e.info->cb).get();
            Collider* other = (side == 0 ? e.info->cb : e.info->ca).get();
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
    for (std::size_t i = triggerCount; i < events.size(); ++i) {
        const State::Event& e = events[i];
        for (int side = 0; side < 2; ++side) {
            Collider* self = (side == 0 ? e.info->ca : e.info->cb).get();
            Collider* other = (side == 0 ? e.info->cb : e.info->ca).get();
            if (!self || !other) continue;
            Collision& col = s.collision;
            collisionFor(col, *other, *e.info, side == 0, e.phase == State::Phase::Exit);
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
