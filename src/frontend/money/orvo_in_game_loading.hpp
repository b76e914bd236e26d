#pragma once
// The in-game loading screen: puts the game back to normal speed and loads the scene whose name
// was left under "OrvoSceneToLoadName", with a spinner, a bar and a percentage.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class Image;
class Slider;
class Text;

class OrvoInGameLoading : public Component {
public:
    Ref<Image> LoadingIndicator;
    Ref<GameObject> LoadingScreen;
    Ref<Slider> slider;
    Ref<Text> ProgressText;
    float z = 0;

    void Start() override;
    void Update() override;
    void StartLoading();
};

} // namespace rl
