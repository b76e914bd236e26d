/*
 * Registers the fields of the text widget for reflection.
 */
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"

namespace rl {
namespace {
const Registrar<Text> reg("Text", [](TypeBuilder<Text>& t) {
    t.field("text", &Text::text);
    t.field("fontSize", &Text::fontSize);
    t.field("color", &Text::color);
    // The names stand in the order of the TextAnchor values; keep the two lists in step.
    t.field("alignment", &Text::alignment,
            {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
             "LowerLeft", "LowerCenter", "LowerRight"});
    t.field("bold", &Text::bold);
});
} // namespace
} // namespace rl
