#include "platform/core/game_object.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"

namespace rl {

bool Button::usable() const {
    return interactable && isActiveAndEnabled();
}

void Button::press() {
    if (!usable() || pressed_) return;
    pressed_ = true;
    invokeBindings(onPress);
}

void Button::release() {
    if (!pressed_) return;
    pressed_ = false;
    // Whatever became of the button meanwhile (hidden, disabled, no longer interactable), the
    // press it sent is answered, so the control it held lets go.
    invokeBindings(onRelease);
}

void Button::click() {
    if (!usable()) return;
    invokeBindings(onClick);
    // Copy first: a listener may add or remove listeners.
    auto listeners = clickListeners;
    for (auto& fn : listeners)
        if (fn) fn();
}

void Button::tap() {
    if (!usable()) return;
    press();
    release();
    click();
}

Color Button::currentTint() const {
    if (!interactable) return colors.disabledColor;
    if (pressed_) return colors.pressedColor;
    if (hovered_) return colors.highlightedColor;
    return colors.normalColor;
}

void Button::OnDisable() {
    // A button hidden or switched off while held (a panel covering the throttle at the pump stop)
    // releases: the finger or key on it can no longer let go of it.
    release();
    hovered_ = false;
}

namespace {
const Registrar<ColorBlock> regColors("ColorBlock", [](TypeBuilder<ColorBlock>& t) {
    t.field("normalColor", &ColorBlock::normalColor);
    t.field("highlightedColor", &ColorBlock::highlightedColor);
    t.field("pressedColor", &ColorBlock::pressedColor);
    t.field("disabledColor", &ColorBlock::disabledColor);
});
const Registrar<Button> reg("Button", [](TypeBuilder<Button>& t) {
    t.field("interactable", &Button::interactable);
    t.field("colors", &Button::colors);
    t.field("onClick", &Button::onClick);
    t.field("onPress", &Button::onPress);
    t.field("onRelease", &Button::onRelease);
    t.method("press", &Button::press);
    t.method("release", &Button::release);
    t.method("click", &Button::click);
    t.method("tap", &Button::tap);
});
} // namespace

} // namespace rl
