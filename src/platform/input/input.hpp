#pragma once
// Keys, named axes, buttons, touches, mouse and device acceleration, as plain per-frame state.
// Producers (the SDL window backend, the automation runner, tests) write it before a frame; the
// frame's components read it; edges (went down / went up) clear at the end of the frame.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/input/bindings.hpp"

namespace rl {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0, 0};      // screen pixels, origin bottom-left
    Vec2 deltaPosition{0, 0}; // since the last frame
    TouchPhase phase = TouchPhase::Began;
};

class InputState {
public:
    // Keys by name: "a".."z", "0".."9", "space", "escape", "return", "left shift", "right shift",
    // "left", "right", "up", "down", "page up", "page down", "tab", "f1".."f12".
    [[nodiscard]] bool GetKey(std::string_view name) const;
    [[nodiscard]] bool GetKeyDown(std::string_view name) const;
    [[nodiscard]] bool GetKeyUp(std::string_view name) const;
    // Some key is held, or went down this frame: with none, no key can be asked about as held or
    // down (the shortcuts ask every frame).
    [[nodiscard]] bool anyKeyHeldOrDown() const { return !held_.empty() || !down_.empty(); }
    // Named axes ("Horizontal", "Vertical") in -1..1; buttons ("Jump", "Fire1").
    [[nodiscard]] float GetAxis(std::string_view name) const;
    [[nodiscard]] float GetAxisRaw(std::string_view name) const { return GetAxis(name); }
    [[nodiscard]] bool GetButton(std::string_view name) const;
    [[nodiscard]] bool GetButtonDown(std::string_view name) const;
    [[nodiscard]] bool GetButtonUp(std::string_view name) const;
    // Touches; the mouse also acts as the first touch.
    [[nodiscard]] int touchCount() const { return static_cast<int>(touches_.size()); }
    [[nodiscard]] Touch GetTouch(int i) const;
    [[nodiscard]] bool GetMouseButton(int b) const;
    [[nodiscard]] bool GetMouseButtonDown(int b) const;
    [[nodiscard]] bool GetMouseButtonUp(int b) const;
    [[nodiscard]] Vec2 mousePosition() const { return mouse_; }
    // Device acceleration in g: x right, y up, z out of the screen (a phone lying flat: (0,0,-1)).
    [[nodiscard]] Vec3 acceleration() const { return accel_; }
    [[nodiscard]] Vec2 screenSize() const { return screen_; }

    // Producers.
    void setKey(std::string_view name, bool down);
    void setAxis(std::string_view name, float value); // an override; cleared with clearAxis
    void clearAxis(std::string_view name);
    void setButton(std::string_view name, bool down);
    void setMouseButton(int b, bool down);
    void setMousePosition(Vec2 p);
    void touchBegin(Vec2 p);
    void touchMove(Vec2 p);
    void touchEnd(bool canceled = false);
    void setAcceleration(Vec3 a) { accel_ = a; }
    // The UI took a key (an open panel answered it): for the rest of the frame, and until the key
    // is let go, the game sees it up, so one press never acts twice (Escape closing a panel does
    // not also leave the screen; Space pressing a panel's button does not also brake).
    void takeKey(std::string_view name);
    [[nodiscard]] bool isTaken(std::string_view name) const { return has(taken_, name); }
    // The keys that went down this frame (and were not taken), in no particular order.
    [[nodiscard]] std::vector<std::string> keysDown() const { return {down_.begin(), down_.end()}; }
    // A key or a named button went down this frame, even one the UI took. The function keys are
    // the window's (overlay, designer view, full screen, screenshot) and do not count.
    [[nodiscard]] bool anyKeyDown() const { return anyDown_; }
    // The pointer was used this frame: a mouse button went down, or a touch began.
    [[nodiscard]] bool pointerDown() const;
    // This frame's input was spent on something above the game (leaving the demo): every held
    // key is taken (see takeKey), the mouse buttons and the touch are let go without edges.
    void swallow();
    void setScreenSize(Vec2 s) { screen_ = s; }
    // The screens are being worked by keys (or a controller) rather than the pointer: a menu's
    // focus ring then shows as the screen opens, so a player going from screen to screen by keys
    // presses once per button, not twice. Kept across scene switches; the pointer clears it.
    [[nodiscard]] bool menusByKeys() const { return menusByKeys_; }
    void setMenusByKeys(bool on) { menusByKeys_ = on; }
    // The riding actions' keys as the player bound them (see bindings.hpp).
    [[nodiscard]] InputBindings& bindings() { return bindings_; }
    [[nodiscard]] const InputBindings& bindings() const { return bindings_; }
    // Keyboard-derived axes: "Horizontal" from the steering keys (left/right and a/d unless
    // rebound), "Vertical" from the throttle and brake keys (up/down and w/s), unless an axis
    // value was set directly.
    void endFrame();
    void releaseAll();

private:
    friend struct InputTape; // replays read and restore the whole state (input_tape.cpp)
    // Looked up by string_view without building a string: components ask every frame.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using NameSet = std::unordered_set<std::string, NameHash, std::equal_to<>>;
    template <class Set> static bool has(const Set& s, std::string_view n) {
        return !s.empty() && s.find(n) != s.end();
    }
    bool menusByKeys_ = false;
    NameSet held_, down_, up_, taken_;
    NameSet buttonsHeld_, buttonsDown_, buttonsUp_;
    std::unordered_map<std::string, float, NameHash, std::equal_to<>> axes_;
    bool mouseHeld_[3] = {false, false, false};
    bool mouseDown_[3] = {false, false, false};
    bool mouseUp_[3] = {false, false, false};
    Vec2 mouse_{0, 0};
    Vec2 screen_{1280, 720};
    Vec3 accel_{0, 0, -1};
    std::vector<Touch> touches_;
    Vec2 lastTouchPos_{0, 0};
    bool anyDown_ = false;
    InputBindings bindings_;
};

namespace Input {
InputState& state();
inline bool GetKey(std::string_view n) {
    return state().GetKey(n);
}
inline bool GetKeyDown(std::string_view n) {
    return state().GetKeyDown(n);
}
inline bool GetKeyUp(std::string_view n) {
    return state().GetKeyUp(n);
}
inline float GetAxis(std::string_view n) {
    return state().GetAxis(n);
}
inline bool GetButton(std::string_view n) {
    return state().GetButton(n);
}
inline bool GetButtonDown(std::string_view n) {
    return state().GetButtonDown(n);
}
inline int touchCount() {
    return state().touchCount();
}
inline Touch GetTouch(int i) {
    return state().GetTouch(i);
}
inline bool GetMouseButton(int b) {
    return state().GetMouseButton(b);
}
inline bool GetMouseButtonDown(int b) {
    return state().GetMouseButtonDown(b);
}
inline bool GetMouseButtonUp(int b) {
    return state().GetMouseButtonUp(b);
}
inline Vec2 mousePosition() {
    return state().mousePosition();
}
inline Vec3 acceleration() {
    return state().acceleration();
}
} // namespace Input

} // namespace rl
