#pragma once
// Menus by keyboard and gamepad: the arrow keys (or the d-pad) move a focus ring between the buttons
// that can be pressed; Enter, Space (or A) clicks the focused one. While one of `modals` is open,
// only its buttons take the focus, as only they can be reached by a finger.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class Button;
class RectTransform;

class MenuKeys : public Component {
public:
    Ref<Button> first;                   // focused when nothing is
    Ref<RectTransform> focusRing;        // drawn around the focused button
    std::vector<Ref<GameObject>> modals; // panels that take all input while open

    void Update() override;
    void LateUpdate() override;

    [[nodiscard]] Button* focused() const { return focused_.get(); }
    void focus(Button* b) { focused_ = b; }
    // Moves the focus one step in a direction ((1,0) right, (0,1) up) among the candidates.
    void move(float dx, float dy);

private:
    [[nodiscard]] std::vector<Button*> candidates() const;
    Ref<Button> focused_;
};

} // namespace rl
