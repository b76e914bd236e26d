#pragma once
// The points chain's autopilot: a tool component that rides a points level the way a player does.
// It closes the goals dialog with its RIDE button, holds the dashboard's riding buttons
// (accelerate, brake, left, right) as a finger would, and rides to the level's next target: the
// race's check points in turn, or the guide arrow's target on a fuel delivery (the pump, then the
// drop point) and a rescue (the patient, then the hospital). Where the level's road is known (the
// LevelRoute on its spawn point) it follows the road there, steering at a point a little ahead on
// it and slowing for the bends it sees coming, as a rider watching the road does; without one it
// steers straight at the target. At the pump it presses the pump controls shown for its bike, fill
// up and then done, and rides on. It stops riding once the level's outcome is decided; moving on
// is the caller's choice.
#include "app/autopilot_rider.hpp"
#include "platform/core/object.hpp"
#include "world/points/route_racer.hpp"

namespace rl {

class LevelRoute;
class GamePlay;
class DiaLogBoxesController;

class PointsAutopilot : public AutopilotRider {
public:
    // Settings.
    float fuellingSeconds = 1;      // the pump runs this long between fill up and done
    float passRadius = 7;           // a race check point this near counts as passed
    float lookAhead = 14;           // metres ahead on the road it steers at, plus `lookAheadPerSpeed`
    float lookAheadPerSpeed = 0.5f; // more metres for each metre per second of speed
    float cornering = 7;            // the sideways pull it takes a bend with, m/s²
    float braking = 6;              // m/s² it counts on when slowing for a bend ahead

    // Working state, readable by tests.
    int checkPoint = 0;     // race: the check point ridden at, 0 for "1" .. 3 for the finish "4"
    float fuellingFor = -1; // seconds since fill up was pressed; −1 before
    float along = 0;        // metres along the level's road, where the bike is
    float bendLimit = 0;    // the dashboard speed the road ahead allows

    void Update() override;

    // Whether a level's outcome is decided: the completion dialog, or one of the two failure
    // dialogs (off the road, time up).
    [[nodiscard]] static bool completed(const GamePlay& gp);
    [[nodiscard]] static bool failed(const GamePlay& gp, const DiaLogBoxesController* dialogs);
    // The level's clock as seconds left.
    [[nodiscard]] static float secondsLeft(const DiaLogBoxesController* dialogs);
    // Where `p` stands along `route`, searched near `near` (metres along), so a road that passes
    // close to itself further on does not pull the bike's place there.
    [[nodiscard]] static float alongNear(const LevelRoute& route, const Vec3& p, float near);

protected:
    void sendControls(float accel, float back, float steer) override;
    void resetBike() override;

private:
    bool answerDialogs();
    bool atThePump(GamePlay& gp);
    // The place ridden at now; a race moves on to its next check point once one is passed.
    GameObject* currentTarget(GamePlay& gp, const Vec3& bike);
    // Target `i` of the level: the race's check point i, else the guide arrow's target i.
    GameObject* targetAt(GamePlay& gp, int i) const;
    [[nodiscard]] GameObject* control(int i) const;
    // One frame of riding to `target` along the road.
    void followRoad(GameObject& bike, const LevelRoute& route, const Vec3& target);

    Ref<GamePlay> gp_;
    Ref<DiaLogBoxesController> dialogs_;
    Vec3 legStart_{0}; // where the leg to the current race check point began
    bool started_ = false;
    float cruise_ = -1;                  // the cruise speed it was given, before the road ahead lowers it
    const LevelRoute* roadOf_ = nullptr; // the route `road_` was read from
    RoadAhead road_;
};

} // namespace rl
