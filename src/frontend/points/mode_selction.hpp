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

    void Start() override;
    void NextSceneSelect(int choice);
    void nextSceneEnableButton();
    void BackForMainMenu();
};

} // namespace rl
