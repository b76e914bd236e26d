// Render components headless: built-in and generated meshes (winding, normals, shape), textures
// by resource name, the main camera, and particle emission.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/render/mesh_builder.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/textures.hpp"
#include "platform/scene/assets.hpp"

using namespace rl;

namespace {

// Front faces wind clockwise seen from outside: cross(b - a, c - a) points along the outward side.
int facesPointingAway(const Mesh& m, Vec3 from, Vec3 fixedOutward = Vec3(0)) {
    int bad = 0;
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        Vec3 a = m.vertices[static_cast<size_t>(m.triangles[t])],
             b = m.vertices[static_cast<size_t>(m.triangles[t + 1])],
             c = m.vertices[static_cast<size_t>(m.triangles[t + 2])];
        Vec3 n = glm::cross(b - a, c - a);
        if (glm::length(n) < 1e-9f) continue;
        Vec3 out = fixedOutward != Vec3(0) ? fixedOutward : (a + b + c) / 3.0f - from;
        if (glm::dot(n, out) <= 0) ++bad;
    }
    return bad;
}

} // namespace

TEST(RenderMeshes, BuiltinShapesWindClockwiseOutwardWithUnitNormals) {
    struct Case {
        const char* name;
        Vec3 extent;  // half size along each axis
        Vec3 outward; // fixed outward side for flat shapes
    };
    const Case cases[] = {
        {"box", {0.5f, 0.5f, 0.5f}, {}},       {"sphere", {0.5f, 0.5f, 0.5f}, {}},
        {"cylinder", {0.5f, 1, 0.5f}, {}},     {"capsule", {0.5f, 1, 0.5f}, {}},
        {"cone", {0.5f, 0.5f, 0.5f}, {}},      {"plane", {5, 0, 5}, {0, 1, 0}},
        {"quad", {0.5f, 0.5f, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        auto m = meshes::make(c.name);
        ASSERT_TRUE(m) << c.name;
        ASSERT_FALSE(m->triangles.empty()) << c.name;
        EXPECT_EQ(m->normals.size(), m->vertices.size()) << c.name;
        EXPECT_EQ(m->uvs.size(), m->vertices.size()) << c.name;
        Vec3 lo(1e9f), hi(-1e9f);
        for (const Vec3& v : m->vertices) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(hi[k], c.extent[k], 1e-3) << c.name << " axis " << k;
            EXPECT_NEAR(lo[k], -c.extent[k], 1e-3) << c.name << " axis " << k;
        }
        for (const Vec3& n : m->normals)
            EXPECT_NEAR(glm::length(n), 1.0f, 1e-3) << c.name;
        EXPECT_EQ(facesPointingAway(*m, Vec3(0), c.outward), 0) << c.name;
        // The coarser versions drawn for small shapes keep the winding and stay inside the shape.
        for (int detail = 1; detail <= 3; ++detail) {
            const Mesh* coarse = meshes::builtin(meshes::builtinFromName(c.name), detail);
            ASSERT_NE(coarse, nullptr) << c.name;
            EXPECT_LE(coarse->triangles.size(), m->triangles.size()) << c.name;
            EXPECT_EQ(facesPointingAway(*coarse, Vec3(0), c.outward), 0) << c.name << " detail " << detail;
        }
    }
    EXPECT_FALSE(meshes::make("teapot"));
}

TEST(RenderMeshes, HeightfieldFollowsTheSamples) {
    // A ramp rising along +x: 3 columns, 2 rows, 2 m apart.
    std::vector<float> h = {0, 1, 2, 0, 1, 2};
    auto m = meshes::heightfield(h, 3, 2, {2, 2});
    ASSERT_EQ(m->vertices.size(), 6u);
    EXPECT_EQ(m->triangles.size(), 2u * 2u * 3u);
    EXPECT_EQ(m->vertices[2], Vec3(4, 2, 0));
    EXPECT_EQ(m->vertices[3], Vec3(0, 0, 2));
    // Normals lean away from the rise; faces look up.
    Vec3 n = m->normals[1];
    EXPECT_LT(n.x, -0.3f);
    EXPECT_GT(n.y, 0.8f);
    EXPECT_EQ(facesPointingAway(*m, Vec3(0), Vec3(0, 1, 0)), 0);
}

TEST(RenderMeshes, BadGridsAndPathsGiveEmptyMeshes) {
    std::vector<float> h = {0, 1, 2};
    EXPECT_TRUE(meshes::heightfield(h, 2, 2, {1, 1})->triangles.empty()); // 3 samples for 2x2
    EXPECT_TRUE(meshes::heightfield(h, 3, 1, {1, 1})->triangles.empty()); // one row
    std::vector<Vec3> one = {{0, 0, 0}};
    EXPECT_TRUE(meshes::ribbon(one)->triangles.empty());
}

TEST(RenderMeshes, RibbonRunsAlongThePathFacingUp) {
    std::vector<Vec3> path = {{0, 0, 0}, {0, 0, 10}, {10, 0, 20}};
    meshes::RibbonDesc d;
    d.width = 6;
    d.uvPerMetre = 0.1f;
    auto m = meshes::ribbon(path, d);
    ASSERT_EQ(m->vertices.size(), 6u);
    // The first pair straddles the start, 3 m to each side, left first (u = 0).
    EXPECT_NEAR(m->vertices[0].x, -3, 1e-4);
    EXPECT_NEAR(m->vertices[1].x, 3, 1e-4);
    EXPECT_NEAR(m->vertices[0].y, d.lift, 1e-6);
    EXPECT_EQ(m->uvs[0].x, 0);
    EXPECT_EQ(m->uvs[1].x, 1);
    EXPECT_NEAR(m->uvs[2].y, 1.0f, 1e-4); // 10 m along
    EXPECT_EQ(facesPointingAway(*m, Vec3(0), Vec3(0, 1, 0)), 0);
    // Closed: one more pair joins the end to the start.
    d.closed = true;
    EXPECT_EQ(meshes::ribbon(path, d)->vertices.size(), 8u);
}

TEST(RenderMeshes, AdoptedMeshesLiveWithTheWorld) {
    World w;
    w.makeCurrent();
    Mesh& m = meshes::adopt(w, meshes::make(BuiltinMesh::Box));
    auto& r = w.CreateGameObject("ground").AddComponent<MeshRenderer>();
    r.builtin = BuiltinMesh::None;
    r.mesh = &m;
    EXPECT_EQ(r.mesh.get(), &m);
    EXPECT_EQ(r.mesh->triangles.size(), 36u);
}

TEST(RenderAssets, TexturesAndMeshesByResourceName) {
    std::string error;
    for (const char* name :
         {"white", "checker", "asphalt", "grass", "sand", "dirt", "sky", "wood", "metal"}) {
        Texture* t = assets::load<Texture>(name, error);
        ASSERT_NE(t, nullptr) << name << ": " << error;
        EXPECT_GT(t->width, 0);
        EXPECT_EQ(t->rgba.size(), static_cast<size_t>(t->width * t->height * 4)) << name;
    }
    EXPECT_EQ(assets::load<Texture>("no_such_texture", error), nullptr);
    EXPECT_NE(error.find("no_such_texture"), std::string::npos);
    EXPECT_EQ(assets::load<Texture>("../secret", error), nullptr);
    Mesh* box = assets::load<Mesh>("box", error);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->vertices.size(), 24u);
    Material* mat = assets::load<Material>("asphalt", error);
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(mat->mainTexture.get(), assets::load<Texture>("asphalt", error));
}

TEST(RenderAssets, PngTexturesLoadFromTheContentFolderBottomRowFirst) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "redline_png_test";
    fs::create_directories(dir / "textures");
    // 2x2: top row red, bottom row blue, as an image file stores it (top row first).
    const unsigned char px[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    ASSERT_TRUE(stbi_write_png((dir / "textures" / "flag.png").c_str(), 2, 2, 4, px, 8));
    std::ofstream((dir / "textures" / "broken.png").string()) << "not an image";
    setenv("REDLINE_CONTENT_DIR", dir.c_str(), 1);
    assets::clearCache();
    std::string error;
    Texture* t = assets::load<Texture>("flag", error);
    ASSERT_NE(t, nullptr) << error;
    ASSERT_EQ(t->width, 2);
    EXPECT_EQ(t->rgba[2], 255); // first row in memory is the bottom one: blue
    EXPECT_EQ(t->rgba[8], 255); // then the top row: red
    EXPECT_EQ(assets::load<Texture>("broken", error), nullptr);
    EXPECT_NE(error.find("broken.png"), std::string::npos);
    // Built-in names win over files and never touch the disk.
    EXPECT_NE(assets::load<Texture>("checker", error), nullptr);
    unsetenv("REDLINE_CONTENT_DIR");
    assets::clearCache();
    fs::remove_all(dir);
}

TEST(RenderCamera, MainIsTheEnabledCameraTaggedMainCamera) {
    World w;
    w.makeCurrent();
    EXPECT_EQ(Camera::main(), nullptr);
    auto& first = w.CreateGameObject("Overview").AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), &first);
    GameObject& m = w.CreateGameObject("Main Camera");
    m.tag = "MainCamera";
    auto& tagged = m.AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), &tagged);
    tagged.setEnabled(false);
    EXPECT_EQ(Camera::main(), &first);
    m.SetActive(false);
    first.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST(RenderParticles, EmissionRateSwitchAndLifetime) {
    World w;
    w.makeCurrent();
    GameObject& go = w.CreateDormant("Dust");
    auto& ps = go.AddComponent<ParticleSystem>();
    ps.emissionRate = 30;
    ps.startLifetime = 0.5f;
    w.bringToLife({&go});
    EXPECT_TRUE(ps.isPlaying());
    for (int i = 0; i < 15; ++i)
        w.runFrame(1.0 / 60.0); // 0.25 s at 30 per second
    EXPECT_NEAR(ps.particleCount(), 7, 1);
    for (int i = 0; i < 45; ++i)
        w.runFrame(1.0 / 60.0); // a steady state: rate x lifetime
    EXPECT_NEAR(ps.particleCount(), 15, 1);
    // Emission off: the live ones fade out within their lifetime.
    ps.emissionEnabled = false;
    EXPECT_FALSE(ps.isEmitting());
    for (int i = 0; i < 31; ++i)
        w.runFrame(1.0 / 60.0);
    EXPECT_EQ(ps.particleCount(), 0);
    // Emit bursts, capped at maxParticles.
    ps.maxParticles = 5;
    ps.Emit(10);
    EXPECT_EQ(ps.particleCount(), 5);
    ps.Clear();
    EXPECT_EQ(ps.particleCount(), 0);
    ps.emissionEnabled = true;
    ps.Stop();
    for (int i = 0; i < 10; ++i)
        w.runFrame(1.0 / 60.0);
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST(RenderParticles, ParticlesLeaveAlongTheObjectsForward) {
    World w;
    w.makeCurrent();
    GameObject& go = w.CreateGameObject("Spray");
    go.transform().setLocalRotation(math::Euler(-90, 0, 0)); // forward turned up
    auto& ps = go.AddComponent<ParticleSystem>();
    ps.gravity = Vec3(0);
    ps.spreadAngle = 0;
    ps.Emit(3);
    for (const auto& p : ps.particles()) {
        EXPECT_NEAR(p.velocity.y, ps.startSpeed, 1e-4);
        EXPECT_NEAR(p.velocity.x, 0, 1e-4);
    }
}
