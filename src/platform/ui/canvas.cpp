/*
 * Sets up UI events for a waking canvas's world and registers its fields by name.
 */
#include "platform/core/world.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/ui_events.hpp"
#include "platform/ui/widgets.hpp"

namespace rl {

void Canvas::Awake() {
    // ButtonShortcut makes the same call, so neither relies on the other waking first.
    ui::ensureEvents(world());
}

namespace {
const Registrar<Canvas> reg("Canvas", [](TypeBuilder<Canvas>& t) {
    t.field("sortingOrder", &Canvas::sortingOrder);
    t.field("referenceResolution", &Canvas::referenceResolution);
});
} // namespace

} // namespace rl
