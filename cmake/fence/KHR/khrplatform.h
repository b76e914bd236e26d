// Stands in for <KHR/khrplatform.h> in game and program code, which does not use OpenGL: it belongs to
// src/platform/render and src/platform/ui. Use the render components (platform/render/render_components.hpp).
#error "<KHR/khrplatform.h> is OpenGL, private to src/platform/render and src/platform/ui: game code uses the render components (platform/render/render_components.hpp)"
