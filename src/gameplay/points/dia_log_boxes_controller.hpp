#pragma once
// The points chain's level dialogs and time limit: sets the countdown and shows the goal pictures
// when the level starts, fails the level at 0:00, carries the buttons of the goal, pause,
// failed and complete dialogs, and switches the riding controls between buttons and tilt.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class Button;
class GamePlay;
class InitiallizingObjectsOnGamePlay;
class SoundControllerScr;
class TimeCounter;

class DiaLogBoxesController : public Component {
public:
    // Designer fields.
    Ref<GameObject> GoalImage1, GoalImage2, GoalImage3;
    Ref<GameObject> _2ndGoalImage1, _2ndGoalImage2, _2ndGoalImage3;
    Ref<GameObject> LevelFailed;
    Ref<GameObject> PauseDialogBox;
    Ref<GameObject> GoalsDialogBox;
    Ref<TimeCounter> timer;
    Ref<Button> tiltControls, buttonControls;

    // Kept state.
    int Levelno = 0;
    bool UpdateCheck = true;
    Ref<SoundControllerScr> soundController;
    Ref<GamePlay> gamePlay;
    Ref<InitiallizingObjectsOnGamePlay> initializingObjects;

    void Start() override;
    void Update() override;

    void OnPress(int Choice);
    void tiltControler();
    void buttonControler();
    void OnLevelFailed();

private:
    void nextLevel();
    void showControls(bool steering);
    GamePlay* manager();
};

} // namespace rl
