#include "app/autopilot_rider.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"
#include "platform/reflect/binding.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"
#include "riding/bike_control.hpp"
#include "world/level_route.hpp"

namespace rl {

namespace {

// The dashboard shows the body's speed in metres a second times this.
constexpr float kDashboardPerMetreSecond = 2.7f;
constexpr float kDegrees = 57.29578f;
// The stretch of road over which a bend is measured: about as far ahead as a rider aims.
constexpr float kBendWindow = 30;
// A straight's "radius": nothing to slow down for.
constexpr float kStraight = 1e6f;

constexpr std::array<RiderStyle, 2> kStyles{{
    {"smooth", "the autopilot of the demo: follows the road, sees all of it, acts at once, cruises at 110",
     110.0f, 0.0f, 250.0f, 0.0f, 0.0f, 0.0f, 20.0f, 6.0f, 5.0f},
    {"keyboard",
     "a person on a keyboard: flat out where no bend is in sight, on/off keys held 0.1 s at least, acts on "
     "what it saw 0.25 s ago, sees 70 m of road",
     250.0f, 0.25f, 70.0f, 0.1f, 0.35f, 0.3f, 20.0f, 6.0f, 5.0f},
}};

float flatDistance(const Vec3& a, const Vec3& b) {
    return std::hypot(b.x - a.x, b.z - a.z);
}

float headingOf(const Vec3& a, const Vec3& b) {
    return std::atan2(b.x - a.x, b.z - a.z);
}

float wrapRadians(float a) {
    while (a > 3.14159265f)
        a -= 6.2831853f;
    while (a < -3.14159265f)
        a += 6.2831853f;
    return a;
}

} // namespace

// ------------------------------------------------------------------ styles

std::span<const RiderStyle> AutopilotRider::styles() {
    return kStyles;
}

const RiderStyle* AutopilotRider::styleNamed(std::string_view name) {
    for (const RiderStyle& s : kStyles)
        if (s.name == name) return &s;
    return nullptr;
}

void AutopilotRider::setStyle(const RiderStyle& s) {
    style = std::string(s.name);
    cruiseSpeed = s.cruiseSpeed;
    reactionDelay = s.reactionDelay;
    viewDistance = s.viewDistance;
    minPress = s.minPress;
    steerLead = s.steerLead;
    tapPeriod = s.tapPeriod;
    fullSteerError = s.fullSteerError;
    cornerGrip = s.cornerGrip;
    brakeDecel = s.brakeDecel;
}

// ------------------------------------------------------------------ rules

float AutopilotRider::headingTo(const Vec3& position, const Vec3& forward, const Vec3& target) {
    const float fx = forward.x, fz = forward.z;
    const float tx = target.x - position.x, tz = target.z - position.z;
    if ((fx == 0 && fz == 0) || (tx == 0 && tz == 0)) return 0;
    // Left-handed, y up: turning right (clockwise seen from above) is a positive yaw.
    const float cross = fz * tx - fx * tz;
    const float dot = fx * tx + fz * tz;
    return std::atan2(cross, dot) * kDegrees;
}

float AutopilotRider::steerFor(float errorDegrees, float deadband) {
    if (errorDegrees > deadband) return 1;
    if (errorDegrees < -deadband) return -1;
    return 0;
}

float AutopilotRider::speedLimitFor(const Vec3& bike, const Vec3& target, const std::optional<Vec3>& next,
                                    float absError, float cruise, float turn) {
    float limit = cruise;
    if (absError > 30) limit = std::min(limit, turn);
    if (absError > 70) limit = std::min(limit, turn * 0.6f);
    if (next) {
        const Vec3 n = *next;
        const float ax = target.x - bike.x, az = target.z - bike.z;
        const float bx = n.x - target.x, bz = n.z - target.z;
        const float la = std::sqrt(ax * ax + az * az), lb = std::sqrt(bx * bx + bz * bz);
        if (la > 0 && lb > 0) {
            const float angle =
                std::acos(std::clamp((ax * bx + az * bz) / (la * lb), -1.0f, 1.0f)) * kDegrees;
            if (angle > 15 && la < 70)
                limit = std::min(limit, turn + (cruise - turn) * std::max(0.0f, (la - 30) / 40));
        }
    }
    return limit;
}

float AutopilotRider::approachSpeed(float radius, float distance, float grip, float brake, float reaction,
                                    float speedNow) {
    const float inBend = std::sqrt(std::max(grip, 0.0f) * std::max(radius, 0.0f)); // m/s
    // The reaction time is ridden at today's speed before the brakes bite.
    const float braking = std::max(0.0f, distance - reaction * speedNow / kDashboardPerMetreSecond);
    return std::sqrt(inBend * inBend + 2 * std::max(brake, 0.0f) * braking) * kDashboardPerMetreSecond;
}

std::vector<float> AutopilotRider::bendRadii(const std::vector<Vec3>& points, float window) {
    const std::size_t n = points.size();
    std::vector<float> radius(n, kStraight);
    if (n < 3) return radius;
    std::vector<float> along(n, 0), turn(n, 0);
    for (std::size_t i = 1; i < n; ++i)
        along[i] = along[i - 1] + flatDistance(points[i - 1], points[i]);
    for (std::size_t i = 1; i + 1 < n; ++i)
        turn[i] = wrapRadians(headingOf(points[i], points[i + 1]) - headingOf(points[i - 1], points[i]));
    // Each point's turn is spread over half of each piece beside it.
    std::vector<float> share(n, 0);
    for (std::size_t i = 1; i + 1 < n; ++i)
        share[i] = (along[i + 1] - along[i - 1]) / 2;
    // The turn of the points within half a window each way, over the road they spread on (no less
    // than the window), two cursors walking along.
    std::size_t lo = 0, hi = 0;
    float sum = 0, spread = 0;
    for (std::size_t i = 0; i < n; ++i) {
        while (hi < n && along[hi] <= along[i] + window / 2)
            sum += turn[hi], spread += share[hi++];
        while (along[lo] < along[i] - window / 2)
            sum -= turn[lo], spread -= share[lo++];
        const float a = std::fabs(sum);
        if (a > 1e-3f) radius[i] = std::min(kStraight, std::max(window, spread) / a);
    }
    return radius;
}

bool AutopilotRider::clickChoice(GameObject* panel, std::string_view method, int choice) {
    if (!panel || !panel->activeInHierarchy()) return false;
    std::vector<Button*> buttons;
    panel->GetComponentsInChildren<Button>(buttons);
    const std::string arg = std::to_string(choice);
    for (Button* b : buttons)
        for (const EventBinding& e : b->onClick)
            if (e.method == method && e.argument == arg && b->interactable && b->isActiveAndEnabled()) {
                b->click();
                return true;
            }
    return false;
}

// ------------------------------------------------------------------ the road

void AutopilotRider::followRoad(const LevelRoute* r, const std::vector<Vec3>& signs) {
    if (!r) {
        road_ = Road{};
        roadAlong = -1;
        return;
    }
    if (road_.source.get() == r && road_.points == r->points.size() && road_.signs.size() == signs.size())
        return;
    readRoad(*r, signs);
}

// What a rider learns of a road once: where its points lie along it and how sharp each bend is.
void AutopilotRider::readRoad(const LevelRoute& r, const std::vector<Vec3>& signs) {
    road_.source = Ref<LevelRoute>(const_cast<LevelRoute*>(&r));
    road_.points = r.points.size();
    road_.along.assign(r.points.size(), 0);
    for (std::size_t i = 1; i < r.points.size(); ++i)
        road_.along[i] = road_.along[i - 1] + flatDistance(r.points[i - 1], r.points[i]);
    road_.radius = bendRadii(r.points, kBendWindow);
    road_.signs.clear();
    for (const Vec3& s : signs)
        road_.signs.push_back(r.project(s).along);
    std::sort(road_.signs.begin(), road_.signs.end());
    roadAlong = -1;
}

// Where the bike stands along the road: near where it stood last frame, so that a road that
// doubles back (a hairpin) is never mistaken for the stretch beside it.
float AutopilotRider::trackAlong(const LevelRoute& r, const Vec3& p) {
    const std::vector<Vec3>& pts = r.points;
    const bool known = roadAlong >= 0;
    float best = INFINITY, bestAlong = 0;
    // Known: only the pieces from 40 m behind to 80 m ahead, found by halving.
    const std::size_t first =
        known ? static_cast<std::size_t>(
                    std::lower_bound(road_.along.begin(), road_.along.end(), roadAlong - 40) -
                    road_.along.begin())
              : 0;
    for (std::size_t i = std::max<std::size_t>(first, 1); i < pts.size(); ++i) {
        if (known && road_.along[i - 1] > roadAlong + 80) break;
        const Vec3& a = pts[i - 1];
        const Vec3& b = pts[i];
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float len2 = dx * dx + dz * dz;
        const float t =
            len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = std::hypot(a.x + dx * t - p.x, a.z + dz * t - p.z);
        if (d < best) best = d, bestAlong = road_.along[i - 1] + std::sqrt(len2) * t;
    }
    // Far from the stretch it was on (put back at a check point): look along the whole road.
    if (known && best > 60) {
        roadAlong = -1;
        return trackAlong(r, p);
    }
    return bestAlong;
}

// Whether a target stands beside the road rather than on it (a pump, a patient): those are ridden
// at once near, the others by following the road through them.
bool AutopilotRider::offRoad(const LevelRoute& r, const Vec3& target) {
    if (!targetKnown_ || target != lastTarget_) {
        lastTarget_ = target;
        targetKnown_ = true;
        targetOffRoad_ = r.project(target).offset > r.width / 2;
    }
    return targetOffRoad_;
}

// The speed the road allows: every bend the rider can see, judged by how far off it is.
float AutopilotRider::roadLimit(float speedNow) const {
    float limit = cruiseSpeed;
    // The road in sight, and past a bend sign in sight as far as the sign tells.
    float seenTo = roadAlong + viewDistance;
    for (float s : road_.signs)
        if (s - signSight <= roadAlong && roadAlong <= s + signReach)
            seenTo = std::max(seenTo, s + signReach);
    const std::size_t n = road_.along.size();
    const auto from = std::lower_bound(road_.along.begin(), road_.along.end(), roadAlong - kBendWindow / 2);
    for (std::size_t i = static_cast<std::size_t>(from - road_.along.begin()); i < n; ++i) {
        const float d = road_.along[i] - roadAlong;
        if (road_.along[i] > seenTo) break;
        if (road_.radius[i] >= kStraight) continue;
        limit = std::min(limit, approachSpeed(road_.radius[i], std::max(d, 0.0f), cornerGrip, brakeDecel,
                                              reactionDelay, speedNow));
    }
    return limit;
}

// ------------------------------------------------------------------ the controls

// A key, once pressed or let go, stays so for `minPress` at least, as under a finger.
float AutopilotRider::held(float wanted, float& last, double& since, double now) const {
    if (wanted == last) return last;
    if (now - since < minPress) return last;
    last = wanted;
    since = now;
    return wanted;
}

// The steering key for a heading error. A rider holding a key while the error lasts swings the bike
// from side to side at speed; one on a keyboard taps instead: once each tap period, for a share of it
// that grows with the error, held through when the error is large.
float AutopilotRider::steerKey(float error, double now) {
    const float key = steerFor(error, steerDeadband);
    if (tapPeriod <= 0 || key == 0) return key;
    const float share = std::min(1.0f, std::fabs(error) / std::max(fullSteerError, 1e-3f));
    const double phase = std::fmod(now, static_cast<double>(tapPeriod)) / tapPeriod;
    return phase < share ? key : 0.0f;
}

void AutopilotRider::drive(float accel, float back, float steer) {
    const double now = Time::time();
    accel = held(accel, lastAccel_, accelSince_, now);
    back = held(back, lastBack_, backSince_, now);
    steer = held(steer, lastSteer_, steerSince_, now);
    throttle = accel;
    steering = steer;
    if (reactionDelay <= 0) {
        sendControls(accel, back, steer);
        return;
    }
    // What the rider decides now reaches the keys a reaction time later.
    pressQueue_.push_back({now, accel, back, steer});
    while (pressQueue_.size() > 1 && now - pressQueue_[1].at >= reactionDelay)
        pressQueue_.pop_front();
    const Press& p = pressQueue_.front();
    if (now - p.at >= reactionDelay) sendControls(p.accel, p.back, p.steer);
}

void AutopilotRider::letGo() {
    pressQueue_.clear();
    lastAccel_ = lastBack_ = lastSteer_ = 0;
    throttle = steering = 0;
    sendControls(0, 0, 0);
}

// ------------------------------------------------------------------ a frame

void AutopilotRider::rideTowards(GameObject& bike, const Vec3& target, const std::optional<Vec3>& next,
                                 bool clockRunning) {
    const Transform& t = bike.transform();
    bikePosition = t.position();
    // The dashboard's speed when the bike has a controller, else the body's own.
    BikeControl* control = bike.GetComponent<BikeControl>();
    if (control)
        speed = control->speed;
    else
        speed = glm::length(bikePosition - lastPosition_) / std::max(Time::deltaTime(), 1e-6f) *
                kDashboardPerMetreSecond;
    lastPosition_ = bikePosition;
    const float dt = Time::deltaTime();

    // On a road: aim at the road a little ahead (farther the faster), or at the target once it is
    // nearer than that.
    const LevelRoute* road = road_.source.get();
    float aimLimit = cruiseSpeed;
    if (road && road->points.size() >= 2) {
        roadAlong = trackAlong(*road, bikePosition);
        const float aim = std::clamp(speed / kDashboardPerMetreSecond * 0.8f, 10.0f, 25.0f);
        targetPosition = flatDistance(bikePosition, target) < aim && offRoad(*road, target)
                             ? target
                             : road->pointAt(roadAlong + aim);
        aimLimit = roadLimit(speed);
    } else {
        targetPosition = target;
    }
    headingError = headingTo(bikePosition, t.forward(), targetPosition);
    // How fast the bike turns, over the time since its heading last changed: the body moves in
    // fixed steps, so a frame without one shows no turn at all.
    const Vec3 fwd = t.forward();
    const float yaw = std::atan2(fwd.x, fwd.z);
    const double now = Time::time();
    if (!yawKnown_) {
        lastYaw_ = yaw, yawSince_ = now, yawKnown_ = true;
    } else if (yaw != lastYaw_ && now > yawSince_) {
        yawRate = wrapRadians(yaw - lastYaw_) / static_cast<float>(now - yawSince_) * kDegrees;
        lastYaw_ = yaw, yawSince_ = now;
    }

    // Stuck against something: back off for a second, then a reset if that did not help.
    if (clockRunning && speed < stuckSpeed && reverseFor <= 0)
        stuckFor += dt;
    else if (speed >= stuckSpeed)
        stuckFor = 0;
    if (stuckFor > stuckSeconds) {
        stuckFor = 0;
        reverseFor = 1.0f;
        if (++resets % 2 == 0) resetBike();
    }
    if (reverseFor > 0) {
        reverseFor -= dt;
        drive(0, -1, -steerFor(headingError, steerDeadband));
        return;
    }

    // A thrown rider gets back on by himself; nothing answers the controls until then.
    if (control && control->crash) {
        stuckFor = 0;
        letGo();
        return;
    }

    // Like a rider who looks ahead: slow down for the bends coming up, or (without a road) for the
    // turn after the target, and for any large heading error.
    const std::optional<Vec3> seen =
        next && !road && flatDistance(bikePosition, target) <= viewDistance ? next : std::nullopt;
    speedLimit = std::min(aimLimit, speedLimitFor(bikePosition, targetPosition, seen, std::fabs(headingError),
                                                  cruiseSpeed, turnSpeed));
    // A rider who sees the bike swing toward the aim lets go before it gets there.
    const float steer = steerKey(headingError - yawRate * steerLead, Time::time());
    float accel = speed < speedLimit ? 1.0f : 0.0f;
    const float back = speed > speedLimit + 15 ? -1.0f : 0.0f;
    if (back < 0) accel = 0;
    drive(accel, back, steer);
}

static const Registrar<AutopilotRider> reg("AutopilotRider", [](TypeBuilder<AutopilotRider>& t) {
    t.field("steerDeadband", &AutopilotRider::steerDeadband);
    t.field("stuckSpeed", &AutopilotRider::stuckSpeed);
    t.field("stuckSeconds", &AutopilotRider::stuckSeconds);
    t.field("cruiseSpeed", &AutopilotRider::cruiseSpeed);
    t.field("turnSpeed", &AutopilotRider::turnSpeed);
    t.field("style", &AutopilotRider::style);
    t.field("reactionDelay", &AutopilotRider::reactionDelay);
    t.field("viewDistance", &AutopilotRider::viewDistance);
    t.field("signSight", &AutopilotRider::signSight);
    t.field("signReach", &AutopilotRider::signReach);
    t.field("minPress", &AutopilotRider::minPress);
    t.field("steerLead", &AutopilotRider::steerLead);
    t.field("tapPeriod", &AutopilotRider::tapPeriod);
    t.field("fullSteerError", &AutopilotRider::fullSteerError);
    t.field("cornerGrip", &AutopilotRider::cornerGrip);
    t.field("brakeDecel", &AutopilotRider::brakeDecel);
    t.kept("targetPosition", &AutopilotRider::targetPosition);
    t.kept("bikePosition", &AutopilotRider::bikePosition);
    t.kept("speed", &AutopilotRider::speed);
    t.kept("headingError", &AutopilotRider::headingError);
    t.kept("yawRate", &AutopilotRider::yawRate);
    t.kept("steering", &AutopilotRider::steering);
    t.kept("throttle", &AutopilotRider::throttle);
    t.kept("speedLimit", &AutopilotRider::speedLimit);
    t.kept("roadAlong", &AutopilotRider::roadAlong);
    t.kept("stuckFor", &AutopilotRider::stuckFor);
    t.kept("resets", &AutopilotRider::resets);
    t.kept("finished", &AutopilotRider::finished);
});

} // namespace rl
