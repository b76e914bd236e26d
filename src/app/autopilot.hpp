#pragma once
// The autopilot: a tool component that rides a money-chain level the way a player does, through
// the on-screen control handlers of the bike camera (throttle, steering, brake, reset) and the
// panel buttons. It steers at the road-map arrow now shown (the next check point), then at the
// finish; it closes the objective, answers mission offers and gets the bike going again when it
// is stuck. Demos, end-to-end runs and benchmarks use it.
#include <initializer_list>
#include <string>

#include "gameplay/money/game_play_controller.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace rl {

class BikeSwitch;
class RoadMapArrows;
class Button;
class BikeCamera;

class Autopilot : public Component {
public:
    // Settings.
    bool acceptMissions = false; // take the mission offers instead of declining them
    float steerDeadband = 4;     // degrees of heading error ridden straight
    float cruiseSpeed = 110;     // dashboard speed on a straight
    float turnSpeed = 45;        // dashboard speed through a turn
    float stuckSpeed = 3;        // below this speed for `stuckSeconds` counts as stuck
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

    void Update() override;

    // The signed heading error in degrees (positive: the target lies to the right) from a forward
    // direction to a target, on the ground plane.
    [[nodiscard]] static float headingTo(const Vec3& position, const Vec3& forward, const Vec3& target);
    // The steering button to hold for a heading error: −1, 0 or 1.
    [[nodiscard]] static float steerFor(float errorDegrees, float deadband);

private:
    void drive(BikeCamera* camera, float accel, float back, float steer);
    bool answerPanels(GamePlayController& gp);
    bool pressChoice(const Ref<GameObject>& panel,
                     std::initializer_list<GamePlayController::PanelChoice> choices, GamePlayController& gp);
    GameObject* currentTarget(GamePlayController& gp);
    GameObject* nextTarget(GamePlayController& gp);
    [[nodiscard]] float speedLimitFor(const Vec3& bike, const Vec3& target, const GameObject* next,
                                      float absError) const;

    Ref<GamePlayController> gp_;
    Ref<BikeSwitch> roster_;
    Ref<BikeCamera> camera_;
    Ref<RoadMapArrows> arrows_;
    Ref<GameObject> finish_;
    unsigned lookups_ = 0;
    Vec3 lastPosition_{0};
    float sentAccel_ = -99, sentBack_ = -99, sentSteer_ = -99;
};

} // namespace rl
