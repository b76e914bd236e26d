#include "platform/render/graphics.hpp"

namespace rl::render {

// Low is for two slow cores: no shadow map (blob shadows instead), no clouds, no per-pixel lights,
// things under a pixel and a half left out, round shapes with fewer segments a little sooner, and
// the fog closer (what lies wholly in it is not drawn).
// (Drawing the 3D view smaller and stretching it was tried: under software GL the stretch costs
// more than the pixels it saves.)
GraphicsSettings settingsOf(GraphicsPreset preset) {
    switch (preset) {
    case GraphicsPreset::Low:
        return GraphicsSettings{
            .minPixels = 1.5f, .roundDetail = 0.6f, .viewDistance = 0.65f, .fogByDepth = true};
    case GraphicsPreset::Medium:
        return GraphicsSettings{.shadowMapSize = 1024,
                                .shadowExtent = 64,
                                .shadowsOnObjects = true,
                                .clouds = true,
                                .groundLights = true,
                                .minPixels = 1};
    case GraphicsPreset::High:
        return GraphicsSettings{.shadowMapSize = 2048,
                                .shadowExtent = 110,
                                .softShadows = true,
                                .shadowsOnObjects = true,
                                .pixelShadowsEverywhere = true,
                                .clouds = true,
                                .groundLights = true};
    }
    return {};
}

std::optional<GraphicsPreset> parseGraphicsPreset(std::string_view name) {
    if (name == "low") return GraphicsPreset::Low;
    if (name == "medium") return GraphicsPreset::Medium;
    if (name == "high") return GraphicsPreset::High;
    return std::nullopt;
}

const char* nameOf(GraphicsPreset preset) {
    switch (preset) {
    case GraphicsPreset::Low:
        return "low";
    case GraphicsPreset::Medium:
        return "medium";
    case GraphicsPreset::High:
        return "high";
    }
    return "medium";
}

} // namespace rl::render
