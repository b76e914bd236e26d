#pragma once
// The money chain's level screen: one button per level, the unlocked ones pressable; records the
// chosen level and starts it.
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class Button;
class Slider;
class Text;

class LevelSelection : public Component {
public:
    static constexpr int kLevelCount = 20;

    std::vector<Ref<Button>> levelsButton;
    Ref<GameObject> loadingScreen;
    Ref<Slider> slider;
    Ref<Text> loadingText;

    void Start() override;
    void levelSelection(int levelNo);

    // What the screen's play and back buttons ask for. The scene binds the number, so the values are
    // fixed.
    enum class ScreenChoice {
        Play = 0, // play the recorded level
        Back = 1, // back to the rider shop
    };
    // Their entry point, with the number a button binds; any other number does nothing.
    void levelSelectionControler(int choice);
    void loadLevel(std::string name);

    int levelNo = 0;
};

} // namespace rl
