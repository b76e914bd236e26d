#pragma once
// The OpenGL backend of the 3D view: draws what the scene's Camera, MeshRenderers, Lights,
// Environment and ParticleSystems say, into the current GL context. No GL types in this header.
#include <cstdint>
#include <memory>
#include <string>

#include <glm/mat4x4.hpp>

namespace rl {
class World;
class Texture;
} // namespace rl

namespace rl::render {

enum class GraphicsPreset;

struct RenderStats {
    int meshesDrawn = 0;
    int trianglesDrawn = 0; // of meshes, before culling of back faces
    int drawCalls = 0;
    int particlesDrawn = 0;
    int lightsUsed = 0;
    int textureUploads = 0;
    int shadowCasters = 0; // meshes drawn into the sun's shadow map
};

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs a current OpenGL 3.3 core context whose entry points `getProc` resolves.
    [[nodiscard]] bool init(void* (*getProc)(const char*), std::string& error);
    // Draws the 3D view of `world` over the whole `width` x `height` drawable.
    void draw(World& world, int width, int height);
    // Only the background the 3D view stands in front of: the sky's gradient by the camera (its
    // colour at the horizon without one) in a few cleared bands, no shader run (what a frame shows
    // under the UI before the view's own shaders are ready).
    void drawBackground(World& world, int width, int height);
    // The GL name of a texture (uploaded or refreshed as needed), for the UI backend.
    [[nodiscard]] std::uint32_t textureName(const Texture* t);
    [[nodiscard]] const RenderStats& stats() const;
    // What the view draws (docs/graphics.md); medium until set. May be changed between frames.
    void setPreset(GraphicsPreset preset);
    [[nodiscard]] GraphicsPreset preset() const;
    // The camera's view-projection of the last draw, for passes drawn over it (debug lines, labels);
    // all zeros when that draw had no camera, so nothing projects.
    [[nodiscard]] const glm::mat4& viewProjection() const;
    [[nodiscard]] std::string rendererName() const; // GL_RENDERER, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)"

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Reads the current framebuffer and writes it as a PNG.
[[nodiscard]] bool writeScreenshot(const std::string& path, int width, int height, std::string& error);

} // namespace rl::render
