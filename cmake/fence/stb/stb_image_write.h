// Stands in for <stb/stb_image_write.h> in game and program code, which does not use stb: it belongs to
// src/platform/render. Use textures and screenshots (platform/render/textures.hpp).
#error "<stb/stb_image_write.h> is stb, private to src/platform/render: game code uses textures (platform/render/textures.hpp)"
