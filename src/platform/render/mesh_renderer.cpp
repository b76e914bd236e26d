/*
 * Registers the renderer component's fields by name with the reflection registry.
 */
#include "platform/reflect/registry.hpp"
#include "platform/render/render_components.hpp"

namespace rl {
namespace {
const Registrar<MeshRenderer> reg("MeshRenderer", [](TypeBuilder<MeshRenderer>& t) {
    // The names follow the order of BuiltinMesh's enumerators, none first and quad last; a new
    // shape needs its name at the same place.
    t.field("builtin", &MeshRenderer::builtin,
            {"none", "box", "cylinder", "sphere", "capsule", "cone", "plane", "quad"});
    t.field("mesh", &MeshRenderer::mesh);
    t.field("material", &MeshRenderer::material);
    t.field("color", &MeshRenderer::color);
    t.field("texture", &MeshRenderer::texture);
    t.field("castShadows", &MeshRenderer::castShadows);
});
} // namespace
} // namespace rl
