/*
 * Switches a toggle, tells its bindings and registers it for reflection.
 */
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"

namespace rl {

void Toggle::setIsOn(bool on) {
    if (on == isOn) return;
    // Stored before the bindings run, so that they read the new state.
    isOn = on;
    invokeBindings(onValueChanged);
}

namespace {
const Registrar<Toggle> reg("Toggle", [](TypeBuilder<Toggle>& t) {
    t.field("isOn", &Toggle::isOn);
    t.field("interactable", &Toggle::interactable);
    t.field("onValueChanged", &Toggle::onValueChanged);
    t.method("setIsOn", &Toggle::setIsOn);
});
} // namespace

} // namespace rl
