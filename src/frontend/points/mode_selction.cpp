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
        s->StopMusicPlay();
        s->MenuMusicPlay();
    }
}

void ModeSelction::NextSceneSelect(int choice) {
    if (choice == 0 || choice == 1) PlayerPrefs::SetInt(keys::SceneNumber, choice);
}

// Confirming without a pick repeats the last one; a fresh install goes to the levels.
void ModeSelction::nextSceneEnableButton() {
    switch (PlayerPrefs::GetInt(keys::SceneNumber)) {
    case 1:
        SceneManager::of(world()).LoadScene("BikeSelection");
        break;
    case 0:
        SceneManager::of(world()).LoadScene("LevelSelection");
        break;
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
