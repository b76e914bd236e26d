#include "gameplay/road_rescue.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/reflect/registry.hpp"
#include "shared/body_ops.hpp"
#include "world/level_route.hpp"

namespace rl {

namespace {
// A bike is put down this far above the ground (it settles onto its wheels, as at a level's start)
// when the level's start pose says nothing better.
constexpr float kDefaultClearance = 0.6f;
// Ground is looked for from this far above a point, so a point hung in the air (an arrow over the
// road) still finds the road under it.
constexpr float kProbeHeight = 50;
constexpr float kProbeLength = 1000;

Vec3 flat(const Vec3& v) {
    return {v.x, 0, v.z};
}
} // namespace

float RoadRescue::alongSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 ab = flat(b - a);
    const float len2 = glm::dot(ab, ab);
    if (len2 <= 1e-8f) return 0;
    return glm::dot(flat(p - a), ab) / len2;
}

float RoadRescue::groundDistance(const Vec3& p, const Vec3& a, const Vec3& b) {
    const float t = std::clamp(alongSegment(p, a, b), 0.0f, 1.0f);
    const Vec3 nearest = flat(a) + flat(b - a) * t;
    return glm::length(flat(p) - nearest);
}

float RoadRescue::turnTowards(const Vec3& from, const Vec3& forward, const Vec3& target) {
    const Vec3 f = flat(forward), t = flat(target - from);
    if (glm::dot(f, f) <= 1e-8f || glm::dot(t, t) <= 1e-8f) return 0;
    // Left-handed with y up: turning right (clockwise seen from above) is a positive yaw.
    return std::atan2(f.z * t.x - f.x * t.z, f.x * t.x + f.z * t.z) * math::Rad2Deg;
}

RoadRescue::Pose RoadRescue::placeOnRoute(const Vec3& from, const Vec3& to, float ahead) {
    const Vec3 way = flat(to - from);
    const float len = glm::length(way);
    if (len <= 1e-4f) return {flat(from), math::Identity()};
    const Vec3 dir = way / len;
    const float step = std::clamp(ahead, 0.0f, len * 0.5f);
    return {flat(from) + dir * step, math::LookRotation(dir)};
}

// The ground under a point: the first solid surface below it that is not part of `ignore` (the
// bike itself may stand over the point).
bool RoadRescue::groundBelow(const Vec3& from, const GameObject* ignore, float& height) const {
    Vec3 origin = from;
    for (int hop = 0; hop < 4; ++hop) {
        RaycastHit hit;
        if (!Physics::Raycast(origin, Vec3(0, -1, 0), hit, kProbeLength, Physics::DefaultRaycastLayers,
                              false))
            return false;
        const bool own = ignore && hit.transform && hit.transform->IsChildOf(ignore->transform());
        if (!own) {
            height = hit.point.y;
            return true;
        }
        origin = hit.point - Vec3(0, 0.01f, 0);
    }
    return false;
}

// The lowest ground under the route's points, and how high above its ground the start stands, are
// measured once for each route (the level's ground does not move).
void RoadRescue::refreshGround(const GameObject* bike) {
    const GameObject* start = route_.empty() ? nullptr : route_.front().get();
    if (groundKnown_ && start == groundStart_ && route_.size() == groundPoints_) return;
    groundStart_ = start;
    groundPoints_ = route_.size();
    groundKnown_ = false;
    clearance_ = kDefaultClearance;
    float lowest = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < route_.size(); ++i) {
        const GameObject* p = route_[i].get();
        if (!p) continue;
        const Vec3 at = p->transform().position();
        float h = 0;
        if (!groundBelow(at + Vec3(0, kProbeHeight, 0), bike, h)) continue;
        lowest = std::min(lowest, h);
        groundKnown_ = true;
        if (i == 0 && at.y > h) clearance_ = at.y - h;
    }
    lowestGround = groundKnown_ ? lowest : 0;
}

// The race keeps no count of the check points passed: a point counts as passed once the bike,
// near the route, is beyond it along the stretch that leads to it.
void RoadRescue::countOwnPasses(const Vec3& bike) {
    while (nextPoint + 1 < static_cast<int>(route_.size())) {
        const GameObject* a = route_[static_cast<std::size_t>(nextPoint - 1)].get();
        const GameObject* b = route_[static_cast<std::size_t>(nextPoint)].get();
        if (!a || !b) return;
        const Vec3 pa = a->transform().position(), pb = b->transform().position();
        if (alongSegment(bike, pa, pb) < 1 || groundDistance(bike, pa, pb) > offRouteDistance) return;
        ++passedOwn;
        ++nextPoint;
    }
}

// Where the bike stands against the stretch it is riding; false when the stretch is missing.
bool RoadRescue::measure(const GameObject& bike, const LevelRoute* road) {
    const GameObject* from = route_[static_cast<std::size_t>(nextPoint - 1)].get();
    const GameObject* to = route_[static_cast<std::size_t>(nextPoint)].get();
    if (!from || !to) return false;
    const Vec3 at = bike.transform().position(), target = to->transform().position();
    distanceFromRoute =
        road ? road->project(at).offset : groundDistance(at, from->transform().position(), target);
    headingToNext = turnTowards(at, bike.transform().forward(), target);
    return true;
}

void RoadRescue::Update() {
    const Reading r = readRoute();
    if (!r.bike || route_.size() < 2) {
        offRouteTime = 0;
        return;
    }
    refreshGround(r.bike);
    if (!measure(*r.bike, r.road)) return;
    if (r.held) {
        offRouteTime = 0;
        return;
    }
    if (groundKnown_ && r.bike->transform().position().y < lowestGround - depthMargin) {
        putBack(*r.bike, r.road, "below the ground");
        return;
    }
    if (distanceFromRoute <= offRouteDistance) {
        offRouteTime = 0;
        return;
    }
    offRouteTime += Time::deltaTime();
    if (offRouteTime >= offRouteSeconds) putBack(*r.bike, r.road, "off the route");
}

void RoadRescue::putBack(GameObject& bike, const LevelRoute* road, const char* why) {
    const std::size_t last = static_cast<std::size_t>(nextPoint - 1);
    GameObject* from = route_[last].get();
    GameObject* to = route_[static_cast<std::size_t>(nextPoint)].get();
    if (!from || !to) return;
    // The start is no check point: the bike goes back to the very place it set off from.
    Pose pose =
        placeOnRoute(from->transform().position(), to->transform().position(), last == 0 ? 0.0f : placeAhead);
    if (road) {
        // On the road itself, facing along it.
        const float along =
            road->project(from->transform().position()).along + (last == 0 ? 0.0f : placeAhead);
        pose.position = flat(road->pointAt(along));
        pose.rotation = math::Euler(0, road->headingAt(along), 0);
    }
    Vec3 position = pose.position;
    float ground = 0;
    const bool found = groundBelow(
        position + Vec3(0, std::max(from->transform().position().y, lowestGround) + kProbeHeight, 0), &bike,
        ground);
    position.y = (found ? ground : lowestGround) + clearance_;
    body::teleport(&bike, position, pose.rotation);
    if (Rigidbody* rb = bike.GetComponent<Rigidbody>()) {
        // The bike's own update may already have asked for this frame's turn from the old pose;
        // the new pose must win it in the coming step.
        rb->MovePosition(position);
        rb->MoveRotation(pose.rotation);
        rb->setVelocity(Vec3(0));
        rb->setAngularVelocity(Vec3(0));
    }
    offRouteTime = 0;
    measure(bike, road);
    ++rescues;
    lastPlace = from->name;
    log::info(std::string("Rescue: bike put back at ") + lastPlace + " (" + why + ")");
}

static const Registrar<RoadRescue> reg("RoadRescue", [](TypeBuilder<RoadRescue>& t) {
    t.field("depthMargin", &RoadRescue::depthMargin);
    t.field("offRouteDistance", &RoadRescue::offRouteDistance);
    t.field("offRouteSeconds", &RoadRescue::offRouteSeconds);
    t.field("placeAhead", &RoadRescue::placeAhead);
    t.field("checkPoints", &RoadRescue::checkPoints);
    t.kept("nextPoint", &RoadRescue::nextPoint);
    t.kept("distanceFromRoute", &RoadRescue::distanceFromRoute);
    t.kept("headingToNext", &RoadRescue::headingToNext);
    t.kept("headingAlongRoad", &RoadRescue::headingAlongRoad);
    t.kept("offRouteTime", &RoadRescue::offRouteTime);
    t.kept("lowestGround", &RoadRescue::lowestGround);
    t.kept("rescues", &RoadRescue::rescues);
    t.kept("lastPlace", &RoadRescue::lastPlace);
    t.kept("passedOwn", &RoadRescue::passedOwn);
});

} // namespace rl
