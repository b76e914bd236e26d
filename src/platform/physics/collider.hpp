#pragma once
// Collision shapes. A collider belongs to the nearest Rigidbody on its object or above it; without
// one it is static. Triggers report overlaps instead of colliding.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace rl {

class Rigidbody;
class Mesh;

class Collider : public Component {
public:
    struct Impl;

protected:
    Collider();
    std::unique_ptr<Impl> impl_;

public:
    ~Collider() override;
    bool isTrigger = false;
    // Local offset of the shape. The shapes' own values follow it in memory (the inner pointer is
    // declared first for that), so that a step compares a static collider's values in one go.
    Vec3 center{0, 0, 0};

    [[nodiscard]] Rigidbody* attachedRigidbody() const;
    [[nodiscard]] Vec3 ClosestPoint(const Vec3& worldPoint) const;
    void setTrigger(bool on);
    // Rebuilds the shape after designer values changed at run time.
    void refreshShape();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    [[nodiscard]] Impl* impl() const { return impl_.get(); }
};

class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2;
    int direction = 1; // 0 x, 1 y, 2 z
};

// A static triangle mesh (roads, ramps, buildings), in local coordinates.
class MeshCollider : public Collider {
public:
    std::vector<Vec3> vertices;
    std::vector<int> triangles; // three indices a triangle
    Ref<Mesh> sharedMesh;       // used when `vertices` is empty
    bool convex = false;        // collide as the convex hull (always so on a moving body)
};

// A height field: `heights` row-major, resolution x resolution samples over size.x by size.z,
// heights scaled by size.y, the object's position at the (0,0) corner.
class TerrainCollider : public Collider {
public:
    int resolution = 2;
    Vec3 size{100, 10, 100};
    std::vector<float> heights;
};

} // namespace rl
