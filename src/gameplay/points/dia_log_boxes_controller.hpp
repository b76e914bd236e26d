#pragma once
// The points chain's level dialogs and time limit: sets the countdown and shows the goal pictures
// when the level starts, fails the level at 0:00, carries the buttons of the goal, pause,
// failed and complete dialogs, and switches the riding controls between buttons and tilt.
#include <string>
#include <vector>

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
    // The goal of each level, by level number − 1. The goal pictures follow the level number in
    // threes while the missions do not (level 2 is a race, level 4 a rescue), so the picture shown
    // says the goal of the level being played.
    std::vector<std::string> levelGoals;

    // Kept state.
    int Levelno = 0;
    bool UpdateCheck = true;
    Ref<SoundControllerScr> soundController;
    Ref<GamePlay> gamePlay;
    Ref<InitiallizingObjectsOnGamePlay> initializingObjects;

    void Start() override;
    void Update() override;

    // What each dialog button asks for. The scene binds the number, and "value" keeps the last one
    // pressed, so the values are fixed.
    enum class DialogChoice {
        MainMenu = 1,   // leave for the main menu
        NextLevel = 2,  // move on a level (the last one plays again) and load it
        Pause = 3,      // show the pause dialog; the game runs on behind it
        Resume = 4,     // hide the pause dialog
        ShowGoals = 5,  // show the goals dialog
        CloseGoals = 6, // hide the goals dialog
        Retry = 7,      // load the level again
    };

    // The dialog buttons' entry point, with the number a button binds; any other number is only
    // stored.
    void OnPress(int Choice);
    void tiltControler();
    void buttonControler();
    void OnLevelFailed();

private:
    void showGoal(const Ref<GameObject>& picture);
    void nextLevel();
    void showControls(bool steering);
    GamePlay* manager();
};

} // namespace rl
