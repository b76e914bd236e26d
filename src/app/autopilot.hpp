#pragma once
// The autopilot: a tool component that rides a money-chain level the way a player does, through
// the on-screen control handlers of the bike camera (throttle, steering, brake, reset) and the
// panel buttons. It follows the level's road to the road-map arrow now shown (the next check
// point), then to the finish; it closes the objective, answers mission offers and gets the bike going again
// when it is stuck. Demos, end-to-end runs and benchmarks use it.
#include <initializer_list>

#include "app/autopilot_rider.hpp"
#include "gameplay/money/game_play_controller.hpp"
#include "platform/core/object.hpp"

namespace rl {

class BikeSwitch;
class RoadMapArrows;
class BikeCamera;

class Autopilot : public AutopilotRider {
public:
    // Settings.
    bool acceptMissions = false; // take the mission offers instead of declining them
    bool moveOn = false;         // the demo in a window: after the outcome, go on to the next level
    float moveOnAfter = 3;       // real seconds the outcome is shown before that
    float outcomeFor = 0;        // kept: real seconds since the outcome was decided

    void Update() override;

protected:
    void sendControls(float accel, float back, float steer) override;
    void resetBike() override;

private:
    bool answerPanels(GamePlayController& gp);
    void afterTheOutcome(GamePlayController& gp);
    bool pressChoice(const Ref<GameObject>& panel,
                     std::initializer_list<GamePlayController::PanelChoice> choices, GamePlayController& gp);
    GameObject* currentTarget(GamePlayController& gp);
    GameObject* nextTarget(GamePlayController& gp);

    Ref<GamePlayController> gp_;
    Ref<BikeSwitch> roster_;
    Ref<BikeCamera> camera_;
    Ref<RoadMapArrows> arrows_;
    Ref<GameObject> finish_;
    unsigned lookups_ = 0;
    int roadLevel_ = -1; // the level whose road is followed
    float sentAccel_ = -99, sentBack_ = -99, sentSteer_ = -99;
};

} // namespace rl
