#pragma once
// The money chain's level manager: shows the chosen level and its objective, dresses the rider,
// runs the level timer and its display, switches the riding controls, offers the three missions,
// and decides the level's single outcome (complete or failed) with its panels, sounds, ads,
// rewards and saved progress. Every panel button calls gamePlayControl with a choice number.
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class BikeControl;
class BikeSwitch;
class Material;
class SoundController;
class Text;
class Texture;

class GamePlayController : public Component {
public:
    // Designer fields.
    std::vector<Ref<GameObject>> levelsList;
    std::vector<float> levelsTimerList;
    std::vector<int> levelCompletePoints;
    std::vector<Ref<GameObject>> instantiateBikePosition;
    std::vector<Ref<GameObject>> noseButtons;
    std::vector<Ref<GameObject>> tiltControls;
    std::vector<Ref<Texture>> riderBodyMaterials;
    std::vector<Ref<Texture>> riderHelmetMaterials;
    Ref<Material> PlayerBodyMaterial;
    Ref<Material> PlayerHelmetMaterial;
    Ref<GameObject> LoadingScreen;
    Ref<GameObject> levelCompletePanel, levelFailedPanel, gamePausePanel, objectivePanel;
    Ref<GameObject> upGradesPanel, seccessfullyUpgradePanel;
    Ref<GameObject> boxesPanel, checkPointsPanel, meetPlayersPanel;
    Ref<GameObject> congratulationPanel;
    Ref<Text> objectiveText;
    Ref<Text> minutesText, secondsText;
    Ref<Text> rewardText;
    Ref<Text> remainingPointsText;
    Ref<GameObject> remainingPointsTextShow;
    Ref<GameObject> playerControls;
    Ref<GameObject> accelaratorButton;
    Ref<GameObject> swipeControl;
    Ref<GameObject> swipeRight, swipeLeft;
    Ref<GameObject> coinsAndClocks;
    Ref<GameObject> boxesList, checkPointList, meetPlayersList;
    Ref<GameObject> boxesMission, checkPointsMission, riderMeetMission;
    std::vector<Ref<GameObject>> fireParticles;
    std::vector<Ref<GameObject>> bloodParticles;
    std::vector<Ref<GameObject>> waterParticles;

    // The level timer: remaining seconds, class-wide, kept across scene loads until a level sets it.
    static float timerVar;

    // Kept state.
    bool timer = false;
    bool UpdateCheck = true;
    bool timerSound = false;
    bool LevComplete = false;
    // The level is shown and its objective read (or it has none): the ride is on. The autopilot
    // waits for it, as a player does.
    bool rideStarted = false;
    bool LevFail = false;
    int selectedBike = 0;
    int selectedLevel = 0;
    int riderSelected = 0;
    int points = 0;
    Ref<SoundController> soundControler;
    Ref<BikeSwitch> bikeSwitch;
    Ref<BikeControl> bikeControl;
    float BikePOwer = 0;
    float BikeShiftPOwer = 0;
    float BikeBreakPOwer = 0;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Outcomes and panels other components open.
    void levelFailedPanel_On();
    void LevelCompletePanel_On();
    void boxesPanel_On();
    void playersMeetPanel_On();
    void congratulationPanel_On();

    // What each panel button asks for. The scenes bind the number, so the values are fixed.
    enum class PanelChoice {
        Pause = 0,                    // loading screen for 1.5 s, then the pause panel
        Resume = 1,                   // close the pause panel; full speed
        Replay = 2,                   // play the level just completed again, through the loading screen
        Home = 3,                     // back to the start loading screen
        ButtonSteering = 4,           // steer with the on-screen buttons
        TiltSteering = 5,             // steer by tilting the device
        SwipeSteering = 6,            // steer by swiping; the bike drives forward on its own
        TakeUpgrade = 7,              // take the free upgrade
        DeclineUpgrade = 8,           // close the upgrade offer without it
        CloseUpgradeConfirmation = 9, // close the "upgraded" panel
        NextLevel = 10,               // go on to the selected level, through the loading screen
        CloseObjective = 11,          // close the objective; full speed
        ShowBoxesOffer = 12,          // open the boxes mission offer
        DeclineBoxes = 13,            // refuse the boxes mission; the bike moves again
        AcceptBoxes = 14,             // take the boxes mission: 300 s
        CloseCongratulation = 15,     // close the mission reward panel
        DeclineCheckPoints = 16,      // refuse the check-point mission; the bike moves again
        AcceptCheckPoints = 17,       // take the check-point mission: 300 s
        DeclineRiders = 18,           // refuse the riders mission; the bike moves again
        AcceptRiders = 19,            // take the riders mission: 300 s
        RateGame = 20,                // the store page to rate the game
        Retry = 21,                   // reload the level at once, without the loading screen
    };
    // The panel buttons' entry point, with the number a button binds; any other number does nothing.
    void gamePlayControl(int choice);

    // Control modes.
    void playerControls_On();
    void playerControls_Off();
    void tiltControls_On();
    void tiltControls_Off();
    void swipeControls_On();
    void swipeControls_Off();

    // Missions and the upgrade.
    void enableBoxes();
    void checkPointsListEnable();
    void meetWithRiders();
    void upGradeBikePhysics();

    void Startt();
    void LateCalling();
    void Off_LoadingScreen();
    // The pause panel is up, or the loading screen before it.
    [[nodiscard]] bool isPaused() const;

    // The timer's two texts for a number of remaining seconds: minutes, then seconds within the minute.
    struct TimerTexts {
        std::string minutes, seconds;
    };
    [[nodiscard]] static TimerTexts timerTexts(float remaining);
    // The objective sentence of a level; empty when the level shows no objective.
    [[nodiscard]] static std::string objectiveFor(int level);
    // Levels whose content exists (the list may hold places for levels not built yet).
    [[nodiscard]] bool isBuiltLevel(int level) const;
    // The level actually played for a stored index: the index itself when that level is built,
    // else the highest built level below it (level 0 for negative indexes).
    [[nodiscard]] int playableLevel(int level) const;

private:
    void showObjective();
    void takeLevelObjects(GameObject* level);
    void releaseBike();
    void applyUpgrade();
};

} // namespace rl
