#pragma once
// The window's input source: SDL keyboard, mouse and game controllers written into InputState.
// Keys are named as SDL names them, lower-cased ("up", "left shift", "page up", "f11"); the mouse
// is also the first touch; a game controller adds "joystick ..." keys, the "Horizontal" and
// "Vertical" axes, the "Jump" button and escape (B or Back). The device tilt follows the control
// scheme of the options: the "Horizontal" axis (the steering keys or the left stick), the stick
// alone, or the mouse across the window, as docs/controls.md explains.
// Only the window runner includes this; SDL stays out of the header.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/core/math.hpp"

namespace rl {
class InputState;
}

namespace rl::input {

// The game's name of an SDL key code: SDL's name lower-cased ("left shift", "f11", "a"), with the
// game's spellings where they differ ("page up", "page down", "enter" for the keypad's, "[8]" for
// keypad digits). Empty for keys without a name.
[[nodiscard]] std::string keyName(int sdlKeycode);

class SdlInput {
public:
    explicit SdlInput(InputState& state);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // One SDL_Event (passed as a pointer to keep SDL out of this header).
    void handle(const void* sdlEvent);
    // Once per frame after the events: screen size, controller axes and the tilt.
    void update(int drawableW, int drawableH, int windowW, int windowH, float dt);

    // Window keys the runner acts on (they reach the game too).
    bool fullscreenToggled = false; // F11
    bool overlayToggled = false;    // F3
    bool screenshotAsked = false;   // F12
    bool quit = false;              // the window was closed

private:
    void setSourceKey(int source, const std::string& name, bool down);
    Vec2 toScreen(int x, int y) const;

    InputState& state_;
    std::map<std::string, std::set<int>> keySources_; // key name -> sources holding it
    std::map<int, void*> controllers_;                // instance id -> SDL_GameController*
    Vec2 windowToDrawable_{1, 1};
    float windowH_ = 720;
    bool mouseDown_ = false;
    float tiltX_ = 0;
};

} // namespace rl::input
