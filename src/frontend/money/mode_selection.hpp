#pragma once
// The money chain's mode screen: challenge mode goes on to level selection, free mode to the
// free-ride scene; the choice is stored and the screen leaves through the in-game loading screen.
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class Slider;
class Text;

class ModeSelection : public Component {
public:
    Ref<GameObject> loadingScreen;
    Ref<Slider> slider;
    Ref<Text> loadingText;

    void ModeSelectionControler(int choice);
    void loadLevel(std::string name);
};

} // namespace rl
