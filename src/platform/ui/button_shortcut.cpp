#include "platform/ui/button_shortcut.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/ui_events.hpp"
#include "platform/ui/widgets.hpp"

namespace rl {

void ButtonShortcut::poll() {
    pollPress();
    pollRelease();
}

const std::vector<std::string>& ButtonShortcut::liveKeys() {
    const InputBindings& b = world().input().bindings();
    // `keys` may be written after waking (tests, automation): its size tells a change cheaply.
    if (liveFor_ != b.generation() || liveSize_ != keys.size()) {
        live_ = b.effective(keys);
        liveFor_ = b.generation();
        liveSize_ = keys.size();
    }
    return live_;
}

void ButtonShortcut::pollPress() {
    if (!isActiveAndEnabled()) return;
    const InputState& in = world().input();
    // Nothing held and nothing pressed: none of our keys can be (the common case, every frame).
    if (!in.anyKeyHeldOrDown()) return;
    bool any = false, wentDown = false;
    for (const std::string& k : liveKeys()) {
        any = any || in.GetKey(k);
        wentDown = wentDown || in.GetKeyDown(k);
    }
    // Nothing pressed and nothing to let go: the common case, every frame, for every shortcut.
    if (!(any || wentDown) || held_) return;
    Button* b = GetComponent<Button>();
    if (b == nullptr) return;
    // A key tapped between two frames (down and up already) still presses; pollRelease lets go.
    held_ = true;
    b->press();
}

void ButtonShortcut::pollRelease() {
    if (!held_ || !isActiveAndEnabled()) return;
    const InputState& in = world().input();
    for (const std::string& k : liveKeys())
        if (in.GetKey(k)) return;
    Button* b = GetComponent<Button>();
    if (b == nullptr) return;
    held_ = false;
    bool wasPressed = b->isPressed();
    b->release();
    if (clickOnRelease && wasPressed) b->click();
}

void ButtonShortcut::letGo() {
    if (!held_) return;
    held_ = false;
    if (Button* b = GetComponent<Button>()) b->release();
}

void ButtonShortcut::Awake() {
    ui::ensureEvents(world());
    world().service<ui::UiEventSystem>().addShortcut(*this);
}

void ButtonShortcut::OnDisable() {
    letGo(); // a key holding the button when it is hidden lets go of it
}

namespace {
const Registrar<ButtonShortcut> reg("ButtonShortcut", [](TypeBuilder<ButtonShortcut>& t) {
    t.field("keys", &ButtonShortcut::keys);
    t.field("clickOnRelease", &ButtonShortcut::clickOnRelease);
});
} // namespace

} // namespace rl
