/*
 * Keeps an offscreen framebuffer with colour and depth for drawing at reduced size. The begin call
 * makes or reuses it and binds it, and finish copies its colour to the window; finish relies on
 * the sizes begin stored, so call it only after begin returned true. The target is rebuilt only
 * when the scaled size changes.
 */
#include "platform/render/scaled_view.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/log.hpp"
#include "platform/render/gl_api.hpp"

namespace rl::render {

ScaledView::~ScaledView() {
    release();
}

void ScaledView::release() {
    // Without loaded entry points no target can have been made, so there is nothing to delete.
    if (!gl::DeleteFramebuffers) return;
    if (fbo_) gl::DeleteFramebuffers(1, &fbo_);
    if (colour_) gl::DeleteRenderbuffers(1, &colour_);
    if (depth_) gl::DeleteRenderbuffers(1, &depth_);
    fbo_ = colour_ = depth_ = 0;
    w_ = h_ = 0;
}

bool ScaledView::begin(int windowWidth, int windowHeight, float scale, int& width, int& height) {
    // Set first, so that a false return leaves the caller with the full window size.
    width = windowWidth;
    height = windowHeight;
    if (broken_ || scale >= 0.999f || windowWidth <= 0 || windowHeight <= 0 || !gl::GenFramebuffers)
        return false;
    // Rounded, and at least one pixel: 1366 at 0.75 gives 1024.5, hence 1025.
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(windowWidth) * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(windowHeight) * scale)));
    if (w != w_ || h != h_) {
        release();
        gl::GenFramebuffers(1, &fbo_);
        gl::GenRenderbuffers(1, &colour_);
        gl::GenRenderbuffers(1, &depth_);
        gl::BindRenderbuffer(GL_RENDERBUFFER, colour_);
        gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        gl::BindRenderbuffer(GL_RENDERBUFFER, depth_);
        gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        gl::BindRenderbuffer(GL_RENDERBUFFER, 0);
        gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log::warning("render: no offscreen target for the resolution scale; drawing at full size");
            gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
            // Unbinding comes first and the sizes return to zero; the flag then stops later frames
            // from trying and logging again.
            release();
            broken_ = true;
            return false;
        }
        w_ = w;
        h_ = h;
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    // Stored even when the target is reused, since two window sizes can round to one scaled size.
    windowW_ = windowWidth;
    windowH_ = windowHeight;
    width = w_;
    height = h_;
    return true;
}

void ScaledView::finish() {
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Only colour is copied: GL does not allow linear filtering when a blit includes depth.
    gl::BlitFramebuffer(0, 0, w_, h_, 0, 0, windowW_, windowH_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Viewport(0, 0, windowW_, windowH_);
}

} // namespace rl::render
