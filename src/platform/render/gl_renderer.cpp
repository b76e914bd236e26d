#include "platform/render/gl_renderer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/gl_api.hpp"
#include "platform/render/gl_shaders.hpp"
#include "platform/render/graphics.hpp"
#include "platform/render/mesh_builder.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/shadow_map.hpp"
#include "platform/render/textures.hpp"

namespace rl::render {
namespace {

constexpr int kMaxPointLights = 8;
// Lights that light the ground per pixel: head lights and street lamps (short-ranged brake lights
// only glow). Up to four, nearest first.
constexpr int kMaxAreaLights = 4;
constexpr float kAreaLightRange = 4;
// Texture units: 0 the mesh's texture, 1 the instances, 2 the shadow map, 3 the clouds.
constexpr int kShadowUnit = 2;
constexpr int kCloudUnit = 3;
// The sky's grid over the screen (the shader's kColumns across).
constexpr int kSkyColumns = 24, kSkyRows = 14;
// Backdrops wider than this (slabs that reach the horizon) have coarse depth where rasterised;
// they are drawn last, pushed back by glPolygonOffset's factor and units, so what lies on them wins.
constexpr float kCoarseRadius = 1000;
constexpr float kCoarseOffsetSlope = 2, kCoarseOffsetUnits = 64;

struct Vertex {
    float pos[3];
    float normal[3];
    float uv[2];
    float color[4];
};

// Nine RGBA texels of the instance buffer the mesh vertex shader reads.
struct Instance {
    float model[16];
    float normal[12]; // three columns; the first one's w: 1 where shadows are looked up per vertex
    float color[4];
    float emission[4]; // w: smoothness
};
constexpr int kInstanceTexels = 9;
static_assert(sizeof(Instance) == kInstanceTexels * 4 * sizeof(float));

// A mesh vertex of one of the copies a GPU mesh holds.
struct CopyVertex {
    Vertex v;
    float copy;
};

// Meshes are stored as several copies one after another, so that one plain draw shows many
// instances: a software rasteriser pays a fixed price per instance of an instanced draw that is
// far above the price of its vertices. Copies are capped so one draw stays a few thousand vertices.
// A mesh holds only as many copies as a frame has drawn of it (rounded up to a power of two, grown
// from the next frame on): most meshes of a level are drawn once or a few times, and software GL
// keeps every buffer in RAM.
constexpr std::size_t kCopyVertexBudget = 8192;
constexpr std::size_t kMaxCopies = 128;

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0; // indices of one copy
    int copies = 1;
    int wantedCopies = 1;       // what the frames so far have drawn of it at once (a power of two)
    int maxCopies = 1;          // what the vertex budget allows
    int seen = 0, seenCast = 0; // instances in view and shadow casters in the frame `seenFrame`
    std::uint64_t seenFrame = ~0ull;
    Vec3 centre{0}; // bounding sphere in mesh space
    float radius = 0;
    Vec3 lo{0}, hi{0}; // bounding box in mesh space
    std::uint64_t revision = ~0ull;
    std::uint64_t lastUsed = 0;
    bool hasColors = false;
};

struct GpuTexture {
    GLuint name = 0;
    std::uint64_t revision = ~0ull;
    std::uint64_t lastUsed = 0;
};

void setVertexLayout() {
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, pos)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(Vertex, normal)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    gl::EnableVertexAttribArray(3);
    gl::VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(Vertex, color)));
}

Vec3 rgb(const Color& c) {
    return {c.r, c.g, c.b};
}

// Built-in meshes made round about their y axis, kept in fewer segments when small on screen.
bool roundBuiltin(BuiltinMesh b) {
    return b == BuiltinMesh::Sphere || b == BuiltinMesh::Cylinder || b == BuiltinMesh::Capsule ||
           b == BuiltinMesh::Cone;
}

// The height of the highest corner of a mesh's bounding box in the world.
float topOf(const glm::mat4& model, const GpuMesh& gm) {
    const Vec3 half = (gm.hi - gm.lo) * 0.5f;
    return (model * glm::vec4((gm.lo + gm.hi) * 0.5f, 1)).y + std::abs(model[0][1]) * half.x +
           std::abs(model[1][1]) * half.y + std::abs(model[2][1]) * half.z;
}

// The six planes of the view volume (a, b, c, d with a*x + b*y + c*z + d >= 0 inside).
std::array<glm::vec4, 6> frustumPlanes(const glm::mat4& m) {
    glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]),
        r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    std::array<glm::vec4, 6> p = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (auto& q : p)
        q /= glm::length(glm::vec3(q));
    return p;
}

// What the frame is seen from: the camera's place and the projection.
struct FrameView {
    Vec3 camPos;
    Quat camRot;
    glm::mat4 viewProj;
    float aspect;
    float nearP;
    float tanHalfFov;         // of the vertical field of view
    float pixelsPerUnitAtOne; // pixels across of one unit at one unit's distance
    float fogStart;           // where the fog begins (the environment's, times the preset's view distance)
    float fogEnd;             // where the fog is whole (for culling: never when the fog is not set)
    int width, height;        // of the view, in pixels
};

// The sun and the nearest point lights, as the mesh shaders take them.
struct FrameLights {
    Vec3 sunDir;
    Color sunColor;
    int count = 0;                         // point lights the shaders loop over
    float pos[kMaxPointLights * 4] = {};   // xyz, w: range
    float color[kMaxPointLights * 4] = {}; // rgb times intensity
    float dir[kMaxPointLights * 4] = {};   // spot axis, w: cosine of the half angle (-2: point)
    int areaCount = 0;                     // of those, the ones that light the ground per pixel
    float areaPos[kMaxAreaLights * 4] = {};
    float areaColor[kMaxAreaLights * 4] = {};
    float areaDir[kMaxAreaLights * 4] = {}; // spot axis, w: cosine of the half angle (-2: point)
};

// One mesh renderer in view, with what sorting and batching look at.
struct Item {
    GpuMesh* gpu;
    const Texture* tex;
    std::size_t instance;
    bool transparent;
    bool backdrop; // ground, terrain, roads: large things the others stand on
    bool textured;
    bool lit;   // a point light reaches it
    bool pixel; // shadow and ground lights looked up per pixel
    float depth;
    int topCm = 0;       // backdrops: the height of their highest point, in centimetres
    bool coarse = false; // opaque backdrops wider than kCoarseRadius
};

// A mesh renderer that throws a shadow into the sun's map this frame.
struct Caster {
    GpuMesh* gpu;
    std::size_t instance;
};

using ViewPlanes = std::array<glm::vec4, 6>;

// The sky's cloud layer: the built-in "clouds" pattern, one channel, linear, no mipmaps (the sky
// shader fades the layer out before it would shimmer at the horizon).
GLuint makeCloudTexture() {
    const std::unique_ptr<Texture> pattern = textures::builtin("clouds");
    std::vector<unsigned char> r(static_cast<std::size_t>(pattern->width * pattern->height));
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] = pattern->rgba[i * 4];
    GLuint name = 0;
    gl::GenTextures(1, &name);
    gl::BindTexture(GL_TEXTURE_2D, name);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, pattern->width, pattern->height, 0, GL_RED, GL_UNSIGNED_BYTE,
                   r.data());
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gl::BindTexture(GL_TEXTURE_2D, 0);
    return name;
}

// GLSL source with `defines` after its version line.
std::string withDefines(const char* source, const std::string& defines) {
    std::string s = source;
    s.insert(s.find('\n') + 1, defines);
    return s;
}

} // namespace

struct GlRenderer::Impl {
    // Mesh programs by [textured][reached by a point light][per pixel]: a vertex shader pays for the
    // light loop even where no light reaches (a software one runs it for every vertex), so the few
    // instances near a light have programs of their own; backdrops look shadows up per pixel.
    // The last index: 1 per pixel shadows and lights, plus 2 for backdrops (fogged per pixel).
    Program meshes[2][2][4];
    bool failed[2][2][4] = {}; // programs that did not build, not tried again
    Program sky, skyClouds, sprite, shadowCaster;
    Program skyPlain, skyCloudsPlain; // the sky away from the sun: colours interpolated only
    std::string skyVs, cloudyVs;      // sources of the sky's vertex shaders, for programs linked later
    bool skyFailed[2][2] = {};        // [cloudy][around the sun]: did not build, not tried again
    bool spriteFailed = false, shadowFailed = false;

    // A program linked the first time a frame draws with it: id 0 (and not tried again) if it does
    // not build. Each one kept costs memory under software GL (its compiled forms and the code built
    // for each state it is drawn with), so a scene without clouds, particles or a shadow map, or
    // with the sun never in view, keeps none of their programs; and the window's first frame, which
    // draws only the UI, waits for none of them.
    static Program& linkedOnUse(Program& p, bool& failedBefore, const char* vs, const char* fs) {
        if (p.id == 0 && !failedBefore) {
            std::string error;
            if (!link(p, vs, fs, error)) {
                failedBefore = true;
                if (p.id) gl::DeleteProgram(p.id);
                p = Program{};
                log::error("renderer: " + error);
            }
        }
        return p;
    }

    Program& skyProgram(bool cloudy, bool aroundSun) {
        Program& p = aroundSun ? (cloudy ? skyClouds : sky) : (cloudy ? skyCloudsPlain : skyPlain);
        return linkedOnUse(p, skyFailed[cloudy ? 1 : 0][aroundSun ? 1 : 0],
                           (cloudy ? cloudyVs : skyVs).c_str(), aroundSun ? kSkyFs : kSkyPlainFs);
    }
    Program& shadowProgram() { return linkedOnUse(shadowCaster, shadowFailed, kShadowVs, kShadowFs); }
    Program& spriteProgram() { return linkedOnUse(sprite, spriteFailed, kSpriteVs, kSpriteFs); }
    // The billboards' uniforms of this frame, given to the sprite program with its first draw.
    std::uint64_t spriteUniformsFrame = ~0ull;
    glm::mat4 spriteViewProj{1};
    Vec3 spriteCamPos{0}, spriteFogColor{0};
    glm::vec2 spriteFog{0};
    GraphicsPreset preset = GraphicsPreset::Medium;
    GraphicsSettings settings = settingsOf(GraphicsPreset::Medium);
    bool initialised = false;
    ShadowMap shadow;
    float cloudDrift = 0;
    std::vector<Caster> casters;
    GLuint skyVao = 0;
    GLuint spriteVao = 0, spriteVbo = 0;
    GLuint instanceVbo = 0;
    GLuint instanceTex = 0; // the buffer above as a texture of RGBA floats
    std::size_t instanceCapacity = 0;
    std::vector<Instance> instances;
    std::size_t spriteCapacity = 0;
    std::unordered_map<std::uint64_t, GpuMesh> gpuMeshes;   // by the Mesh's instance id
    std::unordered_map<std::uint64_t, GpuTexture> textures; // by the Texture's instance id
    std::unique_ptr<Texture> white = textures::solid({1, 1, 1, 1});
    GLuint cloudTex = 0; // one channel, filtered without mipmaps: the cheapest fetch there is
    std::uint64_t frame = 0;
    RenderStats stats;
    glm::mat4 viewProj{0}; // of the last draw
    std::vector<Vertex> spriteVerts;
    int sinceFlush = 0; // triangles sent since the last flush
    // Per-frame lists, kept so that their storage is reused frame after frame.
    std::vector<const Light*> points; // point and spot lights that shine, nearest first
    std::vector<Item> items;          // in view, in drawing order once sorted
    std::vector<Instance> ordered;    // `instances` in the order of `items`, then of `casters`

    void deletePrograms() {
        for (auto& byLight : meshes)
            for (auto& byPixel : byLight)
                for (Program& p : byPixel)
                    if (p.id) {
                        gl::DeleteProgram(p.id);
                        p = Program{};
                    }
        for (auto& byLight : failed)
            for (auto& byPixel : byLight)
                for (bool& f : byPixel)
                    f = false;
        if (shadowCaster.id) gl::DeleteProgram(shadowCaster.id);
        shadowCaster = Program{};
        shadowFailed = false;
    }

    // A mesh program is linked the first time a frame needs it: a preset or a scene that never
    // draws textured backdrops by night, say, does not pay for that program (software GL keeps
    // every program's compiled code in memory).
    bool linkMeshProgram(int textured, int lit, int pixel, std::string& error) {
        const bool shadows = settings.shadowMapSize > 0;
        const std::string defines = std::string(textured ? "" : "#define UNTEXTURED\n") +
                                    (lit && !(pixel & 1) ? "#define POINT_LIGHTS\n" : "") +
                                    (lit && (pixel & 1) ? "#define AREA_LIGHTS\n" : "") +
                                    ((pixel & 1) ? "#define PER_PIXEL\n" : "") +
                                    ((pixel & 2) ? "#define FOG_PIXEL\n" : "") +
                                    ((pixel & 2) && settings.fogByDepth ? "#define FOG_BY_DEPTH\n" : "") +
                                    (shadows ? "#define SHADOWS\n" : "");
        const std::string vs = withDefines(kMeshVs, defines);
        const std::string fs = withDefines((textured || (pixel & 1)) ? kMeshFs : kMeshPlainFs, defines);
        return link(meshes[textured][lit][pixel], vs.c_str(), fs.c_str(), error);
    }

    // The mesh program for a batch, linked and given this frame's uniforms on first use (id 0 if
    // it does not build).
    Program& meshProgram(int textured, int lit, int pixel) {
        Program& p = meshes[textured][lit][pixel];
        if (p.id == 0 && !failed[textured][lit][pixel]) {
            std::string error;
            if (linkMeshProgram(textured, lit, pixel, error)) {
                applyMeshUniforms(p, textured != 0);
            } else {
                failed[textured][lit][pixel] = true;
                log::error("renderer: " + error);
            }
        }
        return p;
    }

    void applyPreset() {
        if (settings.shadowMapSize > 0)
            shadow.create(settings.shadowMapSize, settings.softShadows);
        else
            shadow.destroy();
    }

    // The steps of a frame, in the order draw() takes them.
    void gatherLights(World& world, const Environment& env, const Vec3& camPos, FrameLights& lights);
    void setMeshUniforms(const FrameView& view, const Environment& env, const FrameLights& lights);
    void applyMeshUniforms(Program& mp, bool textured);
    // What the frame's uniforms are made of, for programs linked part way through it.
    const FrameView* frameView_ = nullptr;
    const Environment* frameEnv_ = nullptr;
    const FrameLights* frameLights_ = nullptr;
    void gatherVisible(World& world, const FrameView& view, const FrameLights& lights);
    void addIfVisible(const MeshRenderer& r, const FrameView& view, const ViewPlanes& planes,
                      const FrameLights& lights);
    void drawShadowMap(int width, int height);
    GpuMesh& roundDetail(BuiltinMesh b, const glm::mat4& model, float pixelsPerUnitAtOne, float dist,
                         GpuMesh& full);
    void sortItems();
    void uploadInstances();
    void drawSky(const FrameView& view, const Environment& env, const FrameLights& lights);
    void drawOpaque();
    void drawSeeThrough();
    void drawItems(bool transparent);
    void drawBillboards(World& world, const FrameView& view, const Environment& env);
    void drawBlobShadows(World& world, const FrameView& view);
    void drawParticles(World& world, const Vec3& camRight, const Vec3& camUp);
    void addParticle(const ParticleSystem& ps, const ParticleSystem::Particle& p, std::uint32_t n,
                     const Vec3& camRight, const Vec3& camUp);
    void drawGlows(const FrameView& view, const Vec3& camRight, const Vec3& camUp);
    void finishFrame();

    // A software rasteriser bins what it is sent and only starts filling pixels at a flush; sending
    // the frame in parts lets its threads fill one part while this thread sets up the next.
    void submitted(int triangles) {
        constexpr int kFlushTriangles = 6000;
        sinceFlush += triangles;
        if (sinceFlush >= kFlushTriangles) {
            gl::Flush();
            sinceFlush = 0;
        }
    }

    // Counts an instance of `g` drawn this frame (into the view or, `cast`, the shadow map); past the
    // copies it holds, the next frame's upload gives it more.
    void drawnOnce(GpuMesh& g, bool cast) {
        if (g.seenFrame != frame) {
            g.seenFrame = frame;
            g.seen = g.seenCast = 0;
        }
        const int n = cast ? ++g.seenCast : ++g.seen;
        while (g.wantedCopies < n && g.wantedCopies < g.maxCopies)
            g.wantedCopies *= 2;
    }

    GpuMesh& upload(const Mesh& m) {
        GpuMesh& g = gpuMeshes[m.instanceId()];
        g.lastUsed = frame;
        if (g.revision == m.revision && g.vao && (g.copies >= g.wantedCopies || g.seenFrame == frame))
            return g;
        if (!g.vao) {
            gl::GenVertexArrays(1, &g.vao);
            gl::GenBuffers(1, &g.vbo);
            gl::GenBuffers(1, &g.ibo);
        }
        std::vector<Vertex> verts(m.vertices.size());
        for (std::size_t i = 0; i < verts.size(); ++i) {
            Vertex& v = verts[i];
            const Vec3& p = m.vertices[i];
            Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
            Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0);
            Color c = i < m.colors.size() ? m.colors[i] : Color{};
            v = Vertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {c.r, c.g, c.b, c.a}};
        }
        // Indices past the vertex list would read outside the buffer: drop such triangles.
        std::vector<GLuint> idx;
        idx.reserve(m.triangles.size());
        for (std::size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
            bool ok = true;
            for (int k = 0; k < 3; ++k) {
                int i = m.triangles[t + static_cast<std::size_t>(k)];
                ok = ok && i >= 0 && static_cast<std::size_t>(i) < verts.size();
            }
            if (ok)
                for (int k = 0; k < 3; ++k)
                    idx.push_back(static_cast<GLuint>(m.triangles[t + static_cast<std::size_t>(k)]));
        }
        const std::size_t budget = std::clamp<std::size_t>(
            kCopyVertexBudget / std::max<std::size_t>(verts.size(), 1), 1, kMaxCopies);
        g.maxCopies = static_cast<int>(budget);
        const std::size_t copies = std::min(budget, static_cast<std::size_t>(g.wantedCopies));
        std::vector<CopyVertex> all;
        all.reserve(verts.size() * copies);
        std::vector<GLuint> allIdx;
        allIdx.reserve(idx.size() * copies);
        for (std::size_t c = 0; c < copies; ++c) {
            for (const Vertex& v : verts)
                all.push_back(CopyVertex{v, static_cast<float>(c)});
            const auto base = static_cast<GLuint>(c * verts.size());
            for (GLuint i : idx)
                allIdx.push_back(base + i);
        }
        gl::BindVertexArray(g.vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(CopyVertex)), all.data(),
                       GL_STATIC_DRAW);
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(allIdx.size() * sizeof(GLuint)),
                       allIdx.data(), GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(CopyVertex));
        auto at = [](std::size_t field) { return reinterpret_cast<void*>(field); };
        gl::EnableVertexAttribArray(0);
        gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, pos)));
        gl::EnableVertexAttribArray(1);
        gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, normal)));
        gl::EnableVertexAttribArray(2);
        gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, uv)));
        gl::EnableVertexAttribArray(3);
        gl::VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, color)));
        gl::EnableVertexAttribArray(4);
        gl::VertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(CopyVertex, copy)));
        gl::BindVertexArray(0);
        g.copies = static_cast<int>(copies);
        Vec3 lo(0), hi(0);
        if (!m.vertices.empty()) lo = hi = m.vertices[0];
        for (const Vec3& p : m.vertices) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        g.centre = (lo + hi) * 0.5f;
        g.lo = lo;
        g.hi = hi;
        g.radius = 0;
        for (const Vec3& p : m.vertices)
            g.radius = std::max(g.radius, glm::length(p - g.centre));
        g.count = static_cast<GLsizei>(idx.size());
        g.revision = m.revision;
        return g;
    }

    GLuint texture(const Texture& t) {
        GpuTexture& g = textures[t.instanceId()];
        g.lastUsed = frame;
        if (g.revision == t.revision && g.name) return g.name;
        if (!g.name) gl::GenTextures(1, &g.name);
        gl::BindTexture(GL_TEXTURE_2D, g.name);
        const bool valid =
            t.width > 0 && t.height > 0 &&
            t.rgba.size() >= static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) * 4;
        static const unsigned char magenta[4] = {255, 0, 255, 255};
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, valid ? t.width : 1, valid ? t.height : 1, 0, GL_RGBA,
                       GL_UNSIGNED_BYTE, valid ? t.rgba.data() : magenta);
        gl::GenerateMipmap(GL_TEXTURE_2D);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        g.revision = t.revision;
        stats.textureUploads++;
        return g.name;
    }

    // GPU copies of meshes and textures unused for a while go (their assets may be gone).
    void collect() {
        if (frame % 120 != 0) return;
        std::erase_if(gpuMeshes, [&](auto& kv) {
            if (frame - kv.second.lastUsed < 120) return false;
            gl::DeleteVertexArrays(1, &kv.second.vao);
            gl::DeleteBuffers(1, &kv.second.vbo);
            gl::DeleteBuffers(1, &kv.second.ibo);
            return true;
        });
        std::erase_if(textures, [&](auto& kv) {
            if (frame - kv.second.lastUsed < 120) return false;
            gl::DeleteTextures(1, &kv.second.name);
            return true;
        });
    }

    void quad(Vec3 c, Vec3 right, Vec3 up, float size, Color col) {
        quadAxes(c, right * (size * 0.5f), up * (size * 0.5f), col);
    }

    // A quad of half-sizes `r` and `u` along its two axes.
    void quadAxes(Vec3 c, Vec3 r, Vec3 u, Color col) {
        Vec3 p[4] = {c - r - u, c + r - u, c + r + u, c - r + u};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int i : order)
            spriteVerts.push_back(Vertex{
                {p[i].x, p[i].y, p[i].z}, {0, 0, 0}, {uv[i][0], uv[i][1]}, {col.r, col.g, col.b, col.a}});
    }

    enum class SpriteKind { Particle, Glow, Shadow };

    void flushSprites(SpriteKind kind) {
        const bool glow = kind == SpriteKind::Glow;
        if (spriteVerts.empty()) return;
        Program& sprite = spriteProgram();
        if (sprite.id == 0) {
            spriteVerts.clear();
            return;
        }
        gl::UseProgram(sprite.id);
        if (spriteUniformsFrame != frame) {
            spriteUniformsFrame = frame;
            gl::UniformMatrix4fv(sprite.loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(spriteViewProj));
            gl::Uniform3f(sprite.loc("uCamPos"), spriteCamPos.x, spriteCamPos.y, spriteCamPos.z);
            gl::Uniform3f(sprite.loc("uFogColor"), spriteFogColor.x, spriteFogColor.y, spriteFogColor.z);
            gl::Uniform2f(sprite.loc("uFog"), spriteFog.x, spriteFog.y);
        }
        gl::BindVertexArray(spriteVao);
        gl::BindBuffer(GL_ARRAY_BUFFER, spriteVbo);
        if (spriteVerts.size() > spriteCapacity) {
            spriteCapacity = spriteVerts.size() * 2;
            gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteCapacity * sizeof(Vertex)), nullptr,
                           GL_STREAM_DRAW);
        }
        gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(spriteVerts.size() * sizeof(Vertex)),
                          spriteVerts.data());
        gl::Uniform1f(sprite.loc("uGlow"), static_cast<float>(kind));
        if (glow)
            gl::BlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(spriteVerts.size()));
        spriteVerts.clear();
    }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}

GlRenderer::~GlRenderer() {
    if (!impl_ || !gl::DeleteProgram) return;
    for (auto& [id, g] : impl_->gpuMeshes) {
        gl::DeleteVertexArrays(1, &g.vao);
        gl::DeleteBuffers(1, &g.vbo);
        gl::DeleteBuffers(1, &g.ibo);
    }
    for (auto& [id, t] : impl_->textures)
        gl::DeleteTextures(1, &t.name);
    if (impl_->spriteVbo) gl::DeleteBuffers(1, &impl_->spriteVbo);
    if (impl_->instanceVbo) gl::DeleteBuffers(1, &impl_->instanceVbo);
    if (impl_->instanceTex) gl::DeleteTextures(1, &impl_->instanceTex);
    if (impl_->spriteVao) gl::DeleteVertexArrays(1, &impl_->spriteVao);
    if (impl_->skyVao) gl::DeleteVertexArrays(1, &impl_->skyVao);
    impl_->deletePrograms();
    for (Program* p :
         {&impl_->sky, &impl_->skyClouds, &impl_->skyPlain, &impl_->skyCloudsPlain, &impl_->sprite})
        if (p->id) gl::DeleteProgram(p->id);
    if (impl_->cloudTex) gl::DeleteTextures(1, &impl_->cloudTex);
    impl_->shadow.destroy();
}

bool GlRenderer::init(void* (*getProc)(const char*), std::string& error) {
    const char* missing = nullptr;
    if (!gl::load(getProc, &missing)) {
        error = std::string("OpenGL entry point missing: ") + (missing ? missing : "?");
        return false;
    }
    Impl& d = *impl_;
    // Every program is linked the first time a frame draws with it (linkedOnUse, meshProgram): the
    // window's first frame draws only the UI, whose programs prove the context builds ours.
    const std::string rows = "const int kSkyRows = " + std::to_string(kSkyRows) + ";\n";
    const std::string skyVs = withDefines(kSkyVs, rows),
                      cloudyVs = withDefines(kSkyVs, "#define CLOUDS\n" + rows);
    // The sky's programs are linked when a frame first needs them (see linkedOnUse).
    d.skyVs = skyVs;
    d.cloudyVs = cloudyVs;

    gl::GenBuffers(1, &d.instanceVbo);
    gl::BindBuffer(GL_ARRAY_BUFFER, d.instanceVbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(Instance)), nullptr, GL_STREAM_DRAW);
    d.instanceCapacity = 1;
    gl::GenTextures(1, &d.instanceTex);
    gl::BindTexture(GL_TEXTURE_BUFFER, d.instanceTex);
    gl::TexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, d.instanceVbo);
    gl::BindTexture(GL_TEXTURE_BUFFER, 0);
    gl::GenVertexArrays(1, &d.skyVao);
    gl::GenVertexArrays(1, &d.spriteVao);
    gl::GenBuffers(1, &d.spriteVbo);
    gl::BindVertexArray(d.spriteVao);
    gl::BindBuffer(GL_ARRAY_BUFFER, d.spriteVbo);
    setVertexLayout();
    gl::BindVertexArray(0);
    d.cloudTex = makeCloudTexture();
    d.initialised = true;
    d.applyPreset();
    return true;
}

void GlRenderer::setPreset(GraphicsPreset preset) {
    Impl& d = *impl_;
    if (preset == d.preset) return;
    d.preset = preset;
    d.settings = settingsOf(preset);
    if (!d.initialised) return;
    d.deletePrograms();
    d.applyPreset();
}

GraphicsPreset GlRenderer::preset() const {
    return impl_->preset;
}

const RenderStats& GlRenderer::stats() const {
    return impl_->stats;
}

const glm::mat4& GlRenderer::viewProjection() const {
    return impl_->viewProj;
}

std::string GlRenderer::rendererName() const {
    const auto* s = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
    return s ? s : "unknown";
}

std::uint32_t GlRenderer::textureName(const Texture* t) {
    return impl_->texture(t ? *t : *impl_->white);
}

namespace {

Camera* drawingCamera(World& world) {
    Camera* best = nullptr;
    Camera* main = Camera::main();
    for (Camera* c : world.FindObjectsOfType<Camera>()) {
        if (!c->enabled()) continue;
        if (best == nullptr || c->depth > best->depth || (c->depth == best->depth && c == main)) best = c;
    }
    return best;
}

// The scene's Environment when it has an enabled one, else the defaults.
const Environment& environmentOf(World& world) {
    static const Environment defaults;
    const Environment* found = world.FindObjectOfType<Environment>();
    return (found && found->enabled()) ? *found : defaults;
}

// The camera: left-handed world, so the view mirrors z into OpenGL's right-handed eye space.
FrameView frameView(const Camera& cam, int width, int height) {
    FrameView v;
    const Transform& ct = cam.transform();
    v.camPos = ct.position();
    v.camRot = ct.rotation();
    glm::mat4 camWorld = glm::translate(glm::mat4(1), v.camPos) * glm::mat4_cast(v.camRot);
    glm::mat4 view = glm::scale(glm::mat4(1), Vec3(1, 1, -1)) * glm::inverse(camWorld);
    v.aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    v.nearP = std::max(0.01f, cam.nearClipPlane);
    const float farP = std::max(v.nearP + 0.01f, cam.farClipPlane);
    const float fov = std::clamp(cam.fieldOfView, 1.0f, 179.0f) * math::Deg2Rad;
    glm::mat4 proj = glm::perspective(fov, v.aspect, v.nearP, farP);
    v.viewProj = proj * view;
    v.tanHalfFov = std::tan(fov * 0.5f);
    v.pixelsPerUnitAtOne = static_cast<float>(height) * 0.5f / v.tanHalfFov;
    v.width = std::max(width, 1);
    v.height = std::max(height, 1);
    return v;
}

// Only depth is cleared: the sky, drawn first, covers every pixel. Front faces wind clockwise on
// screen.
void startMeshState() {
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    gl::FrontFace(GL_CW);
}

// A renderer's colour: its own, times its material's.
Color tintOf(const MeshRenderer& r, const Material* mat) {
    return mat ? Color{mat->color.r * r.color.r, mat->color.g * r.color.g, mat->color.b * r.color.b,
                       mat->color.a * r.color.a}
               : r.color;
}

// A bounding sphere against the view volume.
bool inView(const ViewPlanes& planes, const Vec3& centre, float radius) {
    for (const auto& pl : planes)
        if (glm::dot(Vec3(pl), centre) + pl.w < -radius) return false;
    return true;
}

// Point lights are short-ranged (brake lights): only instances they reach pay for them.
bool reachedByLight(const FrameLights& lights, const Vec3& centre, float radius) {
    for (int li = 0; li < lights.count; ++li) {
        const float* lp = &lights.pos[li * 4];
        if (glm::length(Vec3(lp[0], lp[1], lp[2]) - centre) < radius + lp[3]) return true;
    }
    return false;
}

bool reachedByArea(const FrameLights& lights, const Vec3& centre, float radius) {
    for (int li = 0; li < lights.areaCount; ++li) {
        const float* lp = &lights.areaPos[li * 4];
        if (glm::length(Vec3(lp[0], lp[1], lp[2]) - centre) < radius + lp[3]) return true;
    }
    return false;
}

Instance instanceOf(const glm::mat4& model, const Color& c, const Material* mat) {
    Instance in{};
    std::copy_n(glm::value_ptr(model), 16, in.model);
    const glm::mat3 nm = glm::inverseTranspose(glm::mat3(model));
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            in.normal[col * 4 + row] = nm[col][row];
    in.color[0] = c.r, in.color[1] = c.g, in.color[2] = c.b, in.color[3] = c.a;
    Vec3 e = mat ? rgb(mat->emission) : Vec3(0);
    in.emission[0] = e.x, in.emission[1] = e.y, in.emission[2] = e.z;
    in.emission[3] = mat ? mat->smoothness : 0.2f;
    return in;
}

} // namespace

void GlRenderer::drawBackground(World& world, int width, int height) {
    Impl& d = *impl_;
    d.stats = RenderStats{};
    d.viewProj = glm::mat4(0);
    gl::Viewport(0, 0, width, height);
    const Environment& env = environmentOf(world);
    gl::ClearColor(env.skyHorizon.r, env.skyHorizon.g, env.skyHorizon.b, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const Camera* cam = drawingCamera(world);
    if (cam == nullptr || height <= 0) return;
    // The sky's gradient without its clouds and sun, in bands of the screen cleared to the colour
    // the sky's vertex shader gives their middle row (the ground below the horizon fades to the
    // fog, as the sky under it does): close to what the first full frame shows behind the scene.
    const FrameView view = frameView(*cam, width, height);
    const glm::mat3 axes = glm::mat3_cast(view.camRot);
    const Vec3 top = rgb(env.skyTop), horizon = rgb(env.skyHorizon), ground = rgb(env.fogColor) * 0.8f;
    constexpr int kBands = 48;
    gl::Enable(GL_SCISSOR_TEST);
    for (int b = 0; b < kBands; ++b) {
        const int y0 = height * b / kBands, y1 = height * (b + 1) / kBands;
        const float ndcY = static_cast<float>(y0 + y1) / static_cast<float>(height) - 1.0f;
        const float up = glm::normalize(axes * Vec3(0, ndcY * view.tanHalfFov, 1)).y;
        const Vec3 c = up >= 0 ? glm::mix(horizon, top, std::sqrt(std::min(up, 1.0f)))
                               : glm::mix(horizon, ground, std::min(-up * 4, 1.0f));
        gl::Scissor(0, y0, width, y1 - y0);
        gl::ClearColor(c.x, c.y, c.z, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT);
    }
    gl::Disable(GL_SCISSOR_TEST);
}

void GlRenderer::draw(World& world, int width, int height) {
    Impl& d = *impl_;
    d.frame++;
    Camera* cam = drawingCamera(world);
    if (cam == nullptr) {
        drawBackground(world, width, height);
        return;
    }
    d.stats = RenderStats{};
    d.viewProj = glm::mat4(0);
    gl::Viewport(0, 0, width, height);
    const Environment& env = environmentOf(world);
    FrameView view = frameView(*cam, width, height);
    view.fogStart = env.fogStart * d.settings.viewDistance;
    view.fogEnd = env.fogEnd > env.fogStart ? env.fogEnd * d.settings.viewDistance : 1e30f;
    FrameLights lights;
    d.gatherLights(world, env, view.camPos, lights);
    if (d.shadow.ready())
        d.shadow.fit(view.camPos, math::Rotate(view.camRot, Vec3(0, 0, 1)), lights.sunDir,
                     d.settings.shadowExtent);
    d.cloudDrift = static_cast<float>(std::fmod(world.time().time * 0.004, 1000.0));

    d.viewProj = view.viewProj;
    d.gatherVisible(world, view, lights);
    d.sortItems();
    d.uploadInstances();
    d.drawShadowMap(width, height);
    startMeshState();
    d.setMeshUniforms(view, env, lights);

    d.drawSky(view, env, lights);
    d.drawOpaque();
    d.drawSeeThrough();
    d.drawBillboards(world, view, env);
    d.finishFrame();
}

// The sun: a directional Light if the scene has one, else the environment's. The point lights
// nearest the camera go to the shaders.
void GlRenderer::Impl::gatherLights(World& world, const Environment& env, const Vec3& camPos,
                                    FrameLights& lights) {
    Vec3 sunDir = env.sunDirection;
    Color sunColor = env.sunColor;
    const bool dark = env.timeOfDay != TimeOfDay::Day;
    points.clear();
    for (const Light* l : world.FindObjectsOfType<Light>()) {
        if (!l->enabled() || (l->nightOnly && !dark)) continue;
        if (l->type == LightType::Directional) {
            sunDir = l->transform().forward();
            sunColor = {l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, 1};
        } else if (l->intensity > 0.001f) {
            points.push_back(l);
        }
    }
    if (glm::dot(sunDir, sunDir) < 1e-8f) sunDir = Vec3(0, -1, 0);
    lights.sunDir = glm::normalize(sunDir);
    lights.sunColor = sunColor;
    std::sort(points.begin(), points.end(), [&](const Light* a, const Light* b) {
        return glm::length(a->transform().position() - camPos) <
               glm::length(b->transform().position() - camPos);
    });
    lights.count = std::min(static_cast<int>(points.size()), kMaxPointLights);
    for (int i = 0; i < lights.count; ++i) {
        const Light* l = points[static_cast<std::size_t>(i)];
        Vec3 p = l->transform().position();
        float* lp = &lights.pos[i * 4];
        float* lc = &lights.color[i * 4];
        lp[0] = p.x, lp[1] = p.y, lp[2] = p.z, lp[3] = l->range;
        lc[0] = l->color.r * l->intensity, lc[1] = l->color.g * l->intensity,
        lc[2] = l->color.b * l->intensity;
        const Vec3 axis = l->transform().forward();
        float* ld = &lights.dir[i * 4];
        ld[0] = axis.x, ld[1] = axis.y, ld[2] = axis.z;
        // Spots light a cone of about 35 degrees each side of their axis.
        ld[3] = l->type == LightType::Spot ? 0.82f : -2.0f;
        if (!settings.groundLights || l->range < kAreaLightRange || lights.areaCount >= kMaxAreaLights)
            continue;
        const int a = lights.areaCount++;
        std::copy_n(lp, 4, &lights.areaPos[a * 4]);
        std::copy_n(lc, 4, &lights.areaColor[a * 4]);
        std::copy_n(ld, 4, &lights.areaDir[a * 4]);
    }
}

void GlRenderer::Impl::setMeshUniforms(const FrameView& view, const Environment& env,
                                       const FrameLights& lights) {
    frameView_ = &view;
    frameEnv_ = &env;
    frameLights_ = &lights;
    for (int textured = 0; textured < 2; ++textured)
        for (auto& byPixel : meshes[textured])
            for (Program& mp : byPixel)
                if (mp.id) applyMeshUniforms(mp, textured != 0);
    gl::ActiveTexture(GL_TEXTURE0 + kShadowUnit);
    gl::BindTexture(GL_TEXTURE_2D, shadow.ready() ? shadow.texture() : 0);
    gl::ActiveTexture(GL_TEXTURE0);
    stats.lightsUsed = lights.count;
}

// This frame's camera, sun, fog, shadow map and lights into one mesh program.
void GlRenderer::Impl::applyMeshUniforms(Program& mp, bool textured) {
    const FrameView& view = *frameView_;
    const Environment& env = *frameEnv_;
    const FrameLights& lights = *frameLights_;
    gl::UseProgram(mp.id);
    gl::Uniform1f(mp.loc("uExposure"), std::max(env.exposure, 0.0f));
    if (shadow.ready()) {
        gl::UniformMatrix4fv(mp.loc("uShadowMat"), 1, GL_FALSE, glm::value_ptr(shadow.lookup()));
        gl::Uniform1i(mp.loc("uShadowMap"), kShadowUnit);
        gl::Uniform1f(mp.loc("uShadowStrength"), std::clamp(env.shadowStrength, 0.0f, 1.0f));
    }
    gl::Uniform1i(mp.loc("uAreaCount"), lights.areaCount);
    gl::Uniform4fv(mp.loc("uAreaPos"), kMaxAreaLights, lights.areaPos);
    gl::Uniform4fv(mp.loc("uAreaColor"), kMaxAreaLights, lights.areaColor);
    gl::Uniform4fv(mp.loc("uAreaDir"), kMaxAreaLights, lights.areaDir);
    gl::UniformMatrix4fv(mp.loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(view.viewProj));
    gl::Uniform3f(mp.loc("uSunDir"), lights.sunDir.x, lights.sunDir.y, lights.sunDir.z);
    gl::Uniform3f(mp.loc("uSunColor"), lights.sunColor.r, lights.sunColor.g, lights.sunColor.b);
    gl::Uniform3f(mp.loc("uAmbient"), env.ambient.r, env.ambient.g, env.ambient.b);
    gl::Uniform3f(mp.loc("uCamPos"), view.camPos.x, view.camPos.y, view.camPos.z);
    gl::Uniform3f(mp.loc("uFogColor"), env.fogColor.r, env.fogColor.g, env.fogColor.b);
    gl::Uniform2f(mp.loc("uFog"), view.fogStart, env.fogEnd * settings.viewDistance);
    const Vec3 camFwd = math::Rotate(view.camRot, Vec3(0, 0, 1));
    gl::Uniform3f(mp.loc("uCamFwd"), camFwd.x, camFwd.y, camFwd.z);
    gl::Uniform2f(mp.loc("uTanHalf"), view.tanHalfFov * view.aspect, view.tanHalfFov);
    gl::Uniform2f(mp.loc("uInvViewport"), 1.0f / static_cast<float>(view.width),
                  1.0f / static_cast<float>(view.height));
    if (textured) gl::Uniform1i(mp.loc("uTex"), 0);
    gl::Uniform1i(mp.loc("uInstances"), 1);
    gl::Uniform1i(mp.loc("uLightCount"), lights.count);
    gl::Uniform4fv(mp.loc("uLightPos"), kMaxPointLights, lights.pos);
    gl::Uniform4fv(mp.loc("uLightColor"), kMaxPointLights, lights.color);
    gl::Uniform4fv(mp.loc("uLightDir"), kMaxPointLights, lights.dir);
}

// What is in view: each renderer's bounding sphere against the view volume.
void GlRenderer::Impl::gatherVisible(World& world, const FrameView& view, const FrameLights& lights) {
    items.clear();
    casters.clear();
    instances.clear();
    const ViewPlanes planes = frustumPlanes(view.viewProj);
    for (const MeshRenderer* r : world.FindObjectsOfType<MeshRenderer>())
        if (r->enabled()) addIfVisible(*r, view, planes, lights);
}

void GlRenderer::Impl::addIfVisible(const MeshRenderer& r, const FrameView& view, const ViewPlanes& planes,
                                    const FrameLights& lights) {
    const Mesh* m = r.builtin == BuiltinMesh::None ? r.mesh.get() : meshes::builtin(r.builtin);
    if (m == nullptr || m->triangles.empty()) return;
    const Material* mat = r.material.get();
    const Color c = tintOf(r, mat);
    if (c.a <= 0) return;
    // Uploaded (and so kept) even when out of view this frame.
    GpuMesh& gm = upload(*m);
    const glm::mat4 model = r.transform().localToWorld();
    const Vec3 centre = Vec3(model * glm::vec4(gm.centre, 1));
    const float scale =
        std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    const float radius = gm.radius * scale;
    const float dist = std::max(glm::length(centre - view.camPos), view.nearP);
    const bool backdrop = radius > 40 || dist < radius;
    const bool transparent = c.a < 0.999f;
    // Backdrops are what shadows fall on, not what throws them; see-through things throw none.
    const bool caster = shadow.ready() && r.castShadows && !backdrop && !transparent && radius > 0.05f &&
                        shadow.reaches(centre, radius);
    const bool seen = inView(planes, centre, radius);
    // Its size on screen: under a pixel it is not drawn; small round built-ins use fewer
    // segments (nobody counts the facets of a ball 48 pixels wide).
    const float pixels = radius * view.pixelsPerUnitAtOne / dist;
    // Wholly beyond the fog's end a thing is the fog's colour, which the sky behind it nearly is too.
    const bool fogged = dist - radius > view.fogEnd;
    const bool drawn = seen && !fogged && pixels >= settings.minPixels;
    if (!drawn && !caster) return;
    Instance in = instanceOf(model, c, mat);
    // Small things take their shadow per vertex; large ones (houses) would shade whole faces by
    // their corners, so they get none unless every mesh is lit per pixel.
    // Backdrops in the shadow map's box, or lit by a head light or lamp, are shaded per pixel.
    const bool areaLit = backdrop && lights.areaCount > 0 && reachedByArea(lights, centre, radius);
    const bool pixel = (settings.pixelShadowsEverywhere ||
                        (backdrop && ((shadow.ready() && shadow.reaches(centre, radius)) || areaLit)));
    // (Only inside the map's box: outside it the lookup would find nothing, at a vertex's price.)
    in.normal[3] =
        shadow.ready() && settings.shadowsOnObjects && !pixel && radius < 6 && shadow.reaches(centre, radius)
            ? 1.0f
            : 0.0f;
    instances.push_back(in);
    const std::size_t index = instances.size() - 1;
    // A shadow needs no detail: round built-ins throw theirs with six segments.
    if (caster) {
        casters.push_back({roundBuiltin(r.builtin) ? &upload(*meshes::builtin(r.builtin, 2)) : &gm, index});
        drawnOnce(*casters.back().gpu, true);
    }
    if (!drawn) return;
    GpuMesh* gpu =
        roundBuiltin(r.builtin) ? &roundDetail(r.builtin, model, view.pixelsPerUnitAtOne, dist, gm) : &gm;
    drawnOnce(*gpu, false);
    const Texture* tex =
        r.texture ? r.texture.get() : (mat && mat->mainTexture ? mat->mainTexture.get() : nullptr);
    // Backdrops lit per pixel take only the lights that light the ground (head lights, lamps).
    const bool lit = pixel && backdrop ? areaLit : reachedByLight(lights, centre, radius);
    items.push_back({gpu, tex, index, transparent, backdrop, tex != nullptr, lit, pixel, dist - radius,
                     backdrop ? static_cast<int>(std::lround(topOf(model, gm) * 100)) : 0,
                     backdrop && !transparent && radius > kCoarseRadius});
}

// The facets show on the round outline: its radius (0.5 across the axis, times the larger scale
// across) in pixels picks the detail, so that the outline stays within 0.8 of a pixel of the true
// curve (4 segments up to 2.8 pixels, 6 up to 6, 12 up to 16) whatever the shape's length: a long
// thin trunk needs no more segments than a ball as wide.
GpuMesh& GlRenderer::Impl::roundDetail(BuiltinMesh b, const glm::mat4& model, float pixelsPerUnitAtOne,
                                       float dist, GpuMesh& full) {
    const float across = 0.5f * std::max(glm::length(Vec3(model[0])), glm::length(Vec3(model[2])));
    const float roundPixels = across * pixelsPerUnitAtOne / dist * settings.roundDetail;
    if (roundPixels >= 16) return full;
    return upload(*meshes::builtin(b, roundPixels < 2.8f ? 3 : roundPixels < 6 ? 2 : 1));
}

// Opaque first, in batches of one mesh and texture, near to far inside a batch so the depth test
// saves shading, and the backdrop after the things standing on it for the same reason; then
// see-through ones one by one, far to near.
// Backdrops lie on one another (kerbs on roads on ground tiles on slabs kilometres across that
// reach the horizon), and each covers much of the view: the highest go first, so the depth test
// spares the pixels of the ones beneath them, each of which was shaded and then covered when the
// largest went first. Slabs kilometres across come last of all, pushed a little back in depth:
// they are rasterised with coarse depth, and the ground tiles a few centimetres above them would
// lose pixels to them now that they no longer go first.
void GlRenderer::Impl::sortItems() {
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.transparent != b.transparent) return !a.transparent;
        if (a.transparent) return a.depth > b.depth;
        if (a.backdrop != b.backdrop) return !a.backdrop;
        if (a.backdrop && a.coarse != b.coarse) return !a.coarse;
        if (a.backdrop && a.topCm != b.topCm) return a.topCm > b.topCm;
        if (a.textured != b.textured) return a.textured; // one program switch per group
        if (a.lit != b.lit) return a.lit;
        if (a.pixel != b.pixel) return a.pixel;
        if (a.gpu != b.gpu) return a.gpu < b.gpu;
        if (a.tex != b.tex) return a.tex < b.tex;
        return a.depth < b.depth;
    });
}

// The instances in drawing order into the buffer the vertex shader reads (texture unit 1).
void GlRenderer::Impl::uploadInstances() {
    ordered.clear();
    ordered.reserve(items.size() + casters.size());
    for (const Item& it : items)
        ordered.push_back(instances[it.instance]);
    // Casters of one mesh side by side, so their shadows go in as few draws as the view's meshes.
    std::sort(casters.begin(), casters.end(), [](const Caster& a, const Caster& b) { return a.gpu < b.gpu; });
    for (const Caster& c : casters)
        ordered.push_back(instances[c.instance]);
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    if (ordered.size() > instanceCapacity) {
        instanceCapacity = ordered.size() * 2;
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity * sizeof(Instance)), nullptr,
                       GL_STREAM_DRAW);
    }
    if (!ordered.empty())
        gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ordered.size() * sizeof(Instance)),
                          ordered.data());
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_BUFFER, instanceTex);
    gl::ActiveTexture(GL_TEXTURE0);
}

// The sky first, over the whole view without a depth test, in place of a colour clear: a software
// rasteriser fills it at the price of a clear, where drawn last behind the meshes it pays a depth
// test on every pixel as well (measured: faster with 2 threads and with all).
void GlRenderer::Impl::drawSky(const FrameView& view, const Environment& env, const FrameLights& lights) {
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::DepthMask(GL_FALSE);
    const bool cloudy = settings.clouds && env.cloudCover > 0.01f;
    const glm::mat3 camAxes = glm::mat3_cast(view.camRot);
    // Where on screen the sun's disc and its bright glow can show: the cells of the sky's grid
    // that touch that box work them out per pixel (the disc ends about 2.6 degrees from the sun's
    // centre; the box is drawn about 5 degrees out, widened where the view stretches it).
    const Vec3 toSun = glm::transpose(camAxes) * -lights.sunDir;
    const float tanX = view.tanHalfFov * view.aspect, tanY = view.tanHalfFov;
    glm::vec4 sunBox(2, 2, 2, 2); // off screen: no cell touches it
    if (toSun.z > 0.05f) {
        const float sx = toSun.x / toSun.z, sy = toSun.y / toSun.z;
        const float reach = 0.09f * (1 + sx * sx + sy * sy);
        sunBox = {(sx - reach) / tanX, (sy - reach) / tanY, (sx + reach) / tanX, (sy + reach) / tanY};
    }
    for (const int pass : {0, 1}) {
        if (pass == 1 && (sunBox.x > 1 || sunBox.z < -1 || sunBox.y > 1 || sunBox.w < -1)) break;
        Program& sp = skyProgram(cloudy, pass == 1);
        if (sp.id == 0) continue;
        gl::UseProgram(sp.id);
        if (cloudy) {
            gl::ActiveTexture(GL_TEXTURE0 + kCloudUnit);
            gl::BindTexture(GL_TEXTURE_2D, cloudTex);
            gl::ActiveTexture(GL_TEXTURE0);
            gl::Uniform1i(sp.loc("uClouds"), kCloudUnit);
            gl::Uniform2f(sp.loc("uCloudDrift"), cloudDrift, cloudDrift * 0.37f);
            gl::Uniform1f(sp.loc("uCloudCover"), std::clamp(env.cloudCover, 0.0f, 1.0f));
            gl::Uniform3f(sp.loc("uCloudColor"), env.cloudColor.r, env.cloudColor.g, env.cloudColor.b);
        }
        gl::UniformMatrix3fv(sp.loc("uCamRot"), 1, GL_FALSE, glm::value_ptr(camAxes));
        gl::Uniform2f(sp.loc("uTanHalf"), tanX, tanY);
        gl::Uniform3f(sp.loc("uTop"), env.skyTop.r, env.skyTop.g, env.skyTop.b);
        gl::Uniform3f(sp.loc("uHorizon"), env.skyHorizon.r, env.skyHorizon.g, env.skyHorizon.b);
        gl::Uniform3f(sp.loc("uGround"), env.fogColor.r * 0.8f, env.fogColor.g * 0.8f, env.fogColor.b * 0.8f);
        gl::Uniform3f(sp.loc("uSunDir"), lights.sunDir.x, lights.sunDir.y, lights.sunDir.z);
        gl::Uniform3f(sp.loc("uSunColor"), lights.sunColor.r, lights.sunColor.g, lights.sunColor.b);
        gl::Uniform4f(sp.loc("uSunBox"), sunBox.x, sunBox.y, sunBox.z, sunBox.w);
        gl::Uniform1i(sp.loc("uSunPass"), pass);
        gl::BindVertexArray(skyVao);
        gl::DrawArrays(GL_TRIANGLES, 0, kSkyColumns * kSkyRows * 6);
    }
    gl::BindVertexArray(0);
}

// The sun's shadow map: the casters' depth seen from the sun (cleared even when nothing casts, so no
// shadow of a past frame stays).
void GlRenderer::Impl::drawShadowMap(int width, int height) {
    if (!shadow.ready()) return;
    gl::ActiveTexture(GL_TEXTURE0 + kShadowUnit);
    gl::BindTexture(GL_TEXTURE_2D, 0);
    gl::ActiveTexture(GL_TEXTURE0);
    shadow.begin();
    Program& shadowCaster = shadowProgram();
    if (shadowCaster.id == 0) {
        shadow.end(0, width, height);
        return;
    }
    gl::UseProgram(shadowCaster.id);
    gl::UniformMatrix4fv(shadowCaster.loc("uShadowViewProj"), 1, GL_FALSE, glm::value_ptr(shadow.viewProj()));
    gl::Uniform1i(shadowCaster.loc("uInstances"), 1);
    const GLint firstLoc = shadowCaster.loc("uFirstInstance");
    const std::size_t base = items.size(); // casters follow the view's items in the instance buffer
    for (std::size_t i = 0; i < casters.size();) {
        GpuMesh* gpu = casters[i].gpu;
        std::size_t end = i + 1;
        while (end < casters.size() && casters[end].gpu == gpu)
            ++end;
        gl::BindVertexArray(gpu->vao);
        for (std::size_t c = i; c < end; c += static_cast<std::size_t>(gpu->copies)) {
            const auto n = static_cast<GLsizei>(std::min(end - c, static_cast<std::size_t>(gpu->copies)));
            gl::Uniform1i(firstLoc, static_cast<GLint>(base + c));
            gl::DrawElements(GL_TRIANGLES, gpu->count * n, GL_UNSIGNED_INT, nullptr);
            stats.drawCalls++;
            submitted(gpu->count / 3 * n);
        }
        i = end;
    }
    gl::BindVertexArray(0);
    stats.shadowCasters = static_cast<int>(casters.size());
    shadow.end(0, width, height);
}

// Opaque meshes over the sky, depth-tested and writing depth.
void GlRenderer::Impl::drawOpaque() {
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthMask(GL_TRUE);
    gl::Enable(GL_CULL_FACE);
    drawItems(false);
}

// See-through meshes over those, blended (depth writing stays on).
void GlRenderer::Impl::drawSeeThrough() {
    gl::Enable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawItems(true);
}

// The sorted items of one kind: opaque ones in batches of the same mesh, texture and program, as
// many instances per draw as the mesh holds copies; see-through ones one by one.
void GlRenderer::Impl::drawItems(bool transparent) {
    GLuint program = 0;
    bool pushedBack = false;
    for (std::size_t i = 0; i < items.size();) {
        const Item& first = items[i];
        std::size_t end = i + 1;
        if (first.transparent != transparent) {
            i = end;
            continue;
        }
        if (!transparent)
            while (end < items.size() && !items[end].transparent && items[end].gpu == first.gpu &&
                   items[end].tex == first.tex && items[end].lit == first.lit &&
                   items[end].pixel == first.pixel && items[end].backdrop == first.backdrop &&
                   items[end].coarse == first.coarse)
                ++end;
        Program& prog = meshProgram(first.tex ? 1 : 0, first.lit ? 1 : 0,
                                    (first.pixel ? 1 : 0) + (first.backdrop ? 2 : 0));
        if (prog.id == 0) {
            i = end;
            continue;
        }
        if (prog.id != program) gl::UseProgram(program = prog.id);
        if (first.coarse != pushedBack) {
            pushedBack = first.coarse;
            if (pushedBack) {
                gl::Enable(GL_POLYGON_OFFSET_FILL);
                gl::PolygonOffset(kCoarseOffsetSlope, kCoarseOffsetUnits);
            } else {
                gl::Disable(GL_POLYGON_OFFSET_FILL);
            }
        }
        gl::BindVertexArray(first.gpu->vao); // meshes without colours carry white ones
        if (first.tex) gl::BindTexture(GL_TEXTURE_2D, texture(*first.tex));
        const GLint firstLoc = prog.loc("uFirstInstance");
        for (std::size_t c = i; c < end; c += static_cast<std::size_t>(first.gpu->copies)) {
            const auto n =
                static_cast<GLsizei>(std::min(end - c, static_cast<std::size_t>(first.gpu->copies)));
            gl::Uniform1i(firstLoc, static_cast<GLint>(c));
            gl::DrawElements(GL_TRIANGLES, first.gpu->count * n, GL_UNSIGNED_INT, nullptr);
            stats.drawCalls++;
            submitted(first.gpu->count / 3 * n);
        }
        stats.meshesDrawn += static_cast<int>(end - i);
        stats.trianglesDrawn += static_cast<int>(end - i) * first.gpu->count / 3;
        i = end;
    }
    if (pushedBack) gl::Disable(GL_POLYGON_OFFSET_FILL);
    gl::BindVertexArray(0);
}

// Billboards: particles, then the glow of lights (brake lights shine with their intensity).
void GlRenderer::Impl::drawBillboards(World& world, const FrameView& view, const Environment& env) {
    const Vec3 camRight = math::Rotate(view.camRot, Vec3(1, 0, 0));
    const Vec3 camUp = math::Rotate(view.camRot, Vec3(0, 1, 0));
    gl::Enable(GL_BLEND);
    gl::DepthMask(GL_FALSE);
    gl::Disable(GL_CULL_FACE);
    spriteViewProj = view.viewProj;
    spriteCamPos = view.camPos;
    spriteFogColor = rgb(env.fogColor);
    spriteFog = {view.fogStart, env.fogEnd * settings.viewDistance};
    if (!shadow.ready()) drawBlobShadows(world, view);
    drawParticles(world, camRight, camUp);
    drawGlows(view, camRight, camUp);
}

// The ground under a body: a ray straight down from a little above where it stands, past the
// body's own colliders; false when there is none within `reach`.
bool groundUnder(const Transform& body, const Vec3& from, float reach, Vec3& ground) {
    const Transform* own = &body;
    while (own->parent())
        own = own->parent();
    Vec3 origin = from;
    for (int tries = 0; tries < 4 && reach > 0; ++tries) {
        RaycastHit hit;
        if (!Physics::Raycast(origin, Vec3(0, -1, 0), hit, reach, Physics::DefaultRaycastLayers, false))
            return false;
        if (hit.root != own) {
            ground = hit.point;
            return true;
        }
        constexpr float kPast = 0.01f;
        origin = hit.point - Vec3(0, kPast, 0);
        reach -= hit.distance + kPast;
    }
    return false;
}

// Without a shadow map, bodies get a soft dark patch on the ground under them, stretched along
// their heading. It stays on the ground when the body leaves it (a jump, a fall) and fades as the
// body rises, gone at kBlobHeight; where no ground is found below, it sits where the body's own
// ground would be.
void GlRenderer::Impl::drawBlobShadows(World& world, const FrameView& view) {
    constexpr float kBlobDistance = 80;
    constexpr float kBlobHeight = 4;  // metres above the ground where the patch is gone
    constexpr float kRayStart = 0.5f; // above the body's own ground, so the ray starts clear of it
    for (const BlobShadow* b : world.FindObjectsOfType<BlobShadow>()) {
        if (!b->enabled()) continue;
        const Transform& t = b->transform();
        Vec3 p = t.position();
        if (glm::length(p - view.camPos) > kBlobDistance) continue;
        Vec3 fwd = t.forward();
        fwd.y = 0;
        fwd = glm::dot(fwd, fwd) > 1e-6f ? glm::normalize(fwd) : Vec3(0, 0, 1);
        const Vec3 right(fwd.z, 0, -fwd.x);
        const Vec3 base = p - Vec3(0, b->groundOffset, 0); // where the body's ground is at rest
        float strength = std::clamp(b->strength, 0.0f, 1.0f);
        Vec3 ground = base;
        if (groundUnder(t, base + Vec3(0, kRayStart, 0), kRayStart + kBlobHeight, ground))
            strength *= std::clamp(1.0f - (base.y - ground.y) / kBlobHeight, 0.0f, 1.0f);
        if (strength <= 0.005f) continue;
        ground.y += 0.03f; // just above the ground, clear of its depth
        quadAxes(ground, right * b->radius, fwd * (b->length * 0.5f), Color{0, 0, 0, strength});
    }
    flushSprites(SpriteKind::Shadow);
}

void GlRenderer::Impl::drawParticles(World& world, const Vec3& camRight, const Vec3& camUp) {
    // Blended ones (dust, smoke, drops) first, then glowing ones (flames, sparks) added over them.
    for (const bool glowing : {false, true}) {
        for (const ParticleSystem* ps : world.FindObjectsOfType<ParticleSystem>()) {
            if (!ps->enabled() || ps->additive != glowing) continue;
            std::uint32_t n = 0;
            for (const ParticleSystem::Particle& p : ps->particles())
                addParticle(*ps, p, n++, camRight, camUp);
        }
        flushSprites(glowing ? SpriteKind::Glow : SpriteKind::Particle);
    }
}

// One particle's sprite: its colour and size over its life, a size of its own (so a cloud is not a
// grid of equal discs), a quick fade in, and stretched along its motion across the view if asked.
void GlRenderer::Impl::addParticle(const ParticleSystem& ps, const ParticleSystem::Particle& p,
                                   std::uint32_t n, const Vec3& camRight, const Vec3& camUp) {
    const float life = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1;
    Color c = ps.startColor;
    if (ps.colorOverLifetime) {
        const Color& e = ps.endColor;
        c = {c.r + (e.r - c.r) * life, c.g + (e.g - c.g) * life, c.b + (e.b - c.b) * life,
             c.a + (e.a - c.a) * life};
    } else {
        c.a *= 1.0f - life;
    }
    c.a *= std::min(1.0f, life * 12.0f + 0.15f);
    std::uint32_t h = (n + 1) * 2654435761u;
    h ^= h >> 15;
    const float own = 0.75f + 0.5f * static_cast<float>(h & 1023u) / 1023.0f;
    const float size = ps.startSize * (1.0f + (ps.endSize - 1.0f) * life) * own;
    Vec3 r = camRight * (size * 0.5f), u = camUp * (size * 0.5f);
    if (ps.stretch > 0) {
        const Vec3 fwd = glm::cross(camUp, camRight); // along the view axis (which way does not matter)
        Vec3 across = p.velocity - fwd * glm::dot(p.velocity, fwd);
        const float speed = glm::length(across);
        if (speed > 0.05f) {
            const Vec3 along = across / speed;
            u = along * (size * 0.5f * (1.0f + ps.stretch * speed));
            r = glm::normalize(glm::cross(fwd, along)) * (size * 0.35f);
        }
    }
    quadAxes(p.position, r, u, c);
    stats.particlesDrawn++;
}

void GlRenderer::Impl::drawGlows(const FrameView& view, const Vec3& camRight, const Vec3& camUp) {
    for (const Light* l : points) {
        float k = std::min(l->intensity, 8.0f);
        Color c = l->color;
        c.a = std::clamp(k / 3.0f, 0.0f, 1.0f);
        // Pulled a little towards the camera, so the lamp's own housing does not hide it.
        Vec3 p = l->transform().position();
        Vec3 toCam = view.camPos - p;
        if (glm::dot(toCam, toCam) > 1e-6f) p += glm::normalize(toCam) * 0.15f;
        quad(p, camRight, camUp, 0.25f + 0.12f * std::sqrt(k), c);
    }
    flushSprites(SpriteKind::Glow);
}

void GlRenderer::Impl::finishFrame() {
    gl::BindVertexArray(0);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
    gl::Disable(GL_DEPTH_TEST);
    // The rest of the 3D view is filled while the UI is set up.
    gl::Flush();
    sinceFlush = 0;
    collect();
}

} // namespace rl::render
