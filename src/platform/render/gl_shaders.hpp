#pragma once
// The renderer's GLSL programs: the lit meshes, the sky and the billboards (internal to the render
// backend: include only from its .cpp files).
#include <string>
#include <unordered_map>

#include "platform/render/gl_api.hpp"

namespace rl::render {

extern const char* const kMeshVs;
extern const char* const kMeshFs;
extern const char* const kMeshPlainFs;
extern const char* const kShadowVs;
extern const char* const kShadowFs;
extern const char* const kSkyVs;
extern const char* const kSkyFs;
extern const char* const kSkyPlainFs;
extern const char* const kSpriteVs;
extern const char* const kSpriteFs;

// A linked program and its uniform locations, looked up once each.
struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> locations;
    GLint loc(const char* n);
};

// Compiles and links a program (or takes it from the program cache); false with the driver's
// message in `error`.
[[nodiscard]] bool link(Program& p, const char* vs, const char* fs, std::string& error);

} // namespace rl::render
