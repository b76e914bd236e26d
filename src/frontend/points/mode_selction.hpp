#pragma once
// The points chain's mode screen: a mode is picked first (levels or free ride, stored under
// "SceneNumber") and a separate confirm button leaves for it with a direct load. The screen starts
// the menu music.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class SoundControllerScr;

class ModeSelction : public Component {
public:
    Ref<SoundControllerScr> soundController;

    // The two picks. The scene binds the number and "SceneNumber" stores it, so the values are fixed.
    enum class ModeChoice {
        Levels = 0,   // challenge: the level list
        FreeRide = 1, // free ride: the bike shop, then the free-ride scene
    };

    void Start() override;
    // The pick buttons' entry point, with the number a button binds; any other number stores nothing.
    void NextSceneSelect(int choice);
    void nextSceneEnableButton();
    void BackForMainMenu();
};

} // namespace rl
