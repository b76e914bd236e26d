#pragma once
// The level's vocabulary, on the player's bike: what each named volume or object does when the
// bike enters it, leaves it or runs into it (check points, time pick-ups, coins, missions,
// civilians, water, animals, oil barrels, the finish).
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"

namespace rl {

class BikeSwitch;
class GamePlayController;
class RoadMapArrows;
class SoundController;

class CollisionDetection : public Component {
public:
    Ref<GamePlayController> gamePlayControler;
    Ref<SoundController> soundController;
    Ref<BikeSwitch> bikeSwitch;
    Ref<RoadMapArrows> roadMapCheckPoints;
    int currentBike = 0;
    int earnings = 0;
    int totalCoins = 0;
    int boxesCounter = 0;
    int remainingCheckPoints = 0;
    bool ready = false; // Startt has found the level's pieces

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnCollisionEnter(const Collision& c) override;

    void Startt();
    void bikeFreez();

private:
    void ensureReady();
    void payment(int amount);
    void missionStep(GameObject& touched, int target);
    void riderStep(Collider& rider);
    void countPopUp();
    void failRoutine();
    void unfreezeBike();
    SoundController* sound();
};

} // namespace rl
