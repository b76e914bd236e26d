#pragma once
// The UI backend of the window: draws every canvas's widgets with Dear ImGui's draw lists over the
// 3D view, and the debug overlay. No ImGui types in this header.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace rl {
class World;
class Texture;
} // namespace rl

namespace rl::ui {

struct OverlayInfo {
    bool visible = false;
    double frameMs = 0;   // wall time of the last frame
    double fps = 0;       // averaged
    std::string renderer; // GL renderer name
    int meshes = 0;
    int particles = 0;
    double sceneMs = 0; // drawing the 3D view (submission; software GL bins triangles here)
    double uiMs = 0;    // drawing the UI
    double swapMs = 0;  // presenting the last frame (software GL rasterises here)
};

struct UiStats {
    int widgets = 0;
    int vertices = 0;
    int commands = 0;
};

class ImGuiUi {
public:
    ImGuiUi();
    ~ImGuiUi();
    ImGuiUi(const ImGuiUi&) = delete;
    ImGuiUi& operator=(const ImGuiUi&) = delete;

    // Starts making the font atlas (reading the font files, rasterising the glyphs) on a thread of
    // its own, so that it is ready when the window's context is; the next init() takes it over, and
    // one with nothing started makes it itself.
    static void prepareFonts();
    // Needs a current OpenGL 3.3 context. `textureName` gives the GL name of a texture.
    [[nodiscard]] bool init(std::function<std::uint32_t(const Texture*)> textureName, std::string& error);
    void draw(World& world, int width, int height, float dt, const OverlayInfo& overlay);
    // Drawn over everything else each frame (the ad overlays), given ImGui's foreground draw list.
    std::function<void(void* foregroundDrawList)> drawOver;
    [[nodiscard]] const UiStats& stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace rl::ui
