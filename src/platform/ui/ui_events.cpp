#include "platform/ui/ui_events.hpp"

#include "platform/core/game_object.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/button_shortcut.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/widgets.hpp"

namespace rl::ui {

// The world keeps its services until after its objects and systems are gone, so the system never
// has to unregister itself.
UiEventSystem::UiEventSystem(World& world) { world.addSystem(this); }

void ensureEvents(World& world) { (void)world.service<UiEventSystem>(); }

void UiEventSystem::frameStart(World& world) {
    pointer(world);
    shortcuts(world);
}

namespace {
Button* buttonOf(GameObject* target) { return target ? target->GetComponentInParent<Button>() : nullptr; }
Toggle* toggleOf(GameObject* target) { return target ? target->GetComponentInParent<Toggle>() : nullptr; }

void flip(Toggle* t) {
    if (t && t->interactable && t->isActiveAndEnabled()) t->setIsOn(!t->isOn);
}
} // namespace

void UiEventSystem::pointer(World& world) {
    InputState& in = world.input();
    const bool hasTouch = in.touchCount() > 0;
    // Headless there is no mouse to hover with: without a touch there is nothing to do.
    if (!hasTouch && !touching_ && world.headless) return;
    std::vector<UiNode> nodes = layout(world, in.screenSize());

    if (hasTouch) {
        const Touch t = in.GetTouch(0);
        GameObject* under = hitTarget(nodes, t.position);
        const bool ends = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        if (t.phase == TouchPhase::Began || (!touching_ && ends)) {
            // A touch that began and ended between two frames still presses first.
            touching_ = true;
            pressedTarget_ = under;
            pressed_ = nullptr;
            if (Button* b = buttonOf(under); b && b->usable()) {
                pressed_ = b;
                b->press();
            }
        }
        if (ends && touching_) {
            touching_ = false;
            Button* b = pressed_.get();
            pressed_ = nullptr;
            if (b) {
                b->release();
                if (t.phase == TouchPhase::Ended && buttonOf(under) == b) b->click();
            }
            if (t.phase == TouchPhase::Ended && pressedTarget_ && toggleOf(under) == toggleOf(pressedTarget_.get()))
                flip(toggleOf(under));
            pressedTarget_ = nullptr;
        }
    } else if (touching_) {
        // The touch vanished without an end (input released everything): let go without a click.
        touching_ = false;
        if (Button* b = pressed_.get()) b->release();
        pressed_ = nullptr;
        pressedTarget_ = nullptr;
    }

    // Highlight: the button under the pointer (the touch, else the mouse).
    Vec2 at = hasTouch ? in.GetTouch(0).position : in.mousePosition();
    Button* over = buttonOf(hitTarget(nodes, at));
    if (over != hovered_.get()) {
        if (Button* old = hovered_.get()) old->setHovered(false);
        hovered_ = over;
    }
    if (over) over->setHovered(over->usable());
}

void UiEventSystem::shortcuts(World& world) {
    for (ButtonShortcut* s : world.FindObjectsOfType<ButtonShortcut>()) s->poll();
}

} // namespace rl::ui
