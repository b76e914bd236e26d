#pragma once
// The designer view of the window (F4): every trigger volume of the scene as a wire box with its
// name, and the level's route as the road rescue follows it (the start and the arrows or targets
// joined in order, the stretch being ridden with the distance that counts as off the route), with
// the next check point highlighted. Built only while the view is on.
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/math.hpp"
#include "platform/render/debug_drawing.hpp"
#include "platform/ui/screen_labels.hpp"

namespace rl {
class World;
}

namespace rl::app {

// What the view shows of `world` this frame, in `out` (cleared first).
void buildDesignerView(const World& world, render::DebugDrawing& out);

// The drawing's labels at their places on a `screen`-sized view (pixels from the top-left), given
// the camera's view-projection; those behind the camera or off screen are left out.
void placeLabels(const render::DebugDrawing& drawing, const glm::mat4& viewProjection, Vec2 screen,
                 std::vector<ui::ScreenLabel>& out);

} // namespace rl::app
