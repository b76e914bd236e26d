/*
 * Decides, step by step, how fast an opponent's path follower may go down the road. Awake picks
 * the pace and route for the staged level, reads the route into a RoadAhead and lays the path;
 * FixedUpdate does nothing without a pace, a route and a follower. The speed comes from comparing
 * headings a short way apart, turning each bend into a limit and easing that limit by the distance
 * left for braking. `pace_` points into `paces`, so that vector must not be resized after Awake.
 */
#include "world/points/route_racer.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "gameplay/points/game_play.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"
#include "platform/core/transform.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/sdk/path_follower.hpp"
#include "progress/keys.hpp"
#include "shared/body_ops.hpp"
#include "world/level_route.hpp"

namespace rl {

namespace {

// The height of an opponent's middle over the road, as the level places it.
constexpr float kRideHeight = 0.6f;
// How far a bend is measured at a time when looking ahead.
constexpr float kBendWindow = 10;
constexpr float kLookStep = 5;

// The centre line `along` metres down the route, `lane` metres to its right.
Vec3 laneAt(const LevelRoute& route, float along, float lane) {
    const float h = glm::radians(route.headingAt(along));
    const Vec3 c = route.pointAt(along);
    // Right of heading h is (cos h, -sin h) in x and z: a lane of 2 adds 2 to x when facing +z,
    // and takes 2 from z when facing +x.
    return {c.x + std::cos(h) * lane, c.y, c.z - std::sin(h) * lane};
}

// Wrapping keeps a bend across the ±180 seam small: from 170 to -170 gives -340, then 20.
float turn(float from, float to) {
    float d = to - from;
    while (d > 180)
        d -= 360;
    while (d < -180)
        d += 360;
    return std::fabs(d);
}

} // namespace

// Lengths leave height out. `starts_` ends up one entry longer than `headings_`, its last being
// the total; fewer than two points leave both empty.
RoadAhead::RoadAhead(const LevelRoute& route) {
    const auto& pts = route.points;
    if (pts.size() < 2) return;
    float run = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const Vec3 d = pts[i] - pts[i - 1];
        starts_.push_back(run);
        headings_.push_back(glm::degrees(std::atan2(d.x, d.z)));
        run += std::hypot(d.x, d.z);
    }
    starts_.push_back(run);
}

float RoadAhead::headingAt(float along) const {
    if (headings_.empty()) return 0;
    // The last piece starting at or before `along`.
    const auto it = std::upper_bound(starts_.begin(), starts_.end() - 1, along);
    // With starts 0 and 10 and a total of 30, 10 metres along gives piece 1, and so does 50,
    // because the total is kept out of the search; a negative distance gives piece 0.
    const std::size_t i = it == starts_.begin() ? 0 : static_cast<std::size_t>(it - starts_.begin()) - 1;
    return headings_[std::min(i, headings_.size() - 1)];
}

float RouteRacer::bendSpeed(float degrees, float metres, float cornering, float top) {
    if (degrees < 0.5f || metres <= 0) return top;
    // From speed² / radius = pull: 90 degrees over 10 metres is a radius of about 6.4, so a pull
    // of 6 allows about 6.2 m/s.
    const float radius = metres / glm::radians(degrees);
    return std::min(top, std::sqrt(std::max(cornering, 0.1f) * radius));
}

float RouteRacer::speedFor(const RoadAhead& road, float along, const RacerPace& pace, float braking) {
    if (road.empty()) return pace.topSpeed;
    const float length = road.length();
    float best = pace.topSpeed;
    // Far enough ahead to slow from the top speed to a standstill.
    const float horizon = pace.topSpeed * pace.topSpeed / (2 * braking) + kBendWindow;
    // Windows are twice as long as the step, so neighbours overlap. A bend good for 6 m/s that
    // lies 20 metres ahead, with braking at 7, allows √(36 + 280), about 17.8 m/s, now.
    for (float ahead = 0; ahead <= horizon && along + ahead < length; ahead += kLookStep) {
        const float a = along + ahead;
        const float b = std::min(a + kBendWindow, length);
        const float bend =
            bendSpeed(turn(road.headingAt(a), road.headingAt(b)), b - a, pace.cornering, pace.topSpeed);
        // Slowing at `braking` over the metres before the bend.
        best = std::min(best, std::sqrt(bend * bend + 2 * braking * ahead));
    }
    return best;
}

float RouteRacer::speedFor(const LevelRoute& route, float along, const RacerPace& pace, float braking) {
    return speedFor(RoadAhead(route), along, pace, braking);
}

PathFollower* RouteRacer::follower() const {
    return gameObject().GetComponent<PathFollower>();
}

void RouteRacer::Awake() {
    level = GamePlay::playableLevel(PlayerPrefs::GetInt(keys::LevelNo));
    pace_ = nullptr;
    for (const RacerPace& p : paces)
        if (p.level == level) pace_ = &p;
    // A level of 0 wraps round to a huge slot, which the size check below turns down.
    const std::size_t slot = static_cast<std::size_t>(level - 1);
    route_ = slot < routes.size() ? routes[slot] : Ref<LevelRoute>();
    if (!pace_ || !route_) {
        level = 0;
        return;
    }
    road_ = RoadAhead(*route_);
    layPath(*route_, *pace_);
}

// The path: a point every few metres down the lane, from the start to a little past the road's
// end, where the opponent rolls to a stop.
void RouteRacer::layPath(const LevelRoute& route, const RacerPace& p) {
    PathFollower* f = follower();
    GameObject* path = f ? f->path.get() : nullptr;
    if (!path) return;
    const float length = route.length();
    const float endHeading = glm::radians(route.headingAt(length));
    const Vec3 forward{std::sin(endHeading), 0, std::cos(endHeading)};
    int n = 0;
    auto addPoint = [&](const Vec3& at) {
        GameObject& point = world().CreateGameObject("P" + std::to_string(n++), &path->transform());
        point.transform().setPosition(at + Vec3(0, kRideHeight, 0));
    };
    // A start of 0, a length of 20 and a step of 8 give points at 0, 8 and 16, before the end at
    // 20 and the run-out; `pathStep` must be above 0 for the loop to finish.
    for (float d = p.start; d < length; d += pathStep)
        addPoint(laneAt(route, d, p.lane));
    const Vec3 end = laneAt(route, length, p.lane);
    addPoint(end);
    addPoint(end + forward * pastTheEnd);
    along = p.start;
    const Vec3 from = laneAt(route, p.start, p.lane) + Vec3(0, kRideHeight, 0);
    const Vec3 toward = laneAt(route, p.start + pathStep, p.lane) + Vec3(0, kRideHeight, 0);
    body::teleport(&gameObject(), from, math::LookRotation(toward - from));
    f->speed = 0;
    f->loop = false;
    f->startPoint = 1;
}

void RouteRacer::FixedUpdate() {
    PathFollower* f = follower();
    const LevelRoute* route = route_.get();
    if (!f || !route || !pace_) return;
    riding = f->enabled() && f->moving && !f->finished;
    if (!riding) {
        speed = 0;
        target = 0;
        f->speed = 0;
        return;
    }
    const float dt = Time::deltaTime();
    along += speed * dt;
    // Past the road's end speedFor finds no bends and would answer the top speed, so the stop is
    // chosen here.
    target = along < road_.length() ? speedFor(road_, along, *pace_, braking) : 0;
    speed =
        target > speed ? std::min(target, speed + acceleration * dt) : std::max(target, speed - braking * dt);
    f->speed = speed;
}

static const Registrar<RacerPace> regPace("RacerPace", [](TypeBuilder<RacerPace>& t) {
    t.field("level", &RacerPace::level);
    t.field("lane", &RacerPace::lane);
    t.field("start", &RacerPace::start);
    t.field("topSpeed", &RacerPace::topSpeed);
    t.field("cornering", &RacerPace::cornering);
});

// `pace_`, `route_` and `road_` are not registered; Awake works them out from `paces`, `routes`
// and the level.
static const Registrar<RouteRacer> reg("RouteRacer", [](TypeBuilder<RouteRacer>& t) {
    t.field("paces", &RouteRacer::paces);
    t.field("routes", &RouteRacer::routes);
    t.field("acceleration", &RouteRacer::acceleration);
    t.field("braking", &RouteRacer::braking);
    t.field("pathStep", &RouteRacer::pathStep);
    t.field("pastTheEnd", &RouteRacer::pastTheEnd);
    t.kept("level", &RouteRacer::level);
    t.kept("along", &RouteRacer::along);
    t.kept("speed", &RouteRacer::speed);
    t.kept("target", &RouteRacer::target);
    t.kept("riding", &RouteRacer::riding);
});

} // namespace rl
