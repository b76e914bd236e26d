/*
 * Splits the mode choice into two steps: NextSceneSelect only stores the pick under SceneNumber,
 * and nextSceneEnableButton later reads it back to decide which scene to load. Start restarts the
 * menu music when a sound controller is found.
 */
#include "frontend/points/mode_selction.hpp"

#include "audio/points/sound_controller_scr.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/scene/scene_manager.hpp"
#include "progress/keys.hpp"

namespace rl {

void ModeSelction::Start() {
    soundController = FindObjectOfType<SoundControllerScr>();
    if (SoundControllerScr* s = soundController.get()) {
        // Stopped first, so the menu music replaces whatever was playing.
        s->StopMusicPlay();
        s->MenuMusicPlay();
    }
}

void ModeSelction::NextSceneSelect(int choice) {
    switch (static_cast<ModeChoice>(choice)) {
    case ModeChoice::Levels:
    case ModeChoice::FreeRide:
        // Only the two known modes are stored; any other number leaves the earlier pick in place.
        PlayerPrefs::SetInt(keys::SceneNumber, choice);
        break;
    default:
        break;
    }
}

// Confirming without a pick repeats the last one; a fresh install goes to the levels.
void ModeSelction::nextSceneEnableButton() {
    switch (static_cast<ModeChoice>(PlayerPrefs::GetInt(keys::SceneNumber))) {
    case ModeChoice::FreeRide:
        SceneManager::of(world()).LoadScene("BikeSelection");
        break;
    case ModeChoice::Levels:
        SceneManager::of(world()).LoadScene("LevelSelection");
        break;
    // An unknown stored value loads nothing, and the player stays on this screen.
    default:
        break;
    }
}

void ModeSelction::BackForMainMenu() {
    SceneManager::of(world()).LoadScene("MainMenu");
}

static const Registrar<ModeSelction> reg("ModeSelction", [](TypeBuilder<ModeSelction>& t) {
    t.kept("soundController", &ModeSelction::soundController);
    t.method("NextSceneSelect", &ModeSelction::NextSceneSelect);
    t.method("nextSceneEnableButton", &ModeSelction::nextSceneEnableButton);
    t.method("BackForMainMenu", &ModeSelction::BackForMainMenu);
});

} // namespace rl
