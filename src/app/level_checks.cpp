#include "app/level_checks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "app/level_layout.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "world/level_route.hpp"

namespace rl::levelcheck {

namespace {

const Vec3 kUp{0, 1, 0};
const Vec3 kDown{0, -1, 0};
constexpr float kProbeDepth = 10; // how far below the route a probe looks for ground
constexpr float kRiderHeight = 1.2f;
constexpr float kRiderRadius = 0.5f;
constexpr float kVolumeCore = 0.3f; // the middle of a trigger volume that a rider rides through

std::string metres(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f m", static_cast<double>(v));
    return b;
}

std::string position(const Vec3& p) {
    char b[64];
    std::snprintf(b, sizeof b, "(%.1f, %.1f, %.1f)", static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.z));
    return b;
}

float flatDistance(const Vec3& a, const Vec3& b) {
    return std::hypot(b.x - a.x, b.z - a.z);
}

bool isStaticSolid(const Collider& c) {
    return !c.isTrigger && !c.attachedRigidbody();
}

// The first static solid along a ray, passing through moving bodies (bikes, opponents, crates):
// they are not part of the level's build.
struct Surface {
    bool found = false;
    Vec3 point{0};
    Collider* collider = nullptr;
};

Surface firstStatic(PhysicsWorld& physics, Vec3 from, const Vec3& dir, float length) {
    for (int tries = 0; tries < 8 && length > 0; ++tries) {
        RaycastHit hit;
        if (!physics.raycast(from, dir, hit, length, Physics::AllLayers, false)) return {};
        if (hit.collider && isStaticSolid(*hit.collider)) return {true, hit.point, hit.collider};
        const float past = hit.distance + 0.05f;
        from += dir * past;
        length -= past;
    }
    return {};
}

// Consecutive samples along the route with the same fault, reported as one stretch.
class Stretches {
public:
    explicit Stretches(float step) : step_(step) {}
    void add(float along, const std::string& what = {}) {
        if (!list_.empty() && list_.back().what == what && along - list_.back().to <= step_ * 1.5f)
            list_.back().to = along;
        else
            list_.push_back({along, along, what});
    }
    // One sentence per stretch: `head` (given the stretch's `what`) and where it lies.
    template <class Head>
    void report(std::vector<std::string>& out, const Limits& limits, const Head& head) const {
        const int shown = std::min(static_cast<int>(list_.size()), limits.stretchesShown);
        for (int i = 0; i < shown; ++i) {
            const Stretch& s = list_[static_cast<std::size_t>(i)];
            const std::string where =
                s.from == s.to ? "at " + metres(s.from) : "from " + metres(s.from) + " to " + metres(s.to);
            out.push_back(head(s.what) + " " + where + " along it");
        }
        if (const std::size_t more = list_.size() - static_cast<std::size_t>(shown); more > 0)
            out.push_back(head(list_[static_cast<std::size_t>(shown)].what) + " in " + std::to_string(more) +
                          " more stretch" + (more == 1 ? "" : "es") + " along it");
    }

private:
    struct Stretch {
        float from, to;
        std::string what;
    };
    float step_;
    std::vector<Stretch> list_;
};

class Checker {
public:
    Checker(World& world, const Layout& layout, const Limits& limits)
        : physics_(world.service<PhysicsWorld>()), layout_(layout), limits_(limits) {}

    std::vector<std::string> run() {
        if (!layout_.missing.empty()) return {layout_.missing};
        if (const LevelRoute* route = layout_.route) {
            if (routeShape(*route)) {
                alongTheRoad(*route);
                placements(*route);
            }
        } else {
            problems_.push_back("no LevelRoute on " + layout_.where);
        }
        guides();
        buriedTriggers();
        return std::move(problems_);
    }

private:
    // At least two points, no gap, a width.
    bool routeShape(const LevelRoute& route) {
        const auto& pts = route.points;
        if (pts.size() < 2) {
            problems_.push_back("the route has " + std::to_string(pts.size()) + " point" +
                                (pts.size() == 1 ? "" : "s") + "; a road needs at least two");
            return false;
        }
        if (!(route.width > 0)) {
            problems_.push_back("the route's width is " + metres(route.width));
            return false;
        }
        for (std::size_t i = 1; i < pts.size(); ++i) {
            const float d = glm::length(pts[i] - pts[i - 1]);
            if (d > limits_.maxStep)
                problems_.push_back("the route has a gap of " + metres(d) + " between its points " +
                                    std::to_string(i - 1) + " and " + std::to_string(i) +
                                    " (steps of at most " + metres(limits_.maxStep) + ")");
        }
        return true;
    }

    // Probes every few metres: ground under the centre line, nothing solid in a rider's way, and
    // ground (or a barrier) out to the road's edges plus the margin on both sides.
    void alongTheRoad(const LevelRoute& route) {
        const float reach = route.width / 2 + limits_.margin;
        Stretches noGround(limits_.sampleStep), blocked(limits_.sampleStep);
        Stretches openLeft(limits_.sampleStep), openRight(limits_.sampleStep);
        const float length = route.length();
        for (float s = 0;; s = std::min(s + limits_.sampleStep, length)) {
            const Vec3 p = route.pointAt(s);
            const Surface ground =
                firstStatic(physics_, p + kUp * limits_.clearance, kDown, limits_.clearance + kProbeDepth);
            const bool grounded = ground.found && ground.point.y >= p.y - limits_.heightTolerance;
            if (!grounded)
                noGround.add(s);
            else if (ground.point.y > p.y + limits_.heightTolerance)
                blocked.add(s, ground.collider->gameObject().name);
            else
                ground_.insert(ground.collider);
            if (const Collider* solid =
                    solidAt(p + kUp * kRiderHeight, kRiderRadius, nullptr, ground.collider))
                blocked.add(s, solid->gameObject().name);
            // Where the road itself has no ground, its edges have none either: one fault, said once.
            if (grounded) {
                const float h = route.headingAt(s) * math::Deg2Rad;
                const Vec3 right{std::cos(h), 0, -std::sin(h)};
                if (!held(p, -right, reach)) openLeft.add(s);
                if (!held(p, right, reach)) openRight.add(s);
            }
            if (s >= length) break;
        }
        noGround.report(problems_, limits_,
                        [](const std::string&) { return std::string("no ground under the route"); });
        blocked.report(problems_, limits_,
                       [](const std::string& what) { return "the route runs into the solid " + what; });
        for (const auto& [side, open] : {std::pair{"left", &openLeft}, std::pair{"right", &openRight}})
            open->report(problems_, limits_, [&, side = side](const std::string&) {
                return "no ground or barrier within " + metres(reach) + " " + side + " of the route";
            });
    }

    // Ground within the road's height at the edge point, or a barrier between the road and it.
    bool held(const Vec3& p, const Vec3& outward, float reach) {
        const Vec3 edge = p + outward * reach;
        const Surface s =
            firstStatic(physics_, edge + kUp * limits_.clearance, kDown, limits_.clearance + kProbeDepth);
        if (s.found && s.point.y >= p.y - limits_.heightTolerance) return true;
        return firstStatic(physics_, p + kUp, outward, reach).found;
    }

    // A static solid touching a small sphere, other than the road's ground, a `floor` and the
    // object `self` (with its parents and children) the sphere belongs to.
    const Collider* solidAt(const Vec3& centre, float radius, const GameObject* self,
                            const Collider* floor = nullptr) {
        for (Collider* c : physics_.overlapSphere(centre, radius, Physics::AllLayers)) {
            if (!isStaticSolid(*c) || ground_.count(c) || c == floor) continue;
            const GameObject& go = c->gameObject();
            if (self &&
                (go.transform().IsChildOf(self->transform()) || self->transform().IsChildOf(go.transform())))
                continue;
            return c;
        }
        return nullptr;
    }

    // Where a mark stands along the route; a mark off the road is a problem. NaN when it is missing.
    float placed(const LevelRoute& route, const Mark& m) {
        if (!m.object) {
            problems_.push_back("no " + m.describe());
            return NAN;
        }
        const LevelRoute::Projection p = route.project(m.object->transform().position());
        const float allowed = route.width / 2 + limits_.margin;
        if (p.offset > allowed)
            problems_.push_back(m.describe() + " is " + metres(p.offset) + " off the route (at most " +
                                metres(allowed) + ")");
        return p.along;
    }

    // The start, then the check points and the finish, at increasing distances along the route;
    // the rest of the level's objects on the road in any order.
    void placements(const LevelRoute& route) {
        const float startAlong = placed(route, layout_.start);
        if (GameObject* start = layout_.start.object) {
            const Vec3 f = start->transform().forward();
            const float heading = std::atan2(f.x, f.z) * math::Rad2Deg;
            const float turn = std::fabs(math::DeltaAngle(route.headingAt(startAlong), heading));
            if (turn > limits_.startTurn)
                problems_.push_back("the " + layout_.start.describe() + " faces " +
                                    std::to_string(std::lround(turn)) + " degrees away from the road");
        }
        std::vector<const Mark*> order;
        for (const Mark& m : layout_.checkPoints)
            order.push_back(&m);
        order.push_back(&layout_.finish);
        const Mark* previous = &layout_.start;
        float previousAlong = startAlong;
        for (const Mark* m : order) {
            const float along = placed(route, *m);
            if (std::isnan(along)) continue;
            if (!std::isnan(previousAlong) && along <= previousAlong) {
                const std::string verb = previous == &layout_.start ? " is not past the " : " comes before ";
                problems_.push_back(m->describe() + " (" + metres(along) + " along the route)" + verb +
                                    previous->describe() + " (" + metres(previousAlong) + ")");
            }
            previous = m;
            previousAlong = along;
        }
        for (const Mark& m : layout_.alongRoad)
            placed(route, m);
    }

    // One guide per check point and one for the finish, each at its target, in order. Guides are
    // matched to targets in order: a guide at a later target leaves the ones between without a
    // guide, unless a later guide stands at them (then that one is out of order). A guide at no
    // target, or at a target already guided to, is named; so is every target left without a guide.
    void guides() {
        if (!layout_.guided) return;
        if (!layout_.guidesMissing.empty()) {
            problems_.push_back(layout_.guidesMissing);
            return;
        }
        std::vector<const Mark*> targets;
        for (const Mark& m : layout_.checkPoints)
            targets.push_back(&m);
        targets.push_back(&layout_.finish);
        std::vector<const Mark*> guidedBy(targets.size(), nullptr);
        std::size_t next = 0; // the first target no guide in order has reached
        const Mark* last = nullptr;
        for (const Mark& g : layout_.guides) {
            if (!g.object) {
                problems_.push_back(g.describe() + " is an empty place in the list");
                ++next;
                continue;
            }
            std::size_t k = next;
            while (k < targets.size() && !at(*g.object, *targets[k]))
                ++k;
            if (k < targets.size()) {
                guidedBy[k] = &g;
                next = k + 1;
                last = &g;
                continue;
            }
            const std::size_t before = nearestTarget(*g.object, targets);
            if (before < targets.size() && at(*g.object, *targets[before])) {
                if (const Mark* earlier = guidedBy[before])
                    problems_.push_back(g.describe() + " stands at " + targets[before]->describe() +
                                        ", which " + earlier->describe() + " already guides to");
                else
                    problems_.push_back(g.describe() + " stands at " + targets[before]->describe() +
                                        ", out of order (" +
                                        (last ? last->describe() : std::string("a guide")) +
                                        " before it stands further along)");
                guidedBy[before] = &g;
            } else if (before < targets.size()) {
                problems_.push_back(g.describe() + " stands at no target (the nearest, " +
                                    targets[before]->describe() + ", is " +
                                    metres(flatDistance(g.object->transform().position(),
                                                        targets[before]->object->transform().position())) +
                                    " away)");
            } else {
                problems_.push_back(g.describe() + " stands at no target");
            }
        }
        for (std::size_t t = 0; t < targets.size(); ++t)
            if (!guidedBy[t])
                problems_.push_back("no " + layout_.guideRole + " for " + targets[t]->describe());
    }

    // Whether a guide stands at a target, on the ground plane.
    [[nodiscard]] bool at(const GameObject& guide, const Mark& target) const {
        return target.object && flatDistance(guide.transform().position(),
                                             target.object->transform().position()) <= limits_.guideReach;
    }

    // The index of the target nearest to a guide; targets.size() when none exists.
    [[nodiscard]] static std::size_t nearestTarget(const GameObject& guide,
                                                   const std::vector<const Mark*>& targets) {
        std::size_t best = targets.size();
        float bestDistance = INFINITY;
        for (std::size_t t = 0; t < targets.size(); ++t)
            if (const GameObject* o = targets[t]->object) {
                const float d = flatDistance(guide.transform().position(), o->transform().position());
                if (d < bestDistance) bestDistance = d, best = t;
            }
        return best;
    }

    // The middle of every trigger volume must be free of solids other than the ground it stands on.
    void buriedTriggers() {
        for (const Mark& t : layout_.triggers) {
            const Collider* volume = nullptr;
            for (const Collider* c : t.object->GetComponents<Collider>())
                if (c->isTrigger && !volume) volume = c;
            if (!volume) continue;
            const Vec3 centre = t.object->transform().TransformPoint(volume->center);
            // A ray from inside a solid does not see that solid: the floor found is what lies under it.
            const Surface floor = firstStatic(physics_, centre, kDown, 1000);
            if (const Collider* solid = solidAt(centre, kVolumeCore, t.object, floor.collider))
                problems_.push_back(t.describe() + " at " + position(centre) + " sits inside the solid " +
                                    solid->gameObject().name);
        }
    }

    PhysicsWorld& physics_;
    const Layout& layout_;
    const Limits& limits_;
    std::unordered_set<const Collider*> ground_; // what the road stands on: never an obstacle
    std::vector<std::string> problems_;
};

} // namespace

std::vector<std::string> checkLayout(World& world, const Layout& layout, const Limits& limits) {
    return Checker(world, layout, limits).run();
}

} // namespace rl::levelcheck
