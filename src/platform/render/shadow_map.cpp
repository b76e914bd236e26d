#include "platform/render/shadow_map.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace rl::render {

void ShadowMap::create(int size, bool soft) {
    if (size == size_ && soft == soft_ && depthTex_) return;
    destroy();
    size_ = size;
    soft_ = soft;
    gl::GenTextures(1, &depthTex_);
    gl::BindTexture(GL_TEXTURE_2D, depthTex_);
    // 16 bits are plenty over a box a few hundred metres deep, and take half the memory of 24.
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
                   GL_UNSIGNED_SHORT, nullptr);
    // Linear filtering of a compared lookup gives four-texel soft edges (four fetches under software GL).
    const GLint filter = soft ? GL_LINEAR : GL_NEAREST;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float far[4] = {1, 1, 1, 1}; // outside the box nothing is in shadow
    gl::TexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, far);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl::GenFramebuffers(1, &fbo_);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTex_, 0);
    gl::DrawBuffer(GL_NONE);
    gl::ReadBuffer(GL_NONE);
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        destroy();
        return;
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::BindTexture(GL_TEXTURE_2D, 0);
}

void ShadowMap::destroy() {
    if (fbo_) gl::DeleteFramebuffers(1, &fbo_);
    if (depthTex_) gl::DeleteTextures(1, &depthTex_);
    fbo_ = depthTex_ = 0;
    size_ = 0;
}

void ShadowMap::fit(const Vec3& camPos, const Vec3& camForward, const Vec3& sunDir, float extent) {
    halfExtent_ = extent * 0.5f;
    depthHalf_ = 150;
    // The ground ahead matters most: the box's centre sits a third of its size in front.
    Vec3 ahead(camForward.x, 0, camForward.z);
    ahead = glm::dot(ahead, ahead) > 1e-6f ? glm::normalize(ahead) : Vec3(0, 0, 1);
    Vec3 centre = camPos + ahead * (extent * 0.3f);
    const Vec3 dir = glm::normalize(sunDir);
    const Vec3 up = std::abs(dir.y) > 0.95f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    // Light space at the world's origin, so snapping the centre to texels is a rounding there.
    glm::mat4 look = glm::lookAt(Vec3(0), dir, up);
    glm::vec4 c = look * glm::vec4(centre, 1);
    const float texel = extent / static_cast<float>(std::max(size_, 1));
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    view_ = glm::translate(glm::mat4(1), -Vec3(c.x, c.y, c.z)) * look;
    const glm::mat4 proj =
        glm::ortho(-halfExtent_, halfExtent_, -halfExtent_, halfExtent_, -depthHalf_, depthHalf_);
    viewProj_ = proj * view_;
    const glm::mat4 bias = glm::translate(glm::mat4(1), Vec3(0.5f)) * glm::scale(glm::mat4(1), Vec3(0.5f));
    lookup_ = bias * viewProj_;
}

bool ShadowMap::reaches(const Vec3& centre, float radius) const {
    const glm::vec4 p = view_ * glm::vec4(centre, 1);
    return std::abs(p.x) < halfExtent_ + radius && std::abs(p.y) < halfExtent_ + radius &&
           std::abs(p.z) < depthHalf_ + radius;
}

void ShadowMap::begin() {
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl::Viewport(0, 0, size_, size_);
    gl::DepthMask(GL_TRUE);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    gl::Enable(GL_DEPTH_TEST);
    // Both sides, so single-sided planes and open shapes throw shadows; the offset keeps lit
    // surfaces from shadowing themselves.
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonOffset(1.5f, 3.0f);
}

void ShadowMap::end(GLuint fbo, int width, int height) {
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl::Viewport(0, 0, width, height);
}

} // namespace rl::render
