/*
 * Chooses the main camera of the current world and registers the Camera's fields by name.
 */
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/render_components.hpp"

namespace rl {

// An enabled camera tagged MainCamera wins at once; failing that, the first enabled one in search
// order. Null without a current world or an enabled camera.
Camera* Camera::main() {
    World* w = World::current();
    if (w == nullptr) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : w->FindObjectsOfType<Camera>()) {
        if (!c->enabled()) continue;
        if (c->CompareTag("MainCamera")) return c;
        if (first == nullptr) first = c;
    }
    return first;
}

namespace {
const Registrar<Camera> reg("Camera", [](TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView);
    t.field("nearClipPlane", &Camera::nearClipPlane);
    t.field("farClipPlane", &Camera::farClipPlane);
    t.field("backgroundColor", &Camera::backgroundColor);
    t.field("depth", &Camera::depth);
});
} // namespace

} // namespace rl
