#pragma once
// Lines and labels in the world, as plain data: what a debug or designer view wants drawn over the
// 3D view this frame. The window draws the lines with the renderer (GlLines) and the labels with
// the UI (drawDebugLabels); nothing here touches a backend, and nothing is built while no view asks.
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/math.hpp"

namespace rl::render {

struct DebugLine {
    Vec3 a{0}, b{0};
    Color color;
};

struct DebugLabel {
    Vec3 at{0};
    std::string text;
    Color color;
    float farthest = 0; // beyond this distance from the camera it is left out; 0: shown at any distance
};

struct DebugDrawing {
    std::vector<DebugLine> lines;
    std::vector<DebugLabel> labels;

    void clear() {
        lines.clear();
        labels.clear();
    }
    [[nodiscard]] bool empty() const { return lines.empty() && labels.empty(); }
    void line(const Vec3& a, const Vec3& b, const Color& c) { lines.push_back({a, b, c}); }
    void label(const Vec3& at, std::string text, const Color& c, float farthest = 0) {
        labels.push_back({at, std::move(text), c, farthest});
    }
    // The twelve edges of a box of `size` about `centre`, both in the space `toWorld` maps from.
    void wireBox(const glm::mat4& toWorld, const Vec3& centre, const Vec3& size, const Color& c);
    // A marker standing on `base`: a post `height` tall with a cross at its foot.
    void post(const Vec3& base, float height, float cross, const Color& c);
};

} // namespace rl::render
