/*
 * Makes the stored bike number visible in the level: Start switches that bike on and gives the
 * camera its target, and Update keeps the flames in step with the nitro flag. Onpress only records
 * the flag, so a press shows at the next Update. Both Start and Update look the bike up afresh
 * from the preferences, so a number changed during the level would move the flames to another bike
 * without switching that bike on or turning the camera to it.
 */
#include "gameplay/points/initiallizing_objects_on_game_play.hpp"

#include <string>

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/transform.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/render_components.hpp"
#include "progress/keys.hpp"
#include "riding/bike_camera.hpp"
#include "riding/bike_control.hpp"

namespace rl {

int InitiallizingObjectsOnGamePlay::validBike(int stored, int count) {
    return stored >= 0 && stored < count ? stored : 0;
}

GameObject* InitiallizingObjectsOnGamePlay::chosenBike() const {
    const int b = validBike(PlayerPrefs::GetInt(keys::Bike), static_cast<int>(Bikes.size()));
    // An empty roster also makes validBike return 0, which is no index then, so this second check
    // yields null instead of reading past the end.
    return b < static_cast<int>(Bikes.size()) ? Bikes[static_cast<std::size_t>(b)].get() : nullptr;
}

void InitiallizingObjectsOnGamePlay::Start() {
    const int stored = PlayerPrefs::GetInt(keys::Bike);
    if (validBike(stored, static_cast<int>(Bikes.size())) != stored)
        log::warning("bike " + std::to_string(stored) + " is not in the roster; riding bike 0");
    GameObject* bike = chosenBike();
    if (!bike) return;
    // The other bikes are not switched off here, so they have to be inactive in the scene already.
    bike->SetActive(true);
    BikeCamera* camera = MainCam ? MainCam->gameObject().GetComponent<BikeCamera>() : nullptr;
    if (!camera) return;
    camera->target = bike;
    // The camera's viewpoints and its crash look-at come with the bike, as in the money chain.
    if (BikeControl* control = bike->GetComponent<BikeControl>()) {
        camera->cameraSwitchView = control->bikeSetting.cameraSwitchView;
        camera->BikerMan = control->bikeSetting.bikerMan;
    }
}

// The flames sit under the bike's first child. Our bikes carry them by name among other parts
// (the wheels come first there), so named flames are preferred to the first two children.
void InitiallizingObjectsOnGamePlay::Update() {
    GameObject* bike = chosenBike();
    if (!bike || bike->transform().childCount() == 0) return;
    Transform* body = bike->transform().children().front();
    std::vector<GameObject*> flames;
    // Only direct children of the body are searched, and the name need only begin with the prefix,
    // so numbered flames match too.
    for (Transform* ch : body->children())
        if (ch->gameObject().name.rfind("NitroFlame", 0) == 0) flames.push_back(&ch->gameObject());
    if (flames.empty())
        for (int i = 0; i < 2 && i < body->childCount(); ++i)
            flames.push_back(&body->children()[static_cast<std::size_t>(i)]->gameObject());
    // SetActive is called only on a change, not every frame.
    for (GameObject* f : flames)
        if (f->activeSelf() != IsNosPressed) f->SetActive(IsNosPressed);
}

void InitiallizingObjectsOnGamePlay::Onpress(int choice) {
    switch (static_cast<NitroChoice>(choice)) {
    case NitroChoice::Held:
        IsNosPressed = true;
        break;
    case NitroChoice::Released:
        IsNosPressed = false;
        break;
    // The enum's underlying type is int, so casting an unlisted number is well defined and it
    // lands here.
    default:
        break;
    }
}

static const Registrar<InitiallizingObjectsOnGamePlay>
    reg("InitiallizingObjectsOnGamePlay", [](TypeBuilder<InitiallizingObjectsOnGamePlay>& t) {
        t.field("Bikes", &InitiallizingObjectsOnGamePlay::Bikes);
        t.field("MainCam", &InitiallizingObjectsOnGamePlay::MainCam);
        t.field("wayPointBikes", &InitiallizingObjectsOnGamePlay::wayPointBikes);
        t.field("tilt", &InitiallizingObjectsOnGamePlay::tilt);
        t.kept("IsNosPressed", &InitiallizingObjectsOnGamePlay::IsNosPressed);
        t.method("Onpress", &InitiallizingObjectsOnGamePlay::Onpress);
    });

} // namespace rl
