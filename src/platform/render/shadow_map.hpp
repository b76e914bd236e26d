#pragma once
// The sun's shadow map of the 3D view (internal to the render backend).
#include <glm/mat4x4.hpp>

#include "platform/core/math.hpp"
#include "platform/render/gl_api.hpp"

namespace rl::render {

// A depth texture seen from the sun: an orthographic box `extent` metres across, centred a little
// ahead of the camera, so the ground the player looks at gets the map's texels.
class ShadowMap {
public:
    // `soft`: edges filtered over four texels (one fetch of four); else one texel, hard edges.
    void create(int size, bool soft);
    void destroy();
    [[nodiscard]] bool ready() const { return depthTex_ != 0; }
    [[nodiscard]] int size() const { return size_; }
    [[nodiscard]] GLuint texture() const { return depthTex_; }
    // Aims the box for this frame; the centre moves in whole texels so shadow edges do not crawl.
    void fit(const Vec3& camPos, const Vec3& camForward, const Vec3& sunDir, float extent);
    // Whether a bounding sphere can throw a shadow into the box.
    [[nodiscard]] bool reaches(const Vec3& centre, float radius) const;
    [[nodiscard]] const glm::mat4& viewProj() const { return viewProj_; }
    // World position to shadow-map coordinates (0..1 across, depth 0..1).
    [[nodiscard]] const glm::mat4& lookup() const { return lookup_; }
    // Binds the map as the depth target; the caller draws the casters, then `end` puts back `fbo`.
    void begin();
    void end(GLuint fbo, int width, int height);

private:
    GLuint fbo_ = 0, depthTex_ = 0;
    int size_ = 0;
    bool soft_ = false;
    float halfExtent_ = 0, depthHalf_ = 0;
    glm::mat4 view_{1}, viewProj_{1}, lookup_{1};
};

} // namespace rl::render
