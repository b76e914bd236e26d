#include "app/autopilot_rider.hpp"

#include <algorithm>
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

namespace rl {

float AutopilotRider::headingTo(const Vec3& position, const Vec3& forward, const Vec3& target) {
    const float fx = forward.x, fz = forward.z;
    const float tx = target.x - position.x, tz = target.z - position.z;
    if ((fx == 0 && fz == 0) || (tx == 0 && tz == 0)) return 0;
    // Left-handed, y up: turning right (clockwise seen from above) is a positive yaw.
    const float cross = fz * tx - fx * tz;
    const float dot = fx * tx + fz * tz;
    return std::atan2(cross, dot) * 57.29578f;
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
                std::acos(std::clamp((ax * bx + az * bz) / (la * lb), -1.0f, 1.0f)) * 57.29578f;
            if (angle > 15 && la < 70)
                limit = std::min(limit, turn + (cruise - turn) * std::max(0.0f, (la - 30) / 40));
        }
    }
    return limit;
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

void AutopilotRider::drive(float accel, float back, float steer) {
    throttle = accel;
    steering = steer;
    sendControls(accel, back, steer);
}

void AutopilotRider::rideTowards(GameObject& bike, const Vec3& target, const std::optional<Vec3>& next,
                                 bool clockRunning) {
    const Transform& t = bike.transform();
    targetPosition = target;
    headingError = headingTo(t.position(), t.forward(), targetPosition);
    bikePosition = t.position();
    // The dashboard's speed when the bike has a controller, else the body's own.
    BikeControl* control = bike.GetComponent<BikeControl>();
    if (control)
        speed = control->speed;
    else
        speed = glm::length(bikePosition - lastPosition_) / std::max(Time::deltaTime(), 1e-6f) * 2.7f;
    lastPosition_ = bikePosition;
    const float dt = Time::deltaTime();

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

    // Like a rider who looks ahead: slow down for the turn after the target coming up, and for any
    // large heading error.
    const float limit =
        speedLimitFor(t.position(), targetPosition, next, std::fabs(headingError), cruiseSpeed, turnSpeed);
    const float steer = steerFor(headingError, steerDeadband);
    float accel = speed < limit ? 1.0f : 0.0f;
    const float back = speed > limit + 15 ? -1.0f : 0.0f;
    if (back < 0) accel = 0;
    drive(accel, back, steer);
}

static const Registrar<AutopilotRider> reg("AutopilotRider", [](TypeBuilder<AutopilotRider>& t) {
    t.field("steerDeadband", &AutopilotRider::steerDeadband);
    t.field("stuckSpeed", &AutopilotRider::stuckSpeed);
    t.field("stuckSeconds", &AutopilotRider::stuckSeconds);
    t.field("cruiseSpeed", &AutopilotRider::cruiseSpeed);
    t.field("turnSpeed", &AutopilotRider::turnSpeed);
    t.kept("targetPosition", &AutopilotRider::targetPosition);
    t.kept("bikePosition", &AutopilotRider::bikePosition);
    t.kept("speed", &AutopilotRider::speed);
    t.kept("headingError", &AutopilotRider::headingError);
    t.kept("steering", &AutopilotRider::steering);
    t.kept("throttle", &AutopilotRider::throttle);
    t.kept("stuckFor", &AutopilotRider::stuckFor);
    t.kept("resets", &AutopilotRider::resets);
    t.kept("finished", &AutopilotRider::finished);
});

} // namespace rl
