#include "platform/render/gl_shaders.hpp"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/core/log.hpp"
#include "platform/render/program_cache.hpp"

namespace rl::render {

// Lighting is worked out per vertex: with software rasterising the pixels are what costs, and
// the sun is a directional light, exact per vertex on flat ground. Fog too, by vertex distance.
// Defines picked per program: UNTEXTURED (no texture to sample), POINT_LIGHTS (a point light
// reaches the instance), SHADOWS (the preset has a sun shadow map), PER_PIXEL (ground, roads and
// other backdrops: their few large triangles need the shadow, and the lights near them, looked up
// per pixel), AREA_LIGHTS (per pixel: head lights and street lamps light this backdrop), FOG_PIXEL
// (backdrops: fogged per pixel; by their corners, a ground tile hundreds of metres across would be
// as pale under the bike as at the horizon).
const char* const kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
// Which copy of the mesh this vertex belongs to: a draw covers many copies at once, and each copy
// reads its instance from uInstances (nine texels: the model matrix, its normal matrix with the
// shadow flag in the first column's w, the tint, and emission with smoothness in w).
layout(location = 4) in float aCopy;
uniform samplerBuffer uInstances;
uniform int uFirstInstance;
uniform mat4 uViewProj;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform vec2 uFog;
uniform int uLightCount;
uniform vec4 uLightPos[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightDir[8]; // a spot's axis, w: cosine of its half angle (-2 for a point light)
uniform vec3 uFogColor;
uniform float uExposure;
#ifdef FOG_PIXEL
uniform vec3 uCamFwd;
// The depth along the view axis: it is affine in the world, so interpolated across a triangle it is
// exact at every pixel, which then works the distance out from it (see kFogPixel).
out float vDepth;
#endif
#ifdef SHADOWS
uniform mat4 uShadowMat;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
#endif
// The tone curve: colours up to 0.6 stay as the content gives them, brighter light rolls off
// towards white instead of clipping (a sun on a white wall, a lamp on a sign); `exposure` lifts
// dark themes.
vec3 tone(vec3 c) {
    c *= uExposure;
    return min(c, vec3(0.6)) + 0.4 * (1.0 - exp(-max(c - 0.6, 0.0) * 2.5));
}
// For textured meshes the curve is worked out per vertex for a texel of typical brightness (0.4)
// and the texel scales the result: exact for such texels, close for the rest, and it keeps the
// pixels to a fetch and a multiply.
vec3 toneTexel(vec3 c) {
    return tone(c * 0.4) * 2.5;
}
#if defined(UNTEXTURED) && !defined(PER_PIXEL)
out vec4 vColor;
#else
// What is left to the pixels: the colour in shadow and in the sun (with shadow maps, per pixel);
// textured ones times the texel, plus vAdd.
out vec2 vUv;
out vec4 vShade; // in shadow (rgb), alpha
out vec4 vLit;   // in the sun (rgb), w: fog
out vec3 vAdd;
#ifdef PER_PIXEL
out vec3 vShadowPos;
#ifdef AREA_LIGHTS
out vec3 vWorld;
out vec3 vNormal;
#endif
#endif
#endif
void main() {
    int at = (uFirstInstance + int(aCopy)) * 9;
    mat4 model = mat4(texelFetch(uInstances, at), texelFetch(uInstances, at + 1), texelFetch(uInstances, at + 2),
                      texelFetch(uInstances, at + 3));
    vec4 n0 = texelFetch(uInstances, at + 4);
    mat3 normalMatrix = mat3(n0.xyz, texelFetch(uInstances, at + 5).xyz, texelFetch(uInstances, at + 6).xyz);
    vec4 iColor = texelFetch(uInstances, at + 7);
    vec4 iEmission = texelFetch(uInstances, at + 8);
    vec4 w = model * vec4(aPos, 1.0);
    vec3 n = normalize(normalMatrix * aNormal);
    vec3 toCam = uCamPos - w.xyz;
    float dist = length(toCam);
    vec3 v = toCam / max(dist, 1e-4);
    vec3 l = -uSunDir;
    float nl = dot(n, l);
    vec3 sun = uSunColor * max(nl, 0.0);
    float sunSeen = 1.0;
#if defined(SHADOWS) && !defined(PER_PIXEL)
    // Small things (bikes, riders, props) look their shadow up per vertex: they are many vertices
    // over few pixels.
    if (n0.w > 0.5 && nl > 0.0) {
        vec4 sp = uShadowMat * w;
        sunSeen = mix(1.0 - uShadowStrength, 1.0, texture(uShadowMap, sp.xyz));
    }
#endif
    vec3 light = uAmbient;
#ifdef POINT_LIGHTS
    for (int i = 0; i < uLightCount; ++i) {
        vec3 d = uLightPos[i].xyz - w.xyz;
        float len = length(d);
        vec3 dir = d / max(len, 1e-4);
        float att = clamp(1.0 - len / max(uLightPos[i].w, 0.01), 0.0, 1.0);
        float cone = smoothstep(uLightDir[i].w, uLightDir[i].w + 0.12, dot(-dir, uLightDir[i].xyz));
        light += uLightColor[i].rgb * att * att * cone * max(dot(n, dir), 0.0);
    }
#endif
    float smoothness = iEmission.w;
    float glint = pow(max(dot(n, normalize(l + v)), 0.0), mix(8.0, 96.0, smoothness)) * smoothness * 0.5;
    vec3 add = iEmission.rgb + uSunColor * glint * step(0.0, nl) * sunSeen;
#ifdef FOG_PIXEL
    float fog = 0.0; // the pixels fog themselves
    vDepth = dot(uCamFwd, w.xyz - uCamPos);
#ifdef FOG_BY_DEPTH
    vDepth = (vDepth - uFog.x) / max(uFog.y - uFog.x, 1e-3);
#endif
#else
    float fog = clamp((dist - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
#endif
    vec4 tint = aColor * iColor;
#ifdef PER_PIXEL
#ifdef SHADOWS
    float shaded = 1.0 - uShadowStrength;
    vShadowPos = (uShadowMat * w).xyz;
#else
    float shaded = 1.0;
    vShadowPos = vec3(0.5, 0.5, 0.0);
#endif
#ifdef AREA_LIGHTS
    vWorld = w.xyz;
    vNormal = n;
#endif
#else
    float shaded = 1.0;
#endif
#if defined(UNTEXTURED) && !defined(PER_PIXEL)
    // With no texture the whole colour is known here: the pixels only interpolate it.
    vColor = vec4(mix(tone(tint.rgb * (light + sun * sunSeen) + add), uFogColor, fog), tint.a);
#elif defined(UNTEXTURED)
    vUv = aUv;
    vShade = vec4(mix(tone(tint.rgb * (light + sun * shaded) + add), uFogColor, fog), tint.a);
    vLit = vec4(mix(tone(tint.rgb * (light + sun) + add), uFogColor, fog), fog);
    vAdd = vec3(0.0);
#else
    vUv = aUv;
    vShade = vec4(toneTexel(tint.rgb * (light + sun * shaded * sunSeen)) * (1.0 - fog), tint.a);
    vLit = vec4(toneTexel(tint.rgb * (light + sun * sunSeen)) * (1.0 - fog), fog);
    vAdd = add * (1.0 - fog) + uFogColor * fog;
#endif
    gl_Position = uViewProj * w;
}
)";

// The fog of a pixel of a backdrop (FOG_PIXEL): its distance from the view depth and its place on
// screen, one interpolated value where the world position would take three. FOG_BY_DEPTH (the low
// preset) fogs by the depth alone, already scaled to the fog's range per vertex: a little less fog
// towards the sides of the view, for a clamp and a mix a pixel.
#define FOG_PIXEL_FUNCTION                                                                                   \
    "uniform vec2 uFog;\n"                                                                                   \
    "uniform vec3 uFogColor;\n"                                                                              \
    "uniform vec2 uTanHalf;\n"                                                                               \
    "uniform vec2 uInvViewport;\n"                                                                           \
    "in float vDepth;\n"                                                                                     \
    "vec3 fogged(vec3 c) {\n"                                                                                \
    "#ifdef FOG_BY_DEPTH\n"                                                                                  \
    "    return mix(c, uFogColor, clamp(vDepth, 0.0, 1.0));\n"                                               \
    "#endif\n"                                                                                               \
    "    vec2 ndc = gl_FragCoord.xy * uInvViewport * 2.0 - 1.0;\n"                                           \
    "    float dist = vDepth * length(vec3(ndc * uTanHalf, 1.0));\n"                                         \
    "    return mix(c, uFogColor, clamp((dist - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0));\n"         \
    "}\n"

const char* const kMeshFs = R"(#version 330 core
in vec2 vUv;
in vec4 vShade;
in vec4 vLit;
in vec3 vAdd;
#ifdef PER_PIXEL
in vec3 vShadowPos;
#ifdef AREA_LIGHTS
in vec3 vWorld;
in vec3 vNormal;
#endif
#endif
uniform sampler2D uTex;
#ifdef SHADOWS
uniform sampler2DShadow uShadowMap;
#endif
#ifdef FOG_PIXEL
)" FOG_PIXEL_FUNCTION R"(
#endif
#ifdef AREA_LIGHTS
uniform int uAreaCount;
uniform vec4 uAreaPos[4];   // xyz, w: range
uniform vec4 uAreaColor[4]; // rgb times intensity
uniform vec4 uAreaDir[4];   // a spot's axis, w: cosine of its half angle (-2 for a point light)
#endif
out vec4 fragColor;
void main() {
#if defined(PER_PIXEL) && defined(SHADOWS)
    // Outside the map's box the lookup is skipped (whole blocks of far ground at once).
    vec3 light = vLit.rgb;
    if (all(lessThan(abs(vShadowPos.xy - 0.5), vec2(0.5))))
        light = mix(vShade.rgb, vLit.rgb, texture(uShadowMap, vShadowPos));
#else
    vec3 light = vLit.rgb;
#endif
#ifdef AREA_LIGHTS
    // Head lights and street lamps on the ground, fogged as the rest.
    vec3 n = normalize(vNormal);
    vec3 area = vec3(0.0);
    for (int i = 0; i < uAreaCount; ++i) {
        vec3 d = uAreaPos[i].xyz - vWorld;
        float len = length(d);
        vec3 dir = d / max(len, 1e-4);
        float att = clamp(1.0 - len / uAreaPos[i].w, 0.0, 1.0);
        float cone = smoothstep(uAreaDir[i].w, uAreaDir[i].w + 0.12, dot(-dir, uAreaDir[i].xyz));
        area += uAreaColor[i].rgb * (att * att * cone * max(dot(n, dir), 0.0));
    }
    light += area * (1.0 - vLit.w);
#endif
#ifdef UNTEXTURED
    fragColor = vec4(light, vShade.a);
#else
    vec4 texel = texture(uTex, vUv);
    fragColor = vec4(texel.rgb * light + vAdd, texel.a * vShade.a);
#endif
#ifdef FOG_PIXEL
    fragColor.rgb = fogged(fragColor.rgb);
#endif
}
)";

// Meshes without a texture (most of them): the vertex shader, given UNTEXTURED, works out the
// finished colour, so a pixel costs no texture fetch (the dearest thing a software rasteriser
// does per pixel) and one interpolated colour instead of five values.
const char* const kMeshPlainFs = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
#ifdef FOG_PIXEL
)" FOG_PIXEL_FUNCTION R"(
void main() { fragColor = vec4(fogged(vColor.rgb), vColor.a); }
#else
void main() { fragColor = vColor; }
#endif
)";

// The sun's shadow map: depth only, from the instances the mesh programs read.
const char* const kShadowVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 4) in float aCopy;
uniform samplerBuffer uInstances;
uniform int uFirstInstance;
uniform mat4 uShadowViewProj;
void main() {
    int at = (uFirstInstance + int(aCopy)) * 9;
    mat4 model = mat4(texelFetch(uInstances, at), texelFetch(uInstances, at + 1), texelFetch(uInstances, at + 2),
                      texelFetch(uInstances, at + 3));
    gl_Position = uShadowViewProj * (model * vec4(aPos, 1.0));
}
)";

const char* const kShadowFs = R"(#version 330 core
void main() {}
)";

// The sky: a grid over the screen whose vertices work out the gradient and (CLOUDS) the cloud
// layer, one fetch of a tiling texture laid on a plane high above; the pixels only interpolate that.
// Clouds a few grid cells across are all a sky needs, and a fetch per pixel of the whole screen is
// what a software rasteriser can least afford. The sky is drawn in two passes over the same grid:
// the cells around the sun work out its disc and glow per pixel (kSkyFs), all the others take the
// glow per vertex and only interpolate (kSkyPlainFs); the sun's own sums over the whole screen cost
// two cores about as much as the rest of the sky.
const char* const kSkyVs = R"(#version 330 core
uniform mat3 uCamRot;   // camera axes in world space (columns right, up, forward)
uniform vec2 uTanHalf;  // tangent of half the field of view, across and up
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec4 uSunBox; // the screen box (-1..1) the sun's disc and bright glow can touch: x0, y0, x1, y1
uniform int uSunPass; // 1: only the cells that touch uSunBox, 0: only the others
#ifdef CLOUDS
uniform sampler2D uClouds;
uniform vec2 uCloudDrift;
uniform float uCloudCover;
uniform vec3 uCloudColor;
#endif
const int kColumns = 24;
out vec3 vDir;
out vec3 vColor;
out float vSunVeil; // how much of the sun the clouds hide
void main() {
    const ivec2 corners[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
    int cell = gl_VertexID / 6;
    ivec2 at = ivec2(cell % kColumns, cell / kColumns) + corners[gl_VertexID % 6];
    vec2 cellSize = 2.0 / vec2(float(kColumns), float(kSkyRows));
    vec2 lo = vec2(float(cell % kColumns), float(cell / kColumns)) * cellSize - 1.0;
    bool nearSun = all(lessThan(lo, uSunBox.zw)) && all(greaterThan(lo + cellSize, uSunBox.xy));
    if (nearSun != (uSunPass == 1)) {
        // Not this pass's cell: all its corners at one point, so nothing is filled.
        vDir = vec3(0.0, 0.0, 1.0);
        vColor = vec3(0.0);
        vSunVeil = 0.0;
        gl_Position = vec4(-2.0, -2.0, 0.0, 1.0);
        return;
    }
    vec2 p = vec2(at) / vec2(float(kColumns), float(kSkyRows)) * 2.0 - 1.0;
    vDir = uCamRot * vec3(p * uTanHalf, 1.0);
    vec3 dir = normalize(vDir);
    float up = dir.y;
    vec3 sky = mix(uHorizon, uTop, sqrt(clamp(up, 0.0, 1.0)));
    vec3 below = mix(uHorizon, uGround, clamp(-up * 4.0, 0.0, 1.0));
    vec3 c = up >= 0.0 ? sky : below;
    vSunVeil = 0.0;
#ifdef CLOUDS
    if (up > 0.0) {
        vec2 uv = dir.xz / (up + 0.08) * 0.05 + uCloudDrift;
        float n = textureLod(uClouds, uv, 0.0).r;
        float edge = 1.0 - uCloudCover;
        float cloud = smoothstep(edge - 0.1, edge + 0.2, n) * smoothstep(0.0, 0.2, up);
        float sun = max(dot(dir, -uSunDir), 0.0);
        // Thick clouds are darker underneath; the side towards the sun catches its light.
        vec3 lit = uCloudColor * (0.84 + 0.16 * sun * sun) * (1.0 - 0.3 * smoothstep(edge, edge + 0.5, n));
        c = mix(c, lit, cloud * 0.92);
        vSunVeil = cloud;
    }
#endif
    if (uSunPass == 0) {
        // Away from the sun its glow is smooth enough to be interpolated.
        float sun = max(dot(dir, -uSunDir), 0.0);
        float s2 = sun * sun, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
        c += uSunColor * (s16 * 0.12);
    }
    vColor = c;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyPlainFs = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

const char* const kSkyFs = R"(#version 330 core
in vec3 vDir;
in vec3 vColor;
in float vSunVeil;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vDir);
    float sun = max(dot(dir, -uSunDir), 0.0);
    float s2 = sun * sun, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
    vec3 c = vColor + uSunColor * (smoothstep(0.9990, 0.9996, sun) * 1.5 * (1.0 - 0.85 * vSunVeil) + s16 * 0.12);
    fragColor = vec4(c, 1.0);
}
)";

// Billboards: soft round sprites (particles) and additive glows (lights), fogged per vertex.
const char* const kSpriteVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec2 uFog;
out vec2 vUv;
out vec4 vColor;
out float vFog;
void main() {
    vUv = aUv * 2.0 - 1.0;
    vColor = aColor;
    vFog = clamp((length(uCamPos - aPos) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* const kSpriteFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vFog;
uniform vec3 uFogColor;
uniform float uGlow; // 0: particle, 1: glow of a light, 2: blob shadow
out vec4 fragColor;
void main() {
    float soft = clamp(1.0 - dot(vUv, vUv), 0.0, 1.0);
    if (uGlow > 1.5) { // a blob shadow: dark, fading out to its rim
        fragColor = vec4(0.0, 0.0, 0.0, vColor.a * soft * (1.0 - vFog));
    } else if (uGlow > 0.5) {
        fragColor = vec4(vColor.rgb * (1.0 - vFog), vColor.a * soft * soft);
    } else {
        fragColor = vec4(mix(vColor.rgb, uFogColor, vFog), vColor.a * min(1.0, soft * 2.5));
    }
}
)";

GLint Program::loc(const char* n) {
    auto it = locations.find(n);
    if (it != locations.end()) return it->second;
    GLint l = gl::GetUniformLocation(id, n);
    locations.emplace(n, l);
    return l;
}

namespace {

// The program cache (program_cache.hpp): whether this driver can use it, asked when the first
// program is linked (a context is current by then).
struct ProgramCache {
    std::string dir;
    bool asked = false;
    bool usable = false;
    std::string driver; // the strings that tell this driver build from another
};
ProgramCache& programCache() {
    static ProgramCache c;
    return c;
}

std::string glString(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(gl::GetString(name));
    return s ? s : "";
}

bool cacheUsable() {
    ProgramCache& c = programCache();
    if (c.asked) return c.usable;
    c.asked = true;
    c.dir = programcache::folder();
    if (c.dir.empty()) return false;
    GLint formats = 0;
    if (gl::GetProgramBinary && gl::ProgramBinary && gl::ProgramParameteri)
        gl::GetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    c.usable = formats > 0;
    if (!c.usable) {
        log::info("renderer: the driver hands out no program binaries; programs are built from source");
        return false;
    }
    c.driver = glString(GL_VENDOR) + "\n" + glString(GL_RENDERER) + "\n" + glString(GL_VERSION) + "\n" +
               glString(GL_SHADING_LANGUAGE_VERSION);
    return true;
}

// The program from its cache entry; false (and the entry gone) when there is none or the driver
// does not take it back, as after an update that kept its version strings.
bool linkCached(Program& p, const std::string& path, std::uint64_t key) {
    std::string entry;
    if (!programcache::readFile(path, entry)) return false;
    std::uint32_t format = 0;
    std::string_view binary;
    GLint ok = 0;
    if (programcache::decode(entry, key, format, binary)) {
        p.id = gl::CreateProgram();
        gl::ProgramBinary(p.id, format, binary.data(), static_cast<GLsizei>(binary.size()));
        gl::GetProgramiv(p.id, GL_LINK_STATUS, &ok);
        if (ok) {
            programcache::counts().loaded++;
            return true;
        }
        gl::DeleteProgram(p.id);
        p.id = 0;
    }
    programcache::counts().refused++;
    log::info("renderer: cached program " + path + " refused; building it from source");
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return false;
}

void storeCached(const Program& p, const std::string& path, std::uint64_t key) {
    GLint length = 0;
    gl::GetProgramiv(p.id, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return;
    std::string binary(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    GLenum format = 0;
    gl::GetProgramBinary(p.id, length, &written, &format, binary.data());
    if (written <= 0) return;
    binary.resize(static_cast<std::size_t>(written));
    const std::filesystem::path file(path);
    if (programcache::writeFile(file.parent_path().string(), file.filename().string(),
                                programcache::encode(key, format, binary)))
        programcache::counts().stored++;
}

GLuint compile(GLenum kind, const char* src, std::string& error) {
    GLuint s = gl::CreateShader(kind);
    gl::ShaderSource(s, 1, &src, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        gl::GetShaderInfoLog(s, sizeof buf, nullptr, buf);
        error = std::string("shader: ") + buf;
        gl::DeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

bool link(Program& p, const char* vs, const char* fs, std::string& error) {
    std::string cached;
    std::uint64_t key = 0;
    if (cacheUsable()) {
        key = programcache::keyOf(programCache().driver, vs, fs);
        cached = (std::filesystem::path(programCache().dir) / programcache::fileName(key)).string();
        if (linkCached(p, cached, key)) return true;
    }
    GLuint v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return false;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        gl::DeleteShader(v);
        return false;
    }
    p.id = gl::CreateProgram();
    gl::AttachShader(p.id, v);
    gl::AttachShader(p.id, f);
    if (!cached.empty()) gl::ProgramParameteri(p.id, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    gl::LinkProgram(p.id);
    gl::DeleteShader(v);
    gl::DeleteShader(f);
    GLint ok = 0;
    gl::GetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        gl::GetProgramInfoLog(p.id, sizeof buf, nullptr, buf);
        error = std::string("shader link: ") + buf;
        return false;
    }
    if (!cached.empty()) storeCached(p, cached, key);
    return true;
}

} // namespace rl::render
