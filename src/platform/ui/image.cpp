/*
 * Registers the image's fields by name, with text names for its shape and fill method.
 */
#include "platform/reflect/registry.hpp"
#include "platform/render/render_components.hpp"
#include "platform/ui/widgets.hpp"

namespace rl {
namespace {
const Registrar<Image> reg("Image", [](TypeBuilder<Image>& t) {
    t.field("color", &Image::color);
    t.field("shape", &Image::shape,
            {"Rect", "RoundedRect", "Circle", "Triangle", "Ring", "Needle", "Arrow", "Spinner", "Coin",
             "Lock", "Speaker", "Gear", "Outline"});
    t.field("texture", &Image::texture);
    t.field("fillMethod", &Image::fillMethod, {"None", "Horizontal", "Vertical", "Radial360"});
    // Drawing ignores this when fillMethod is None and otherwise clamps it to 0..1: a Rect filled
    // Horizontal at 0.25 keeps its left quarter.
    t.field("fillAmount", &Image::fillAmount);
    t.field("raycastTarget", &Image::raycastTarget);
});
} // namespace
} // namespace rl
