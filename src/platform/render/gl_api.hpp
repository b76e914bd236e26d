/*
 * Keeps the OpenGL functions in two lists, one required and one optional, each expanded with
 * whatever macro is passed as X. Here they expand to extern pointers in rl::gl; gl_api.cpp expands
 * the same lists to define the pointers and to load them, so one X(type, name) entry gives a
 * function its declaration, definition and lookup together. Names leave out the gl prefix, which
 * load() puts back for the lookup. load() has to succeed before a required pointer is called, and
 * an optional one has to be checked for null before each use.
 */
#pragma once
// The OpenGL 3.3 core entry points the renderer uses, loaded at run time from the window's context
// (internal to the render and UI backends: include only from their .cpp files).
#include <GL/glcorearb.h>

namespace rl::gl {

// clang-format off
#define RL_GL_FUNCTIONS(X)                                                                      \
    X(PFNGLCLEARPROC, Clear) X(PFNGLCLEARCOLORPROC, ClearColor) X(PFNGLVIEWPORTPROC, Viewport)  \
    X(PFNGLENABLEPROC, Enable) X(PFNGLDISABLEPROC, Disable) X(PFNGLBLENDFUNCPROC, BlendFunc)    \
    X(PFNGLDEPTHMASKPROC, DepthMask) X(PFNGLDEPTHFUNCPROC, DepthFunc)                            \
    X(PFNGLCULLFACEPROC, CullFace) X(PFNGLFRONTFACEPROC, FrontFace)                              \
    X(PFNGLGETINTEGERVPROC, GetIntegerv) X(PFNGLGETSTRINGPROC, GetString)                        \
    X(PFNGLREADPIXELSPROC, ReadPixels) X(PFNGLPIXELSTOREIPROC, PixelStorei)                     \
    X(PFNGLGENTEXTURESPROC, GenTextures) X(PFNGLDELETETEXTURESPROC, DeleteTextures)             \
    X(PFNGLBINDTEXTUREPROC, BindTexture) X(PFNGLTEXIMAGE2DPROC, TexImage2D)                     \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri) X(PFNGLACTIVETEXTUREPROC, ActiveTexture)           \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap) X(PFNGLTEXBUFFERPROC, TexBuffer)                      \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays) X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)   \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays) X(PFNGLGENBUFFERSPROC, GenBuffers)       \
    X(PFNGLBINDBUFFERPROC, BindBuffer) X(PFNGLBUFFERDATAPROC, BufferData)                       \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData) X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)           \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                 \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)                               \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer) X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f) \
    X(PFNGLDRAWELEMENTSPROC, DrawElements) X(PFNGLDRAWARRAYSPROC, DrawArrays)                    \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)                                     \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                                         \
    X(PFNGLCREATESHADERPROC, CreateShader) X(PFNGLSHADERSOURCEPROC, ShaderSource)               \
    X(PFNGLCOMPILESHADERPROC, CompileShader) X(PFNGLGETSHADERIVPROC, GetShaderiv)               \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog) X(PFNGLDELETESHADERPROC, DeleteShader)       \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram) X(PFNGLATTACHSHADERPROC, AttachShader)             \
    X(PFNGLLINKPROGRAMPROC, LinkProgram) X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                 \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog) X(PFNGLDELETEPROGRAMPROC, DeleteProgram)   \
    X(PFNGLUSEPROGRAMPROC, UseProgram) X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)       \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                           \
    X(PFNGLUNIFORM1IPROC, Uniform1i) X(PFNGLUNIFORM1FPROC, Uniform1f)                            \
    X(PFNGLUNIFORM2FPROC, Uniform2f) X(PFNGLUNIFORM3FPROC, Uniform3f)                            \
    X(PFNGLUNIFORM4FPROC, Uniform4f) X(PFNGLUNIFORM4FVPROC, Uniform4fv)                          \
    X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv) X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv) \
    X(PFNGLBLENDEQUATIONPROC, BlendEquation) X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)    \
    X(PFNGLSCISSORPROC, Scissor) X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex)    \
    X(PFNGLFLUSHPROC, Flush) X(PFNGLTEXPARAMETERFVPROC, TexParameterfv)                          \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers) X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)    \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                           \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                       \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                   \
    X(PFNGLDRAWBUFFERPROC, DrawBuffer) X(PFNGLREADBUFFERPROC, ReadBuffer)                        \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset) X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)        \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers) X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer) \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                         \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                         \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)
// Entry points the renderer does without where the driver lacks them (null then): keeping linked
// programs between runs.
#define RL_GL_OPTIONAL_FUNCTIONS(X)                                                             \
    X(PFNGLGETPROGRAMBINARYPROC, GetProgramBinary) X(PFNGLPROGRAMBINARYPROC, ProgramBinary)     \
    X(PFNGLPROGRAMPARAMETERIPROC, ProgramParameteri)
// clang-format on

#define RL_GL_DECLARE(type, name) extern type name;
// X(PFNGLCLEARPROC, Clear) becomes `extern PFNGLCLEARPROC Clear;`, so callers write gl::Clear(...)
// as if it were a function. Without extern, each .cpp that includes this header would define the
// pointers again and the link would fail on duplicates. The type in an entry must belong to its
// name: load() casts the address it gets to that type, so the compiler cannot catch a mismatch.
// The list macros stay defined after this point because gl_api.cpp expands them again, while the
// helper passed as X is dropped once used.
RL_GL_FUNCTIONS(RL_GL_DECLARE)
RL_GL_OPTIONAL_FUNCTIONS(RL_GL_DECLARE)
#undef RL_GL_DECLARE

// Loads every entry point through `getProc` (SDL_GL_GetProcAddress); false names the first missing.
bool load(void* (*getProc)(const char*), const char** missing);

} // namespace rl::gl
