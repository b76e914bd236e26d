#pragma once
// The line pass of the OpenGL backend: draws a DebugDrawing's lines over the 3D view, through
// everything (a designer wants to see a volume inside a wall). Its program and buffers are made the
// first time it draws, so a window that never shows a debug view pays nothing. No GL types here.
#include <memory>

#include <glm/mat4x4.hpp>

namespace rl::render {

struct DebugDrawing;

class GlLines {
public:
    GlLines();
    ~GlLines();
    GlLines(const GlLines&) = delete;
    GlLines& operator=(const GlLines&) = delete;

    // Draws the lines with the view-projection of the frame just drawn, into a drawable of
    // `width` x `height` pixels (the lines are drawn a pixel wide and doubled, to read on any screen).
    void draw(const DebugDrawing& drawing, const glm::mat4& viewProjection, int width, int height);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace rl::render
