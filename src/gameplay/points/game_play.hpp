#pragma once
// The points chain's level manager. It sits on the player's bike and runs one level of ten, each a
// race, a fuel delivery or a patient rescue: it places the bike at the level's spawn point, plays
// the start countdown, hands over the controls, reacts to the volumes the bike rides through, pays
// "Points" and shows the completion dialog.
#include <cstdint>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"

namespace rl {

class InitiallizingObjectsOnGamePlay;
class Rigidbody;
class SoundControllerScr;
class Text;

class GamePlay : public Component {
public:
    // Mission kinds.
    static constexpr int kRace = 1, kFuelDelivery = 2, kPatientRescue = 3;
    static constexpr int kLevelCount = 10;
    static constexpr int kCoinPoints = 5;
    static constexpr int kLevelPoints = 200;

    // Designer fields.
    std::vector<Ref<GameObject>> spawnPoints;
    std::vector<Ref<GameObject>> Levels;
    std::vector<Ref<GameObject>> wayPointBikes;
    std::vector<Ref<GameObject>> counterImg;
    Ref<GameObject> counterPanel;
    std::vector<Ref<GameObject>> VControls;
    Ref<GameObject> MainCamera;
    Ref<GameObject> StationCam;
    Ref<GameObject> VehicleControls;
    std::vector<Ref<GameObject>> PetrolPumpControls;
    Ref<GameObject> BikePosOnPetrolStation;
    Ref<GameObject> gasStation;
    Ref<GameObject> PetrolNozzle;
    Ref<GameObject> oilTank;
    Ref<GameObject> Pointingarrow;
    std::vector<Ref<GameObject>> Target;
    Ref<GameObject> Arrow;
    Ref<GameObject> BikePosOnFriendPickPoint;
    Ref<GameObject> AnimatedPateint;
    Ref<Rigidbody> rgd;
    Ref<GameObject> OnCompleteDialogBox;
    Ref<GameObject> LevelFailedDialogBox;
    Ref<GameObject> RaceLostDialogBox; // an opponent won the race
    Ref<Text> Points;
    Ref<GameObject> explosionParticles;

    // Kept state.
    int LevelNo = 0; // the level number at start; the mission kind once the level is set up
    int BikeNo = 0;
    int index = 0;
    bool AfterFillingPetrol = false;
    Ref<InitiallizingObjectsOnGamePlay> initializingObjects;
    Ref<SoundControllerScr> soundController;
    int count = 0;
    int levelNumber = 1; // the level number 1..10 being played

    // How the level has ended. The first outcome holds: a finished level cannot fail afterwards,
    // and a failed one cannot be finished for the reward; a fall may fail it again.
    enum class Outcome {
        Open,     // still being ridden
        Complete, // the finish reached: the reward is paid
        Fell,     // the rider touched the terrain
        TimeUp,   // the clock reached 0:00
        Beaten,   // an opponent crossed the race's finish first
    };
    Outcome outcome = Outcome::Open;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnCollisionEnter(const Collision& c) override;

    // What the petrol pump's buttons ask for. The scene binds the number, so the values are fixed.
    enum class PumpChoice {
        Fill = 1,   // the nozzle goes in and the fuelling animation starts
        Filled = 2, // the tank is full: the next frame puts the bike back on the road
    };
    // The pump buttons' entry point, with the number a button binds; any other number does nothing.
    void OnPress(int choice);
    void OnLevelFailed();
    void OnComplete();
    // An opponent has crossed the race's finish while the level was still being ridden: the race
    // is lost, with a dialog of its own. Nothing happens once the level has an outcome.
    void OnRaceLost();
    // The clock's failure (the level dialogs' time-out): false, and nothing changes, once the level
    // has an outcome.
    bool timeUp();

    // The level a stored "LevelNo" plays: the chain starts at level 1, so an absent or unknown
    // number plays level 1.
    [[nodiscard]] static int playableLevel(int stored);
    // The mission kind of a level number 1..10.
    [[nodiscard]] static int missionKind(int level);

private:
    // The completion; false, doing nothing, once the level has an outcome.
    bool complete();
    Routine startCountdown();
    Routine halfSecondWait(float seconds);
    void coinPickUp(GameObject& coin);
    void standClearOfThePump();
    void applyAfterFuelling();
    [[nodiscard]] GameObject* petrolPumpControls() const;
    // The bike's body and wheels each touch a volume; one entry per volume and step counts.
    [[nodiscard]] bool firstTouch(const GameObject& other);

    std::vector<std::uint64_t> touchedThisStep_;
    double touchStep_ = -1;
};

} // namespace rl
