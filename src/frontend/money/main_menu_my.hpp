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

    void Start() override;
    void mainMenuController(int choice);
    void settingsPanel_On();
    void settingsPanel_Off();
    void exitPanel_On();
    void exitPanel_Off();

private:
    Ref<SoundController> soundControler;
};

} // namespace rl
