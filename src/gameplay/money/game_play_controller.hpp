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

    // The panel buttons' entry point.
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
    void releaseBike();
    void applyUpgrade();
};

} // namespace rl
