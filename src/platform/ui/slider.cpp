/*
 * Gives a slider's value as a fraction of its range and registers its fields for reflection.
 */
#include <algorithm>

#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"

namespace rl {

float Slider::normalizedValue() const {
    // An empty range would divide by zero. From 20 to 40, a value of 25 gives 0.25.
    if (maxValue == minValue) return 0;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

namespace {
const Registrar<Slider> reg("Slider", [](TypeBuilder<Slider>& t) {
    t.field("minValue", &Slider::minValue);
    t.field("maxValue", &Slider::maxValue);
    t.field("value", &Slider::value);
    t.field("interactable", &Slider::interactable);
    t.field("fillColor", &Slider::fillColor);
    t.field("backgroundColor", &Slider::backgroundColor);
});
} // namespace

} // namespace rl
