#pragma once
// The 3D view drawn at a fraction of the window's pixels (the resolution scale of the graphics
// options), then stretched over the whole window before the UI is drawn at full sharpness. No GL
// types in this header.
#include <cstdint>

namespace rl::render {

class ScaledView {
public:
    ScaledView() = default;
    ~ScaledView();
    ScaledView(const ScaledView&) = delete;
    ScaledView& operator=(const ScaledView&) = delete;

    // Needs the renderer's GL entry points loaded. With `scale` below 1, binds an offscreen target
    // of the scaled size and returns true: draw the 3D view into `width` x `height` scaled, then
    // call finish(). At full scale (or when no target can be made) it returns false and the view
    // is drawn straight into the window.
    [[nodiscard]] bool begin(int windowWidth, int windowHeight, float scale, int& width, int& height);
    // Stretches the scaled view over the window and draws into the window again.
    void finish();

private:
    void release();
    std::uint32_t fbo_ = 0, colour_ = 0, depth_ = 0;
    int w_ = 0, h_ = 0; // the target's size
    int windowW_ = 0, windowH_ = 0;
    bool broken_ = false; // the driver refused the target once: draw at full scale from then on
};

} // namespace rl::render
