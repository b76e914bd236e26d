/*
 * Widens a camera's vertical field of view when the window is narrower than a reference aspect, so
 * the designed horizontal view still fits. Awake saves the designed angle, and LateUpdate computes
 * from it each frame, so changes never accumulate.
 */
#include "frontend/camera_width.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.hpp"
#include "platform/core/math.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/render_components.hpp"

namespace rl {

float CameraWidth::fieldFor(float designed, float reference, float aspect) {
    if (aspect <= 0 || reference <= 0 || aspect >= reference) return designed;
    // Horizontal extent is tan(half angle) times aspect, held constant here. Designed 60,
    // reference 2, aspect 1: tan 30° doubles to 1.155, giving about 98.2 degrees.
    const float halfTan = std::tan(designed * 0.5f * math::Deg2Rad) * reference / aspect;
    // At the 120 degree cap, still narrower windows do lose width.
    return std::min(2.0f * std::atan(halfTan) * math::Rad2Deg, 120.0f);
}

void CameraWidth::Awake() {
    if (const Camera* c = GetComponent<Camera>()) designedFieldOfView = c->fieldOfView;
}

// After the frame's other changes, so the window's size this frame decides the view it draws.
void CameraWidth::LateUpdate() {
    Camera* c = GetComponent<Camera>();
    if (!c || designedFieldOfView <= 0) return;
    const Vec2 screen = world().input().screenSize();
    // A zero height counts as the reference aspect, which yields the designed angle.
    const float aspect = screen.y > 0 ? screen.x / screen.y : referenceAspect;
    c->fieldOfView = fieldFor(designedFieldOfView, referenceAspect, aspect);
}

static const Registrar<CameraWidth> reg("CameraWidth", [](TypeBuilder<CameraWidth>& t) {
    t.field("referenceAspect", &CameraWidth::referenceAspect);
    t.kept("designedFieldOfView", &CameraWidth::designedFieldOfView);
});

} // namespace rl
