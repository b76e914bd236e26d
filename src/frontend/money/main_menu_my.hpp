#pragma once
// The main menu's own buttons, through one choice operation, with a click sound.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class SoundController;

class MainMenu_My : public Component {
public:
    Ref<GameObject> settingsPanel;
    Ref<GameObject> exitPanel;

    // What each menu button asks for. The scene binds the number, so the values are fixed.
    enum class MenuChoice {
        Play = 0,          // on to the bike shop
        Rate = 1,          // the store page to rate the game
        OpenSettings = 2,  // show the settings panel
        CloseSettings = 3, // hide the settings panel
        OpenExit = 4,      // ask whether to quit
        CancelExit = 5,    // hide the exit question
        ConfirmExit = 6,   // quit the game
        MoreGames = 7,     // the store page of the studio's other games
    };

    void Start() override;
    // The menu buttons' entry point, with the number a button binds; any other number does nothing
    // and plays no click.
    void mainMenuController(int choice);
    void settingsPanel_On();
    void settingsPanel_Off();
    void exitPanel_On();
    void exitPanel_Off();

private:
    Ref<SoundController> soundControler;
};

} // namespace rl
