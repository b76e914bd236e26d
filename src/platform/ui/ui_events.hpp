#pragma once
// Pointer and key events for the widgets, headless as in a window: the first touch (the mouse in a
// window) presses, releases and clicks buttons and flips toggles; the mouse without a press
// highlights the button under it; ButtonShortcut keys press and release their buttons.
// It runs at the start of each frame, before the scene's components, on the input of that frame.
// A world gets one as soon as a Canvas wakes.
#include "platform/core/object.hpp"
#include "platform/core/world.hpp"

#include <vector>

namespace rl {
class Button;
class ButtonShortcut;
class GameObject;
} // namespace rl

namespace rl::ui {

class UiEventSystem : public IFrameSystem {
public:
    explicit UiEventSystem(World& world);
    void frameStart(World& world) override;
    // The button the pointer is holding down, if any.
    [[nodiscard]] Button* pressedButton() const { return pressed_.get(); }
    // Shortcuts announce themselves when they wake, so a frame never searches the scene for them.
    void addShortcut(ButtonShortcut& s);

private:
    void pointer(World& world);
    void shortcuts(World& world);
    Ref<Button> pressed_;
    Ref<Button> hovered_;
    Ref<GameObject> pressedTarget_;
    bool touching_ = false; // a touch began and has not ended yet
    std::vector<Ref<ButtonShortcut>> shortcuts_;
};

// Makes sure `world` dispatches UI events (idempotent).
void ensureEvents(World& world);

} // namespace rl::ui
