/*
 * Registers the Environment's sun, sky, fog, cloud, shadow and exposure members under string names
 * during static initialisation. The renderer reads these members afresh for each frame it draws.
 */
#include "platform/reflect/registry.hpp"
#include "platform/render/render_components.hpp"

namespace rl {
namespace {
const Registrar<Environment> reg("Environment", [](TypeBuilder<Environment>& t) {
    // This field also passes a list of value names; the others pass just a name and a member.
    t.field("timeOfDay", &Environment::timeOfDay, {"day", "dusk", "night"});
    t.field("sunDirection", &Environment::sunDirection);
    t.field("sunColor", &Environment::sunColor);
    t.field("ambient", &Environment::ambient);
    t.field("skyTop", &Environment::skyTop);
    t.field("skyHorizon", &Environment::skyHorizon);
    t.field("fogColor", &Environment::fogColor);
    t.field("fogStart", &Environment::fogStart);
    t.field("fogEnd", &Environment::fogEnd);
    t.field("cloudCover", &Environment::cloudCover);
    t.field("cloudColor", &Environment::cloudColor);
    t.field("shadowStrength", &Environment::shadowStrength);
    t.field("exposure", &Environment::exposure);
});

} // namespace
} // namespace rl
