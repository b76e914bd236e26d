#pragma once
// Screens by keyboard and gamepad: the arrow keys (or the d-pad, or the left stick) and Tab move a
// focus ring between the buttons that can be pressed; Enter, Space (or A) presses the focused one
// as a finger would; Escape (or B) presses the open panel's way out. While one of `modals` is
// open, only its buttons take the focus, as only they can be reached by a finger, and the keys
// it answers reach nothing under it (the UI takes them before the scene's components run).
//
// On a riding screen (`panelsOnly`) the keys belong to the bike until a panel opens: then the
// panel takes them, and the riding controls under it let go.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/ui/ui_events.hpp"

namespace rl {

class Button;
class RectTransform;

class MenuKeys : public Component, public ui::KeyTaker {
public:
    Ref<Button> first;                   // focused when nothing is
    Ref<RectTransform> focusRing;        // drawn around the focused button
    std::vector<Ref<GameObject>> modals; // panels that take all input while open; a later one lies above
    // For each of `modals` (same order), the button Escape or B presses while that panel is the
    // open one. A panel without one leaves Escape to the screen's own back key.
    std::vector<Ref<Button>> backButtons;
    bool panelsOnly = false; // the keys move the focus only while one of `modals` is open

    // Kept state.
    Ref<Button> focusedButton; // the button under the ring (kept while the ring is hidden)
    bool ringShown = false;    // the ring shows from the first key until the pointer is used

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

    // ui::KeyTaker: called by the UI events at the start of every frame.
    void takeKeys(World& world) override;
    [[nodiscard]] GameObject* keyPanel() const override;

    [[nodiscard]] Button* focused() const { return focusedButton.get(); }
    void focus(Button* b) { focusedButton = b; }
    // Moves the focus one step in a direction ((1,0) right, (0,1) up) among the candidates.
    void move(float dx, float dy);
    // Moves the focus to the next (or previous) button in reading order, wrapping round.
    void step(int by);
    // The panel of `modals` that takes the keys now (the last open one), or null.
    [[nodiscard]] GameObject* openModal() const;

private:
    [[nodiscard]] std::vector<Button*> candidates() const;
    [[nodiscard]] Button* backButtonOf(const GameObject* modal) const;
    // Keeps the focus on a button that can be pressed now: when a panel opens, its first button;
    // when it closes, the button that had the focus before it opened.
    void keepFocusReachable();
    struct Opened {
        Ref<GameObject> panel;
        Ref<Button> focusBefore; // where the focus was when the panel took it
    };
    std::vector<Opened> stack_; // the open panels, the latest last
    Ref<GameObject> panel_;     // the panel the focus is in, if any
};

} // namespace rl
