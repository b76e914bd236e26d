// Stands in for <GL/gl.h> in game and program code, which does not use OpenGL: it belongs to
// src/platform/render and src/platform/ui. Use the render components (platform/render/render_components.hpp).
#error "<GL/gl.h> is OpenGL, private to src/platform/render and src/platform/ui: game code uses the render components (platform/render/render_components.hpp)"
