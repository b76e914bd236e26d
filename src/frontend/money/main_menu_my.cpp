/*
 * Start finds the sound controller and switches to the menu music. After that, mainMenuController
 * takes each button number, checks it, plays the click and then changes scene, toggles a panel,
 * calls AdInitializer or quits. The panel methods are also registered on their own, and calling
 * them directly skips the click.
 */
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
    // The menu also works without a sound controller in the scene; it is then silent.
    if (soundControler != nullptr) {
        // Stops the music before starting the menu's, so the order of these two calls matters.
        soundControler->StopMusicPlay();
        soundControler->MenuMusicPlay();
    }
}

void MainMenu_My::mainMenuController(int choice) {
    const auto menuChoice = static_cast<MenuChoice>(choice);
    // Relies on Play and MoreGames being the lowest and highest values with no gap between them; a
    // new choice added past the end needs this bound moved too.
    if (menuChoice < MenuChoice::Play || menuChoice > MenuChoice::MoreGames) return;
    if (soundControler != nullptr) soundControler->ButtonClickPlay();
    switch (menuChoice) {
    case MenuChoice::Play:
        OrvoApplication::LoadLevel("BikeSelection");
        break;
    case MenuChoice::Rate:
        AdInitializer::RateUsButtonPress();
        break;
    case MenuChoice::OpenSettings:
        settingsPanel_On();
        break;
    case MenuChoice::CloseSettings:
        settingsPanel_Off();
        break;
    case MenuChoice::OpenExit:
        // Quitting takes two presses: this one only shows the question, and ConfirmExit does the
        // quitting.
        exitPanel_On();
        break;
    case MenuChoice::CancelExit:
        exitPanel_Off();
        break;
    case MenuChoice::ConfirmExit:
        screen::quit(world());
        break;
    case MenuChoice::MoreGames:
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
