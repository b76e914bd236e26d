#pragma once
// Graphics presets: how much of the look the renderer draws. docs/graphics.md says what each one
// turns off and what it costs.
#include <optional>
#include <string_view>

namespace rl::render {

enum class GraphicsPreset { Low, Medium, High };

struct GraphicsSettings {
    int shadowMapSize = 0;               // texels across the sun's shadow map; 0: blob shadows under bodies
    float shadowExtent = 0;              // metres across the ground the shadow map covers
    bool softShadows = false;            // shadow edges filtered over four texels
    bool shadowsOnObjects = false;       // shadows fall on bikes, riders and props too, not only the ground
    bool pixelShadowsEverywhere = false; // every mesh looks its shadows up per pixel
    bool clouds = false;                 // cloud layer in the sky
    bool groundLights = false;           // head lights and street lamps light the ground per pixel
    float minPixels = 0.5f;              // things smaller on screen are left out
    float roundDetail = 1;               // under 1, round shapes drop to fewer segments sooner
    float viewDistance = 1;              // the fog's start and end (and so what is drawn), scaled
    bool fogByDepth = false;             // the ground fogs by depth along the view, not by distance
};

[[nodiscard]] GraphicsSettings settingsOf(GraphicsPreset preset);
[[nodiscard]] std::optional<GraphicsPreset> parseGraphicsPreset(std::string_view name);
[[nodiscard]] const char* nameOf(GraphicsPreset preset);

} // namespace rl::render
