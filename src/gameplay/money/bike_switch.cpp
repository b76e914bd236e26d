/*
 * Puts the chosen bike into a money-chain level. Awake checks the stored bike number against the
 * roster, switches that bike on, hands it camera and controls through CurrentBikeActive, and moves
 * it to the start pose of the level the controller will play. The level number goes through the
 * same playableLevel check as the controller's, so bike and level agree.
 */
#include "gameplay/money/bike_switch.hpp"

#include "gameplay/money/game_play_controller.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "progress/keys.hpp"
#include "riding/bike_camera.hpp"
#include "riding/bike_control.hpp"
#include "shared/body_ops.hpp"

namespace rl {

// With 5 bikes, a stored 7 or -1 becomes 0. An empty roster also gives 0, so callers must still
// check the size.
int BikeSwitch::validBike(int stored, int count) {
    return stored >= 0 && stored < count ? stored : 0;
}

void BikeSwitch::Awake() {
    const int stored = PlayerPrefs::GetInt(keys::BikeSelect);
    currentBike = validBike(stored, static_cast<int>(Bikes.size()));
    if (currentBike != stored)
        log::warning("bike " + std::to_string(stored) + " is not in the roster; riding bike " +
                     std::to_string(currentBike));
    selectedLevel = PlayerPrefs::GetInt(keys::selectLeveNo);

    // Null when the roster is empty or the entry is unbound; the steps below allow for it.
    GameObject* bike = currentBike < static_cast<int>(Bikes.size())
                           ? Bikes[static_cast<std::size_t>(currentBike)].get()
                           : nullptr;
    if (bike) bike->SetActive(true);

    gamePlayControler = FindObjectOfType<GamePlayController>();
    CurrentBikeActive(currentBike);

    if (GamePlayController* gp = gamePlayControler.get()) {
        // playableLevel doesn't return a negative number, so only the upper bound is tested below.
        selectedLevel = gp->playableLevel(selectedLevel);
        const auto& poses = gp->instantiateBikePosition;
        GameObject* pose = selectedLevel < static_cast<int>(poses.size())
                               ? poses[static_cast<std::size_t>(selectedLevel)].get()
                               : nullptr;
        if (bike && pose) body::teleport(bike, pose->transform().position(), pose->transform().rotation());
    }
}

// Walks the whole roster, so the previous bike loses its controls as the new one gains them.
void BikeSwitch::CurrentBikeActive(int current) {
    BikeCamera* camera = MyCamera ? MyCamera->GetComponent<BikeCamera>() : nullptr;
    for (int i = 0; i < static_cast<int>(Bikes.size()); ++i) {
        log::info("dd");
        GameObject* bike = Bikes[static_cast<std::size_t>(i)].get();
        BikeControl* control = bike ? bike->GetComponent<BikeControl>() : nullptr;
        if (i == current && camera) {
            camera->target = bike;
            camera->Switch = 0;
            // A bike without a BikeControl still becomes the camera's target, but the camera keeps
            // its earlier views and rider.
            if (control) {
                camera->cameraSwitchView = control->bikeSetting.cameraSwitchView;
                camera->BikerMan = control->bikeSetting.bikerMan;
            }
        }
        if (control) control->activeControl = i == current;
    }
}

static const Registrar<BikeSwitch> reg("BikeSwitch", [](TypeBuilder<BikeSwitch>& t) {
    t.field("Bikes", &BikeSwitch::Bikes);
    t.field("MyCamera", &BikeSwitch::MyCamera);
    t.kept("currentBike", &BikeSwitch::currentBike);
    t.kept("selectedLevel", &BikeSwitch::selectedLevel);
    t.kept("gamePlayControler", &BikeSwitch::gamePlayControler);
    t.method("CurrentBikeActive", &BikeSwitch::CurrentBikeActive);
});

} // namespace rl
