/*
 * Builds triangle meshes in code: seven built-in shapes, the round ones at four levels of detail,
 * grids from height samples, and strips along a path. Each generator appends vertices and indices
 * to a Builder, whose done() winds the triangles to agree with the vertex normals, so the normals
 * decide which side faces out. Built-in shapes are reached by name through the asset loader
 * registered at start-up, or by kind and detail through builtin(), which keeps shared copies.
 * adopt() hands a generated mesh to a store held by the World and returns a reference to it.
 */
#include "platform/render/mesh_builder.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/scene/assets.hpp"

namespace rl::meshes {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSegmentsByDetail[] = {24, 12, 6, 4}; // full, far, small, a few pixels on screen
// Last index of kSegmentsByDetail and the upper clamp for detail. builtin() spells out one fill()
// per level, so a longer table means changing all three.
constexpr int kCoarsest = 3;
constexpr int kFullSegments = kSegmentsByDetail[0];

// Good for one mesh only, as done() moves the arrays out.
struct Builder {
    Mesh m;
    int segments = kFullSegments; // around round shapes
    // The returned index is what tri() and quad() expect; the three arrays grow together, so one
    // index fits them all.
    int vertex(Vec3 p, Vec3 n, Vec2 uv) {
        m.vertices.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back(uv);
        return static_cast<int>(m.vertices.size()) - 1;
    }
    void tri(int a, int b, int c) { m.triangles.insert(m.triangles.end(), {a, b, c}); }
    // Corners go round the edge in order; the quad is split along a-c.
    void quad(int a, int b, int c, int d) {
        tri(a, b, c);
        tri(a, c, d);
    }
    std::unique_ptr<Mesh> done() {
        // Must run while m still holds its arrays. Only the four arrays move on, so the revision
        // counted up in m stays behind.
        orientTriangles(m);
        auto out = std::make_unique<Mesh>();
        out->vertices = std::move(m.vertices);
        out->normals = std::move(m.normals);
        out->uvs = std::move(m.uvs);
        out->triangles = std::move(m.triangles);
        return out;
    }
};

// A unit cube centred on the origin. Each face has its own four vertices (24 in all), since a
// shared corner could hold only one normal and the edges would shade round.
std::unique_ptr<Mesh> makeBox() {
    Builder b;
    const std::array<Vec3, 6> normals = {Vec3(1, 0, 0),  Vec3(-1, 0, 0), Vec3(0, 1, 0),
                                         Vec3(0, -1, 0), Vec3(0, 0, 1),  Vec3(0, 0, -1)};
    for (const Vec3& n : normals) {
        // Two axes across the face.
        Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        // u, v and n are perpendicular unit vectors with cross(u, v) = n, so the corners below
        // already wind outward.
        Vec3 v = glm::cross(n, u);
        Vec3 c = n * 0.5f;
        int i0 = b.vertex(c - u * 0.5f - v * 0.5f, n, {0, 0});
        int i1 = b.vertex(c + u * 0.5f - v * 0.5f, n, {1, 0});
        int i2 = b.vertex(c + u * 0.5f + v * 0.5f, n, {1, 1});
        int i3 = b.vertex(c - u * 0.5f + v * 0.5f, n, {0, 1});
        b.quad(i0, i1, i2, i3);
    }
    return b.done();
}

// A surface of revolution around y: `profile` gives (radius, y, normal radial part, normal y) for
// t in 0..1 from bottom to top.
template <class F> void revolve(Builder& b, int rings, F profile) {
    // Indices start after what the builder already holds, so several calls can stack sections in
    // one mesh, as the capsule does.
    const int base = static_cast<int>(b.m.vertices.size());
    const int segs = b.segments;
    // Rings of no width (the poles of a ball, the tip of a cone) make half of the triangles next to
    // them zero-sized: those are left out, as they cost a rasteriser setup work and show nothing.
    std::vector<bool> point(static_cast<std::size_t>(rings) + 1);
    // Needs at least one ring, or t would be 0/0. The coarsest capsule, 4 segments / 3, just
    // reaches 1.
    for (int r = 0; r <= rings; ++r) {
        float t = static_cast<float>(r) / static_cast<float>(rings);
        Vec4 p = profile(t);
        point[static_cast<std::size_t>(r)] = std::abs(p.x) < 1e-3f;
        // The first and last vertex of a ring share a position but have u = 0 and u = 1; without
        // the extra one the texture would run backwards across the last segment.
        for (int s = 0; s <= segs; ++s) {
            float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segs);
            float ca = std::cos(a), sa = std::sin(a);
            // The tiny upward nudge keeps normalize from dividing by zero if a profile gives a
            // zero normal.
            Vec3 n = glm::normalize(Vec3(ca * p.z, p.w, sa * p.z) + Vec3(0, 1e-6f, 0));
            b.vertex({ca * p.x, p.y, sa * p.x}, n, {static_cast<float>(s) / static_cast<float>(segs), t});
        }
    }
    const int stride = segs + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segs; ++s) {
            int a = base + r * stride + s;
            // This triangle has its edge on ring r and the next one on ring r + 1, so each is
            // dropped when its own ring is a point. A full-detail ball has 16 * 24 * 2 - 48 = 720
            // triangles.
            if (!point[static_cast<std::size_t>(r)]) b.tri(a, a + 1, a + stride + 1);
            if (!point[static_cast<std::size_t>(r) + 1]) b.tri(a, a + stride + 1, a + stride);
        }
}

// A flat disc with its own rim vertices, so the edge against the side stays sharp. The fan below
// winds downward; for ny = 1, done() turns it over.
void cap(Builder& b, float y, float radius, float ny) {
    const int segs = b.segments;
    int centre = b.vertex({0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
    int first = static_cast<int>(b.m.vertices.size());
    for (int s = 0; s <= segs; ++s) {
        float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segs);
        b.vertex({std::cos(a) * radius, y, std::sin(a) * radius}, {0, ny, 0},
                 {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int s = 0; s < segs; ++s)
        b.tri(centre, first + s, first + s + 1);
}

std::unique_ptr<Mesh> makeSphere(int segments) {
    Builder b;
    b.segments = segments;
    // Two rings for every three segments: 24 gives 16, and 4 gives 2, which is an octahedron.
    revolve(b, segments * 2 / 3, [](float t) {
        float phi = kPi * (t - 0.5f);
        return Vec4(0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi));
    });
    return b.done();
}

std::unique_ptr<Mesh> makeCylinder(int segments) {
    Builder b;
    b.segments = segments;
    // Straight sides need just one step, from y = -1 to 1, with normals pointing straight out.
    revolve(b, 1, [](float t) { return Vec4(0.5f, -1 + 2 * t, 1, 0); });
    cap(b, -1, 0.5f, -1);
    cap(b, 1, 0.5f, 1);
    return b.done();
}

std::unique_ptr<Mesh> makeCapsule(int segments) {
    Builder b;
    b.segments = segments;
    // Bottom hemisphere, straight side, top hemisphere: 2 tall, 0.5 in radius.
    revolve(b, segments / 3, [](float t) {
        float phi = kPi * 0.5f * (t - 1);
        return Vec4(0.5f * std::cos(phi), -0.5f + 0.5f * std::sin(phi), std::cos(phi), std::sin(phi));
    });
    // Repeats the end rings of both hemispheres, with the same outward normals, so no crease
    // shows. The v coordinate restarts at 0 in each of the three sections.
    revolve(b, 1, [](float t) { return Vec4(0.5f, -0.5f + t, 1, 0); });
    revolve(b, segments / 3, [](float t) {
        float phi = kPi * 0.5f * t;
        return Vec4(0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi), std::cos(phi), std::sin(phi));
    });
    return b.done();
}

std::unique_ptr<Mesh> makeCone(int segments) {
    Builder b;
    b.segments = segments;
    const float slope = 1.0f / std::sqrt(1.0f + 0.25f); // normal of a side 0.5 wide, 1 tall
    // The tip radius of 1e-4 is under the 1e-3 limit in revolve(), so the tip counts as a point.
    // The side normal comes to about (0.894, 0.447).
    revolve(b, 1, [&](float t) { return Vec4(0.5f * (1 - t) + 1e-4f, -0.5f + t, slope, 0.5f * slope); });
    cap(b, -0.5f, 0.5f, -1);
    return b.done();
}

// A 10 by 10 square facing up, centred on the origin, in one-unit cells: 121 vertices and 200
// triangles.
std::unique_ptr<Mesh> makePlane() {
    Builder b;
    const int n = 10;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            b.vertex({-5.0f + static_cast<float>(x), 0, -5.0f + static_cast<float>(z)}, {0, 1, 0},
                     {static_cast<float>(x) / n, static_cast<float>(z) / n});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // Rows are n + 1 = 11 vertices apart, so a + n + 2 is the corner diagonally opposite
            // a.
            int a = z * (n + 1) + x;
            b.quad(a, a + 1, a + n + 2, a + n + 1);
        }
    return b.done();
}

std::unique_ptr<Mesh> makeQuad() {
    Builder b;
    // The quad faces -z; done() flips its triangles to match.
    Vec3 n(0, 0, -1);
    int a = b.vertex({-0.5f, -0.5f, 0}, n, {0, 0});
    int c = b.vertex({0.5f, -0.5f, 0}, n, {1, 0});
    int d = b.vertex({0.5f, 0.5f, 0}, n, {1, 1});
    int e = b.vertex({-0.5f, 0.5f, 0}, n, {0, 1});
    b.quad(a, c, d, e);
    return b.done();
}

// Holds meshes by pointer, so references from adopt() stay valid when the vector grows.
struct GeneratedMeshStore {
    explicit GeneratedMeshStore(World&) {}
    std::vector<std::unique_ptr<Mesh>> meshes;
};

// Runs during static initialisation. Names load at full detail; an unknown one gives null and sets
// the error.
const bool registered = assets::registerLoader(Mesh::kKind, [](const std::string& name, std::string& error) {
    std::unique_ptr<Mesh> m = make(name);
    if (!m) error = "no built-in mesh named \"" + name + "\"";
    return std::unique_ptr<Asset>(std::move(m));
});

} // namespace

// Matches are exact and case-sensitive; anything else becomes None, for which make() returns null.
BuiltinMesh builtinFromName(std::string_view name) {
    if (name == "box" || name == "cube") return BuiltinMesh::Box;
    if (name == "cylinder") return BuiltinMesh::Cylinder;
    if (name == "sphere") return BuiltinMesh::Sphere;
    if (name == "capsule") return BuiltinMesh::Capsule;
    if (name == "cone") return BuiltinMesh::Cone;
    if (name == "plane") return BuiltinMesh::Plane;
    if (name == "quad") return BuiltinMesh::Quad;
    return BuiltinMesh::None;
}

std::unique_ptr<Mesh> make(BuiltinMesh kind) {
    return make(kind, 0);
}

// Builds a fresh mesh that the caller owns. Detail is clamped, so -1 acts as 0 and 9 as 3; box,
// plane and quad ignore it.
std::unique_ptr<Mesh> make(BuiltinMesh kind, int detail) {
    const int seg = kSegmentsByDetail[std::clamp(detail, 0, kCoarsest)];
    switch (kind) {
    case BuiltinMesh::Box:
        return makeBox();
    case BuiltinMesh::Cylinder:
        return makeCylinder(seg);
    case BuiltinMesh::Sphere:
        return makeSphere(seg);
    case BuiltinMesh::Capsule:
        return makeCapsule(seg);
    case BuiltinMesh::Cone:
        return makeCone(seg);
    case BuiltinMesh::Plane:
        return makePlane();
    case BuiltinMesh::Quad:
        return makeQuad();
    case BuiltinMesh::None:
        break;
    }
    return nullptr;
}

std::unique_ptr<Mesh> make(std::string_view name) {
    return make(builtinFromName(name));
}

// Returns a shared mesh that the table goes on owning, or null for a kind without one.
const Mesh* builtin(BuiltinMesh kind, int detail) {
    using Table = std::array<std::unique_ptr<Mesh>, 8>;
    auto fill = [](int level) {
        Table a;
        // Slot 0 is left null; the shapes are expected to have the enum values 1 to 7.
        for (int i = 1; i < 8; ++i)
            a[static_cast<size_t>(i)] = make(static_cast<BuiltinMesh>(i), level);
        return a;
    };
    // The first call builds every shape at all four levels; later calls only look up.
    static const std::array<Table, kCoarsest + 1> tables = {fill(0), fill(1), fill(2), fill(3)};
    auto i = static_cast<size_t>(kind);
    return i < 8 ? tables[static_cast<size_t>(std::clamp(detail, 0, kCoarsest))][i].get() : nullptr;
}

// Samples are stored row by row, x fastest: with 3 columns, x = 1, z = 1 reads heights[4]. The
// grid starts at the origin and extends by cell.x along x and cell.y along z. uvTile is the length
// one texture repeat covers, so 6 units at a tile of 4 gives u = 1.5.
std::unique_ptr<Mesh> heightfield(std::span<const float> heights, int columns, int rows, Vec2 cell,
                                  float uvTile) {
    // Level data may be wrong: a grid that does not fit its samples gives an empty mesh and a log
    // line, never a read past the samples.
    if (columns < 2 || rows < 2 ||
        heights.size() < static_cast<size_t>(columns) * static_cast<size_t>(rows)) {
        log::error("mesh: a heightfield of " + std::to_string(columns) + "x" + std::to_string(rows) +
                   " needs " + "at least 2x2 and that many samples, got " + std::to_string(heights.size()));
        return std::make_unique<Mesh>();
    }
    if (uvTile <= 0) uvTile = 1;
    Builder b;
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < columns; ++x) {
            float h = heights[static_cast<size_t>(z * columns + x)];
            Vec3 p(static_cast<float>(x) * cell.x, h, static_cast<float>(z) * cell.y);
            b.vertex(p, {0, 1, 0}, {p.x / uvTile, p.z / uvTile});
        }
    for (int z = 0; z + 1 < rows; ++z)
        for (int x = 0; x + 1 < columns; ++x) {
            int a = z * columns + x;
            b.quad(a, a + columns, a + columns + 1, a + 1);
        }
    // Replaces the placeholder up normals, and has to come before done(), which winds triangles by
    // them.
    recalculateNormals(b.m);
    return b.done();
}

// Lays a strip of d.width centred on the path, with one left and one right vertex per point,
// raised by d.lift.
std::unique_ptr<Mesh> ribbon(std::span<const Vec3> path, const RibbonDesc& d) {
    if (path.size() < 2) {
        log::error("mesh: a ribbon needs at least two points, got " + std::to_string(path.size()));
        return std::make_unique<Mesh>();
    }
    Builder b;
    const size_t n = path.size();
    float along = 0;
    // A closed path visits point 0 again at the end, with its own texture coordinate. A square
    // with sides of 10 runs 0, 10, 20, 30, 40, where sharing the first pair would squeeze the
    // whole texture back into the last side.
    const size_t count = d.closed ? n + 1 : n;
    for (size_t i = 0; i < count; ++i) {
        const Vec3& p = path[i % n];
        // Direction from the neighbours, flattened, so the strip lies level across.
        Vec3 prev = (i == 0) ? (d.closed ? path[n - 1] : p) : path[(i - 1) % n];
        Vec3 next = (i + 1 >= count && !d.closed) ? p : path[(i + 1) % n];
        Vec3 dir = next - prev;
        dir.y = 0;
        // Neighbours that coincide or lie straight above each other leave no level direction, and
        // normalising zero would give NaN.
        if (glm::dot(dir, dir) < 1e-12f) dir = Vec3(0, 0, 1);
        dir = glm::normalize(dir);
        Vec3 side = glm::cross(Vec3(0, 1, 0), dir); // to the right of travel (left-handed)
        // Measured in 3D, slopes included, so the texture does not stretch on a climb.
        if (i > 0) along += glm::length(p - path[(i - 1) % n]);
        Vec3 up(0, d.lift, 0);
        b.vertex(p - side * (d.width * 0.5f) + up, {0, 1, 0}, {0, along * d.uvPerMetre});
        b.vertex(p + side * (d.width * 0.5f) + up, {0, 1, 0}, {1, along * d.uvPerMetre});
    }
    for (size_t i = 0; i + 1 < count; ++i) {
        // Left vertices are even and right ones odd: i = 3 joins 6 and 7 to 8 and 9.
        int a = static_cast<int>(2 * i);
        b.quad(a, a + 2, a + 3, a + 1);
    }
    return b.done();
}

// Overwrites the normals with smooth ones. It suits surfaces seen from above: on a closed shape
// the underside would get upward normals too.
void recalculateNormals(Mesh& m) {
    m.normals.assign(m.vertices.size(), Vec3(0));
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        auto ia = static_cast<size_t>(m.triangles[t]), ib = static_cast<size_t>(m.triangles[t + 1]),
             ic = static_cast<size_t>(m.triangles[t + 2]);
        Vec3 n = glm::cross(m.vertices[ib] - m.vertices[ia], m.vertices[ic] - m.vertices[ia]);
        // A heightfield is built facing up whatever the winding; keep normals on the upper side.
        if (n.y < 0) n = -n;
        // The cross product is left unnormalised, its length being twice the triangle's area, so
        // larger triangles weigh more in the average.
        m.normals[ia] += n;
        m.normals[ib] += n;
        m.normals[ic] += n;
    }
    // Vertices in no triangle, or only in zero-sized ones, get a plain up normal instead of NaN.
    for (Vec3& n : m.normals)
        n = glm::dot(n, n) > 1e-20f ? glm::normalize(n) : Vec3(0, 1, 0);
    m.revision++;
}

// Swaps two corners of each triangle that faces against the sum of its vertex normals. A mesh
// without one normal per vertex is left untouched, revision included.
void orientTriangles(Mesh& m) {
    if (m.normals.size() != m.vertices.size()) return;
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        auto ia = static_cast<size_t>(m.triangles[t]), ib = static_cast<size_t>(m.triangles[t + 1]),
             ic = static_cast<size_t>(m.triangles[t + 2]);
        Vec3 face = glm::cross(m.vertices[ib] - m.vertices[ia], m.vertices[ic] - m.vertices[ia]);
        Vec3 n = m.normals[ia] + m.normals[ib] + m.normals[ic];
        // Clockwise seen from outside is cross(b - a, c - a) along the outward normal.
        if (glm::dot(face, n) < 0) std::swap(m.triangles[t + 1], m.triangles[t + 2]);
    }
    m.revision++;
}

// Takes ownership. The store only ever adds, so the reference holds as long as the store does, and
// each call keeps one more mesh in memory.
Mesh& adopt(World& world, std::unique_ptr<Mesh> mesh) {
    assert(mesh && "adopt needs a mesh");
    auto& store = world.service<GeneratedMeshStore>();
    store.meshes.push_back(std::move(mesh));
    return *store.meshes.back();
}

} // namespace rl::meshes
