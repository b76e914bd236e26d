#pragma once
// The start loading screen: checks the connection, asks for the start ad after 4 s when online,
// and loads its scene (the main menu by default) after a short pause, with spinner, bar and percentage.
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class Image;
class Slider;
class Text;

class OrvoStartLoading : public Component {
public:
    std::string SceneToLoad = "MainMenu";
    float DelayTimeToLoadScene = 1.0f;
    Ref<Image> LoadingIndicator;
    Ref<Text> UserMessage;
    Ref<GameObject> LoadingScreen;
    Ref<Slider> slider;
    Ref<Text> ProgressText;
    float z = 0;

    void Awake() override;
    void Update() override;
    void StartLoading();
    void LoadGameStartAd();
};

} // namespace rl
