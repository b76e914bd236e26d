#pragma once
// Keys that act as a finger on a button: any of `keys` going down presses the button on the same
// object, the last of them going up releases it (and clicks it when `clickOnRelease`). The desktop
// rides with the on-screen controls this way, through the same press and release events as touch.
// Key names are the input's ("up", "left shift", "joystick button 0", "joystick right trigger"...;
// see docs/controls.md). A key that is a riding action's default stands for the key the player
// bound to it (platform/input/bindings.hpp), so the riding screens follow a rebinding.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.hpp"

namespace rl {

class ButtonShortcut : public Component {
public:
    std::vector<std::string> keys;
    bool clickOnRelease = false;

    void Awake() override;
    void OnDisable() override;
    // Called by the UI events each frame: every shortcut's press, then every shortcut's release,
    // so a button that a click makes usable is not pressed by the same key going down (two
    // buttons sharing a key, of which only one can act at a time, switch once per press).
    void pollPress();
    void pollRelease();
    void poll(); // both, for one shortcut on its own
    // An open panel covers the button: a held button is released without a click, and the keys
    // are not looked at until the panel goes.
    void letGo();

private:
    // The keys answered now: `keys` through the player's bindings, asked again when they change.
    const std::vector<std::string>& liveKeys();
    bool held_ = false;
    std::vector<std::string> live_;
    std::uint64_t liveFor_ = 0;
    std::size_t liveSize_ = 0;
};

} // namespace rl
