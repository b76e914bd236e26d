#include "frontend/money/main_menu_my.hpp"

#include "ads/ad_initializer.hpp"
#include "audio/money/sound_controller.hpp"
#include "frontend/money/orvo_application.hpp"
#include "platform/core/game_object.hpp"
#include "platform/reflect/registry.hpp"
#include "shared/screen_actions.hpp"

namespace rl {

void MainMenu_My::Start() {
    soundControler = FindObjectOfType<SoundController>();
    if (soundControler != nullptr) {
        soundControler->StopMusicPlay();
        soundControler->MenuMusicPlay();
    }
}

void MainMenu_My::mainMenuController(int choice) {
    if (choice < 0 || choice > 7) return;
    if (soundControler != nullptr) soundControler->ButtonClickPlay();
    switch (choice) {
    case 0:
        OrvoApplication::LoadLevel("BikeSelection");
        break;
    case 1:
        AdInitializer::RateUsButtonPress();
        break;
    case 2:
        settingsPanel_On();
        break;
    case 3:
        settingsPanel_Off();
        break;
    case 4:
        exitPanel_On();
        break;
    case 5:
        exitPanel_Off();
        break;
    case 6:
        screen::quit(world());
        break;
    case 7:
        AdInitializer::MoreAppsButtonPress();
        break;
    default:
        break;
    }
}

void MainMenu_My::settingsPanel_On() {
    screen::setActive(settingsPanel, true);
}
void MainMenu_My::settingsPanel_Off() {
    screen::setActive(settingsPanel, false);
}
void MainMenu_My::exitPanel_On() {
    screen::setActive(exitPanel, true);
}
void MainMenu_My::exitPanel_Off() {
    screen::setActive(exitPanel, false);
}

static const Registrar<MainMenu_My> reg("MainMenu_My", [](TypeBuilder<MainMenu_My>& t) {
    t.field("settingsPanel", &MainMenu_My::settingsPanel);
    t.field("exitPanel", &MainMenu_My::exitPanel);
    t.method("mainMenuController", &MainMenu_My::mainMenuController);
    t.method("settingsPanel_On", &MainMenu_My::settingsPanel_On);
    t.method("settingsPanel_Off", &MainMenu_My::settingsPanel_Off);
    t.method("exitPanel_On", &MainMenu_My::exitPanel_On);
    t.method("exitPanel_Off", &MainMenu_My::exitPanel_Off);
});

} // namespace rl
