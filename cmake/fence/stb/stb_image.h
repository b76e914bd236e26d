// Stands in for <stb/stb_image.h> in game and program code, which does not use stb: it belongs to
// src/platform/render. Use textures and screenshots (platform/render/textures.hpp).
#error "<stb/stb_image.h> is stb, private to src/platform/render: game code uses textures (platform/render/textures.hpp)"
