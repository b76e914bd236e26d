/*
 * Stores the chosen mode as a pair of flags and then leaves through OrvoApplication::LoadLevel.
 * The quick-ride choice leaves the flags alone, because JeepSelection writes them itself when the
 * ride starts. The loadLevel method instead runs the progress loader on this screen's widgets.
 */
#include "frontend/money/mode_selection.hpp"

#include "frontend/money/orvo_application.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"
#include "shared/screen_actions.hpp"

namespace rl {

void ModeSelection::ModeSelectionControler(int choice) {
    switch (static_cast<ModeChoice>(choice)) {
    case ModeChoice::FreeRide:
        // The two flags are written together as opposites, so switching modes cannot leave both
        // set to 1. They are stored before the scene change begins.
        PlayerPrefs::SetInt(keys::ChallangeMode, 0);
        PlayerPrefs::SetInt(keys::FreeMode, 1);
        OrvoApplication::LoadLevel("FreeMode");
        break;
    case ModeChoice::Challenge:
        PlayerPrefs::SetInt(keys::ChallangeMode, 1);
        PlayerPrefs::SetInt(keys::FreeMode, 0);
        OrvoApplication::LoadLevel("LevelSelection");
        break;
    case ModeChoice::JeepScreen:
        OrvoApplication::LoadLevel("JeepSelection");
        break;
    default:
        break;
    }
}

void ModeSelection::loadLevel(std::string name) {
    StartCoroutine(screen::localProgressLoader(world(), std::move(name), loadingScreen, slider, loadingText));
}

static const Registrar<ModeSelection> reg("ModeSelection", [](TypeBuilder<ModeSelection>& t) {
    t.field("loadingScreen", &ModeSelection::loadingScreen);
    t.field("slider", &ModeSelection::slider);
    t.field("loadingText", &ModeSelection::loadingText);
    t.method("ModeSelectionControler", &ModeSelection::ModeSelectionControler);
    t.method("loadLevel", &ModeSelection::loadLevel);
});

} // namespace rl
