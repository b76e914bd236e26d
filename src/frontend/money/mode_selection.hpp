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

    // What each mode button asks for. The scene binds the number, so the values are fixed; 2 means
    // nothing.
    enum class ModeChoice {
        FreeRide = 0,   // free mode: the free-ride scene
        Challenge = 1,  // challenge mode: on to level selection
        JeepScreen = 3, // the quick ride ("JeepSelection"); the stored mode stays as it was
    };

    // The mode buttons' entry point, with the number a button binds; any other number does nothing.
    void ModeSelectionControler(int choice);
    void loadLevel(std::string name);
};

} // namespace rl
