#pragma once
// How the autopilots ride: both chains' autopilots steer at a target with the left and right
// buttons, hold a speed that looks ahead to the turn after the target, brake when too fast, and
// get a stuck bike going again (back off, then reset). They differ in what they steer at, which
// dialogs they answer and which controls they press; this base holds what they share.
#include <optional>
#include <string_view>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace rl {

class GameObject;

class AutopilotRider : public Component {
public:
    // Settings.
    float steerDeadband = 4; // degrees of heading error ridden straight
    float cruiseSpeed = 110; // dashboard speed on a straight
    float turnSpeed = 45;    // dashboard speed through a turn
    float stuckSpeed = 3;    // below this speed for `stuckSeconds` counts as stuck
    float stuckSeconds = 3;

    // Working state, readable by tests.
    Vec3 targetPosition{0};
    Vec3 bikePosition{0};
    float speed = 0;
    float headingError = 0;
    float steering = 0;
    float throttle = 0;
    float stuckFor = 0;
    float reverseFor = 0;
    int resets = 0;
    bool finished = false; // the level's outcome is decided

    // The signed heading error in degrees (positive: the target lies to the right) from a forward
    // direction to a target, on the ground plane.
    [[nodiscard]] static float headingTo(const Vec3& position, const Vec3& forward, const Vec3& target);
    // The steering button to hold for a heading error: −1, 0 or 1.
    [[nodiscard]] static float steerFor(float errorDegrees, float deadband);
    // The speed to hold on the way to `target` when the turn after it leads on to `next`: the
    // cruise speed, less for a large heading error and for a sharp turn coming up.
    [[nodiscard]] static float speedLimitFor(const Vec3& bike, const Vec3& target,
                                             const std::optional<Vec3>& next, float absError, float cruise,
                                             float turn);
    // Clicks the first usable button under `panel` whose click calls `method` with `choice`, as a
    // player would; false when the panel is not shown or holds no such button.
    static bool clickChoice(GameObject* panel, std::string_view method, int choice);

protected:
    AutopilotRider() = default;

    // One frame of riding `bike` toward `target`, with the turn after it leading to `next`.
    // `clockRunning`: the level's clock runs, so standing still counts as being stuck.
    void rideTowards(GameObject& bike, const Vec3& target, const std::optional<Vec3>& next,
                     bool clockRunning);
    // Throttle, brake and steering as the controls take them: accel 0..1, back −1..0, steer −1..1.
    void drive(float accel, float back, float steer);
    void letGo() { drive(0, 0, 0); }

    // The controls a chain's autopilot presses.
    virtual void sendControls(float accel, float back, float steer) = 0;
    virtual void resetBike() = 0;

private:
    Vec3 lastPosition_{0};
};

} // namespace rl
