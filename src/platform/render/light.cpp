/*
 * Registers Light with the reflection system during static initialisation, tying field names to
 * members and giving the type field three named choices.
 */
#include "platform/reflect/registry.hpp"
#include "platform/render/render_components.hpp"

namespace rl {
namespace {
const Registrar<Light> reg("Light", [](TypeBuilder<Light>& t) {
    t.field("type", &Light::type, {"directional", "point", "spot"});
    t.field("color", &Light::color);
    t.field("intensity", &Light::intensity);
    t.field("range", &Light::range);
    t.field("nightOnly", &Light::nightOnly);
});
} // namespace
} // namespace rl
