/*
 * Defines the pointers the header declares and looks each one up by name. They start null, so
 * load() has to succeed before a required one is called.
 */
#include "platform/render/gl_api.hpp"

namespace rl::gl {

#define RL_GL_DEFINE(type, name) type name = nullptr;
RL_GL_FUNCTIONS(RL_GL_DEFINE)
RL_GL_OPTIONAL_FUNCTIONS(RL_GL_DEFINE)
#undef RL_GL_DEFINE

bool load(void* (*getProc)(const char*), const char** missing) {
// The name gets its prefix back here: Clear is looked up as "glClear". The name handed out through
// `missing` is a string literal, so it stays valid.
#define RL_GL_LOAD(type, name)                                                                               \
    name = reinterpret_cast<type>(getProc("gl" #name));                                                      \
    if (name == nullptr) {                                                                                   \
        if (missing) *missing = "gl" #name;                                                                  \
        return false;                                                                                        \
    }
    // Returns at the first null, before the optional lookups.
    RL_GL_FUNCTIONS(RL_GL_LOAD)
#undef RL_GL_LOAD
#define RL_GL_LOAD_OPTIONAL(type, name) name = reinterpret_cast<type>(getProc("gl" #name));
    RL_GL_OPTIONAL_FUNCTIONS(RL_GL_LOAD_OPTIONAL)
#undef RL_GL_LOAD_OPTIONAL
    return true;
}

} // namespace rl::gl
