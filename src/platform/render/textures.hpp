#pragma once
// Textures made in code (the built-in patterns) and loaded from content/textures/<name>.png.
// Both load through the asset cache as kind "Texture"; a texture's pixels may be replaced at run
// time (bump `revision` so the renderer uploads them again).
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/render_components.hpp"

namespace rl::textures {

// A built-in pattern by name: white, checker, asphalt, grass, sand, dirt, sky, wood, metal;
// null for other names.
[[nodiscard]] std::unique_ptr<Texture> builtin(std::string_view name);
// A texture from PNG bytes on disk; null (with `error`) when the file is missing or not an image.
[[nodiscard]] std::unique_ptr<Texture> loadPng(const std::string& path, std::string& error);
// A texture of one colour.
[[nodiscard]] std::unique_ptr<Texture> solid(Color c, int size = 4);

} // namespace rl::textures
