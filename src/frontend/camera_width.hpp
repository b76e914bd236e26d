#pragma once
// A menu camera that keeps the width of its view: the menus are laid out for 16:9, their buttons
// anchored to the screen's sides, and the 3D model stands in the gap between the columns. A
// camera's field of view is vertical, so on a narrower screen (16:10, 4:3) the sides of the view
// would be cut off and the model would grow into the buttons; this component widens the vertical
// field instead, so the screen shows the same width of the scene as at 16:9 (and a little more
// above and below). Wider screens keep the designed field.
#include "platform/core/component.hpp"

namespace rl {

class CameraWidth : public Component {
public:
    // Designer fields.
    float referenceAspect = 16.0f / 9.0f; // the screen shape the view was composed for

    // Kept state.
    float designedFieldOfView = 0; // the camera's own vertical field, read when it wakes

    void Awake() override;
    void LateUpdate() override;

    // The vertical field (degrees) that shows at `aspect` the width `designed` shows at `reference`.
    [[nodiscard]] static float fieldFor(float designed, float reference, float aspect);
};

} // namespace rl
