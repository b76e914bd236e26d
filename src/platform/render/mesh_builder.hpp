#pragma once
// Meshes made in code: the built-in shapes, and meshes generated from data for world builders
// (terrain from a height grid, road ribbons along a path).
//
// Conventions: left-handed, front faces wind clockwise seen from outside (the renderer culls the
// other side). Built-in shapes are centred on the origin with unit size: box 1x1x1, sphere of
// diameter 1, cylinder and capsule 1 wide and 2 tall, cone 1 wide and 1 tall, plane 10x10 facing up,
// quad 1x1 facing -z (towards a camera that looks along +z).
#include <memory>
#include <span>

#include "platform/render/render_components.hpp"

namespace rl {
class World;
}

namespace rl::meshes {

// A shared, never-changing instance of a built-in shape (null for BuiltinMesh::None). Detail 1, 2
// and 3 have 12, 6 and 4 segments around round shapes instead of 24: the renderer draws them when
// the shape is small on screen.
[[nodiscard]] const Mesh* builtin(BuiltinMesh kind, int detail = 0);
// A fresh copy of a built-in shape, by kind or by its resource name ("box", "cylinder", ...).
[[nodiscard]] std::unique_ptr<Mesh> make(BuiltinMesh kind);
[[nodiscard]] std::unique_ptr<Mesh> make(BuiltinMesh kind, int detail);
[[nodiscard]] std::unique_ptr<Mesh> make(std::string_view name);
[[nodiscard]] BuiltinMesh builtinFromName(std::string_view name);

// Terrain from a row-major grid of heights (columns x rows samples, at least 2x2), `cell` metres
// apart, with the first sample at the local origin and the grid running along +x and +z. The
// texture repeats every `uvTile` metres. A grid its samples do not fill gives an empty mesh (logged).
[[nodiscard]] std::unique_ptr<Mesh> heightfield(std::span<const float> heights, int columns, int rows,
                                                Vec2 cell, float uvTile = 4);

struct RibbonDesc {
    float width = 8;           // across the path
    float uvPerMetre = 0.125f; // texture v along the path
    float lift = 0.02f;        // raised above the path to stay clear of the ground it lies on
    bool closed = false;       // joins the last point back to the first
};
// A flat strip along a path of points (at least two, else an empty mesh, logged), facing up,
// u across (0..1) and v along.
[[nodiscard]] std::unique_ptr<Mesh> ribbon(std::span<const Vec3> path, const RibbonDesc& desc = {});

// Smooth normals from the triangles (area weighted).
void recalculateNormals(Mesh& m);
// Makes every triangle wind clockwise around its vertices' normals, so front faces face outwards.
void orientTriangles(Mesh& m);

// Keeps a generated mesh alive as long as `world`, and returns it for a MeshRenderer's `mesh`.
Mesh& adopt(World& world, std::unique_ptr<Mesh> mesh);

} // namespace rl::meshes
