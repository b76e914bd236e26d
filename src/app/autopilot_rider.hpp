#pragma once
// How the autopilots ride: both chains' autopilots steer with the left and right buttons, hold a
// speed the road ahead allows, brake when too fast, and get a stuck bike going again (back off,
// then reset). On a level that carries its road (a LevelRoute) they follow the road, aiming a
// little way ahead along it, and judge their speed by the bends they can see; elsewhere they steer
// at the target and ease off for the turn after it. They differ in what they steer at, which
// dialogs they answer and which controls they press; this base holds what they share.
//
// A rider style says how a person rides: the demo's smooth rider sees the whole road and acts at
// once; the keyboard rider presses keys a little late (it acts on what it saw a quarter of a
// second ago), keeps a key down or up for a moment at least, and knows only the road the follow
// camera shows.
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace rl {

class GameObject;
class LevelRoute;

struct RiderStyle {
    std::string_view name;  // "smooth", "keyboard"
    std::string_view about; // one line for the checker's table and --help
    float cruiseSpeed;      // dashboard speed held where nothing calls for less
    float reactionDelay;    // seconds from seeing to pressing
    float viewDistance;     // metres of road ahead the rider takes into account
    float minPress;         // seconds a button stays down (or up) once pressed (or let go)
    float steerLead;        // seconds ahead the rider judges the bike's heading, by how fast it turns
    float tapPeriod;        // steering by taps: a key goes down once in this many seconds, for as long
                            // as the error asks (held through at `fullSteerError`); 0 holds it while
                            // the error lasts
    float fullSteerError;   // degrees of heading error that keep a steering key down for a whole tap
    float cornerGrip;       // sideways acceleration, m/s², the rider trusts in a bend
    float brakeDecel;       // deceleration, m/s², the rider counts on when braking for a bend
};

class AutopilotRider : public Component {
public:
    // Settings.
    float steerDeadband = 4; // degrees of heading error ridden straight
    float cruiseSpeed = 110; // dashboard speed on a straight
    float turnSpeed = 45;    // dashboard speed through a turn
    float stuckSpeed = 3;    // below this speed for `stuckSeconds` counts as stuck
    float stuckSeconds = 3;
    // The style (see RiderStyle); setStyle fills these from a named one.
    std::string style = "smooth";
    float reactionDelay = 0;
    float viewDistance = 250;
    // A bend sign is seen from farther than the road's shape: once the rider is within `signSight`
    // of one, he knows the road up to `signReach` past it.
    float signSight = 150;
    float signReach = 250;
    float minPress = 0;
    float steerLead = 0;
    float tapPeriod = 0;
    float fullSteerError = 20;
    float cornerGrip = 6;
    float brakeDecel = 5;

    // Working state, readable by tests.
    Vec3 targetPosition{0}; // where the rider steers now: the aim point on the road, or the target
    Vec3 bikePosition{0};
    float speed = 0;
    float headingError = 0;
    float yawRate = 0; // degrees a second the bike turns (right +)
    float steering = 0;
    float throttle = 0;
    float speedLimit = 0; // the dashboard speed the rider holds now
    float roadAlong = -1; // metres along the road where the bike stands; −1 without a road
    float stuckFor = 0;
    float reverseFor = 0;
    int resets = 0;
    bool finished = false; // the level's outcome is decided

    // The styles the autopilots can ride in, the demo's first.
    [[nodiscard]] static std::span<const RiderStyle> styles();
    [[nodiscard]] static const RiderStyle* styleNamed(std::string_view name);
    void setStyle(const RiderStyle& s);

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
    // The fastest dashboard speed at which a bend of `radius` metres, `distance` metres ahead, can
    // still be reached: the speed the grip allows in the bend, plus what braking over the distance
    // left after the reaction time takes off.
    [[nodiscard]] static float approachSpeed(float radius, float distance, float grip, float brake,
                                             float reaction, float speedNow);
    // The radius of the road's bend at each of its points: the road's turn within a stretch of
    // `window` metres around the point, spread over that stretch (a very large number on a
    // straight). A sharp corner counts as the bend a rider makes of it, aiming ahead.
    [[nodiscard]] static std::vector<float> bendRadii(const std::vector<Vec3>& points, float window);
    // Clicks the first usable button under `panel` whose click calls `method` with `choice`, as a
    // player would; false when the panel is not shown or holds no such button.
    static bool clickChoice(GameObject* panel, std::string_view method, int choice);

protected:
    AutopilotRider() = default;

    // The level's road, when it has one: followed rather than cut across, with the bend signs that
    // stand beside it. Null forgets it.
    void followRoad(const LevelRoute* road, const std::vector<Vec3>& signs = {});
    // One frame of riding `bike` toward `target`, with the turn after it leading to `next`.
    // `clockRunning`: the level's clock runs, so standing still counts as being stuck.
    void rideTowards(GameObject& bike, const Vec3& target, const std::optional<Vec3>& next,
                     bool clockRunning);
    // Throttle, brake and steering as the controls take them: accel 0..1, back −1..0, steer −1..1.
    // They reach the controls `reactionDelay` later.
    void drive(float accel, float back, float steer);
    // Every button up at once (the level is over, or the rider is thrown).
    void letGo();

    // The controls a chain's autopilot presses.
    virtual void sendControls(float accel, float back, float steer) = 0;
    virtual void resetBike() = 0;

private:
    struct Press {
        double at;
        float accel, back, steer;
    };
    struct Road {
        Ref<LevelRoute> source;
        std::size_t points = 0;
        std::vector<float> along;  // metres from the start at each point
        std::vector<float> radius; // the bend at each point
        std::vector<float> signs;  // where the bend signs stand along the road, in order
    };
    void readRoad(const LevelRoute& r, const std::vector<Vec3>& signs);
    float trackAlong(const LevelRoute& r, const Vec3& p);
    float roadLimit(float speedNow) const;
    bool offRoad(const LevelRoute& r, const Vec3& target);
    float held(float wanted, float& last, double& since, double now) const;
    float steerKey(float error, double now);

    Vec3 lastPosition_{0};
    float lastYaw_ = 0;
    double yawSince_ = 0;
    bool yawKnown_ = false;
    Vec3 lastTarget_{0};
    bool targetKnown_ = false, targetOffRoad_ = false;
    Road road_;
    std::deque<Press> pressQueue_;
    float lastAccel_ = 0, lastBack_ = 0, lastSteer_ = 0;
    double accelSince_ = -1e9, backSince_ = -1e9, steerSince_ = -1e9;
};

} // namespace rl
