#include "platform/render/gl_shaders.hpp"

namespace rl::render {

// Lighting is worked out per vertex: with software rasterising the pixels are what costs, and
// the sun is a directional light, exact per vertex on flat ground. Fog too, by vertex distance.
const char* const kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
// Which copy of the mesh this vertex belongs to: a draw covers many copies at once, and each copy
// reads its instance from uInstances (nine texels: the model matrix, its normal matrix, the tint,
// and emission with smoothness in w). POINT_LIGHTS: the program for instances a point light reaches.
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
uniform vec3 uFogColor;
#ifdef UNTEXTURED
out vec4 vColor;
#else
// The texel is the only thing left to the pixels: colour = texel * vTint + vAdd (light, glint and
// fog folded in), so a pixel interpolates two colours and the coordinates.
out vec2 vUv;
out vec4 vTint;
out vec3 vAdd;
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
    vec3 light = uAmbient + uSunColor * max(nl, 0.0);
#ifdef POINT_LIGHTS
    for (int i = 0; i < uLightCount; ++i) {
        vec3 d = uLightPos[i].xyz - w.xyz;
        float len = length(d);
        float att = clamp(1.0 - len / max(uLightPos[i].w, 0.01), 0.0, 1.0);
        light += uLightColor[i].rgb * att * att * max(dot(n, d / max(len, 1e-4)), 0.0);
    }
#endif
    float smoothness = iEmission.w;
    float glint = pow(max(dot(n, normalize(l + v)), 0.0), mix(8.0, 96.0, smoothness)) * smoothness * 0.5;
    vec3 add = iEmission.rgb + uSunColor * glint * step(0.0, nl);
    float fog = clamp((dist - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
    vec4 tint = aColor * iColor;
#ifdef UNTEXTURED
    // With no texture the whole colour is known here: the pixels only interpolate it.
    vColor = vec4(mix(tint.rgb * light + add, uFogColor, fog), tint.a);
#else
    vUv = aUv;
    vTint = vec4(tint.rgb * light * (1.0 - fog), tint.a);
    vAdd = add * (1.0 - fog) + uFogColor * fog;
#endif
    gl_Position = uViewProj * w;
}
)";

const char* const kMeshFs = R"(#version 330 core
in vec2 vUv;
in vec4 vTint;
in vec3 vAdd;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 texel = texture(uTex, vUv);
    fragColor = vec4(texel.rgb * vTint.rgb + vAdd, texel.a * vTint.a);
}
)";

// Meshes without a texture (most of them): the vertex shader, given UNTEXTURED, works out the
// finished colour, so a pixel costs no texture fetch (the dearest thing a software rasteriser
// does per pixel) and one interpolated colour instead of five values.
const char* const kMeshPlainFs = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The sky: the view ray is linear across the screen, so it is interpolated from the corners and
// the pixels only shade a gradient and the sun (cheap, as software rasterising wants).
const char* const kSkyVs = R"(#version 330 core
uniform mat3 uCamRot;   // camera axes in world space (columns right, up, forward)
uniform vec2 uTanHalf;  // tangent of half the field of view, across and up
out vec3 vDir;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vDir = uCamRot * vec3(p * uTanHalf, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFs = R"(#version 330 core
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vDir);
    float up = dir.y;
    vec3 sky = mix(uHorizon, uTop, sqrt(clamp(up, 0.0, 1.0)));
    vec3 below = mix(uHorizon, uGround, clamp(-up * 4.0, 0.0, 1.0));
    vec3 c = up >= 0.0 ? sky : below;
    float sun = max(dot(dir, -uSunDir), 0.0);
    float s2 = sun * sun, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
    c += uSunColor * (smoothstep(0.9990, 0.9996, sun) * 1.5 + s16 * 0.12);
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
uniform float uGlow;
out vec4 fragColor;
void main() {
    float soft = clamp(1.0 - dot(vUv, vUv), 0.0, 1.0);
    if (uGlow > 0.5) {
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
    GLuint v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return false;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) return false;
    p.id = gl::CreateProgram();
    gl::AttachShader(p.id, v);
    gl::AttachShader(p.id, f);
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
    return true;
}

} // namespace rl::render
