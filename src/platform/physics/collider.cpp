// Colliders: their Bullet shapes and closest-point queries. Where a collider lives in the Bullet
// world (a static object, a child of its body's compound, a trigger's own object) is decided by
// PhysicsWorld at each step.
#include "platform/physics/collider.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "platform/core/game_object.hpp"
#include "platform/physics/physics_internal.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/render_components.hpp"

namespace rl {

Collider::Collider() : impl_(std::make_unique<Impl>()) {
    impl_->self = this;
}

Collider::~Collider() {
    if (impl_->pw) impl_->pw->remove(*this);
}

// The placement recorded in the Impl wins over the hierarchy; the search through the parents is a
// fallback for colliders with neither an owner nor a placement.
Rigidbody* Collider::attachedRigidbody() const {
    if (impl_->owner) return impl_->owner->self;
    if (impl_->active) return nullptr; // placed as static scenery
    // Not placed yet (before the first step, or inactive): the nearest body above.
    return GetComponentInParent<Rigidbody>();
}

namespace {
// Queries in the same frame must see the change.
void notePending(const Collider::Impl& ci) {
    if (ci.pw) ci.pw->noteChanged(*ci.self);
}
} // namespace

void Collider::setTrigger(bool on) {
    isTrigger = on;
    notePending(*impl_);
}
// The revision is part of the shape key, so the key changes even when an edit leaves its other
// values alone, as moving one mesh vertex does.
void Collider::refreshShape() {
    ++impl_->revision;
    notePending(*impl_);
}

// The type decides the static_casts in currentShapeKey(), buildShape() and ClosestPoint(). A new
// collider class needs its own branch, since whatever matches none is treated as a
// TerrainCollider. Type and transform are set before add() hands the collider over.
void Collider::Awake() {
    if (dynamic_cast<BoxCollider*>(this))
        impl_->type = ShapeType::Box;
    else if (dynamic_cast<SphereCollider*>(this))
        impl_->type = ShapeType::Sphere;
    else if (dynamic_cast<CapsuleCollider*>(this))
        impl_->type = ShapeType::Capsule;
    else if (dynamic_cast<MeshCollider*>(this))
        impl_->type = ShapeType::Mesh;
    else
        impl_->type = ShapeType::Terrain;
    impl_->tr = &transform();
    world().service<PhysicsWorld>().add(*this);
}
// The next step places or removes the collider.
void Collider::OnEnable() {
    impl_->live = true;
    notePending(*impl_);
}
void Collider::OnDisable() {
    impl_->live = false;
    notePending(*impl_);
}
void Collider::OnDestroy() {
    impl_->live = false;
    if (impl_->pw) impl_->pw->remove(*this);
}

namespace {

// Mirrored objects have negative scale, while half extents and radii need positive sizes.
Vec3 absScale(const Vec3& s) {
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// A capsule's radius and height in world units, and its axis.
void capsuleDims(const CapsuleCollider& c, const Vec3& scale, float& r, float& h, int& axis) {
    // The clamp keeps `axis` valid as an index. Radius 0.5 and height 2 along y with scale (2, 1,
    // 1) give r = 1 and h = max(2, 2) = 2, a sphere; the height cannot fall below the two caps.
    axis = std::clamp(c.direction, 0, 2);
    const Vec3 s = absScale(scale);
    const float along = s[axis];
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    r = c.radius * across;
    h = std::max(c.height * along, 2 * r);
}

// Both helpers test `vertices`, not their own list, so that indices and vertices come from the
// same source.
const std::vector<Vec3>& meshVertices(const MeshCollider& m) {
    if (m.vertices.empty() && m.sharedMesh) return m.sharedMesh->vertices;
    return m.vertices;
}
const std::vector<int>& meshTriangles(const MeshCollider& m) {
    if (m.vertices.empty() && m.sharedMesh) return m.sharedMesh->triangles;
    return m.triangles;
}

} // namespace

// Gathers the values a shape depends on without building it. buildShape() stores the key it used
// in ci.key, so a later key can be compared with it. A value that affects the shape but is missing
// here would not show up as a change.
ShapeKey currentShapeKey(const Collider::Impl& ci, bool onBody, const Vec3& scale) {
    ShapeKey k;
    k.type = ci.type;
    k.scale = scale;
    k.revision = ci.revision;
    switch (ci.type) {
    case ShapeType::Box:
        k.a = static_cast<const BoxCollider*>(ci.self)->size;
        break;
    case ShapeType::Sphere:
        k.a = Vec3(static_cast<const SphereCollider*>(ci.self)->radius, 0, 0);
        break;
    case ShapeType::Capsule: {
        auto* c = static_cast<const CapsuleCollider*>(ci.self);
        k.a = Vec3(c->radius, c->height, static_cast<float>(c->direction));
        break;
    }
    case ShapeType::Mesh: {
        auto* m = static_cast<const MeshCollider*>(ci.self);
        // Bullet's triangle mesh shape is meant for static objects, so a mesh on a body becomes a
        // hull whatever its own flag says.
        k.convex = onBody || m->convex;
        // Only the counts enter the key: a vertex moved in place leaves them equal, and
        // refreshShape() has to signal it.
        k.a = Vec3(static_cast<float>(meshVertices(*m).size()), static_cast<float>(meshTriangles(*m).size()),
                   0);
        if (m->vertices.empty() && m->sharedMesh) k.revision += m->sharedMesh->revision * 1000003u;
        break;
    }
    case ShapeType::Terrain: {
        auto* t = static_cast<const TerrainCollider*>(ci.self);
        k.a = t->size;
        // Heights also enter by count alone, so edited samples need refreshShape(). Resolution 33
        // with 1089 heights adds 261327 + 1089 = 262416 to the revision.
        k.revision += static_cast<std::uint64_t>(t->resolution) * 7919u + t->heights.size();
        break;
    }
    }
    return k;
}

// Builds the Bullet shape for the collider's current values (scale baked in).
void buildShape(Collider::Impl& ci, const ShapeKey& k) {
    // The shape goes first because it may point into the others: a triangle mesh shape refers to
    // ci.mesh, and a height field reads ci.heights, which is refilled below.
    ci.shape.reset();
    ci.mesh.reset();
    ci.shapeOffset = Vec3(0);
    const Vec3 s = absScale(k.scale);
    switch (ci.type) {
    case ShapeType::Box: {
        // Flat or zero-sized boxes stay valid: a millimetre at least, and a margin that fits.
        const Vec3 half = glm::max(absScale(k.a) * s * 0.5f, Vec3(1e-3f));
        auto box = std::make_unique<btBoxShape>(toBt(half));
        // A box 0.02 thick has a thinnest half extent of 0.01 and gets a margin of 0.005, which
        // stays inside the box.
        const float thinnest = std::min({half.x, half.y, half.z});
        if (thinnest < 0.08f) box->setMargin(thinnest * 0.5f);
        ci.shape = std::move(box);
        ci.volume = 8 * half.x * half.y * half.z;
        break;
    }
    case ShapeType::Sphere: {
        // A sphere cannot be stretched, so the largest scale counts: radius 0.5 at scale (1, 3, 1)
        // becomes 1.5. ClosestPoint() follows the same rule.
        const float r = std::max(std::fabs(k.a.x) * std::max({s.x, s.y, s.z}), 1e-3f);
        ci.shape = std::make_unique<btSphereShape>(r);
        ci.volume = 4.18879f * r * r * r;
        break;
    }
    case ShapeType::Capsule: {
        float r, h;
        int axis;
        capsuleDims(*static_cast<const CapsuleCollider*>(ci.self), k.scale, r, h, axis);
        // Bullet's capsule height is the distance between the cap centres, not the full length: r
        // = 0.5 and h = 2 give 1. capsuleDims() keeps h at 2 * r or more, so this is not negative.
        const float cyl = h - 2 * r;
        if (axis == 0)
            ci.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
        else if (axis == 2)
            ci.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
        else
            ci.shape = std::make_unique<btCapsuleShape>(r, cyl);
        ci.volume = 3.14159265f * r * r * cyl + 4.18879f * r * r * r;
        break;
    }
    case ShapeType::Mesh: {
        auto& m = *static_cast<const MeshCollider*>(ci.self);
        const auto& verts = meshVertices(m);
        const auto& tris = meshTriangles(m);
        Vec3 lo(1e30f), hi(-1e30f);
        for (const Vec3& v : verts) {
            lo = glm::min(lo, v * k.scale);
            hi = glm::max(hi, v * k.scale);
        }
        // The volume is that of the scaled bounding box, not of the mesh itself. Without vertices
        // lo and hi keep their inverted start values, hence the separate 0.
        ci.volume = verts.empty() ? 0 : (hi.x - lo.x) * (hi.y - lo.y) * (hi.z - lo.z);
        // The hull takes the vertices alone and ignores the triangles. Points are added without
        // updating the bounds, so recalcLocalAabb() must follow the loop.
        if (k.convex) {
            auto hull = std::make_unique<btConvexHullShape>();
            for (const Vec3& v : verts)
                hull->addPoint(toBt(v * k.scale), false);
            hull->recalcLocalAabb();
            ci.shape = std::move(hull);
            break;
        }
        ci.mesh = std::make_unique<btTriangleMesh>(true, false);
        const int n = static_cast<int>(verts.size());
        // One or two leftover indices at the end are ignored: seven indices make two triangles.
        for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
            const int a = tris[i], b = tris[i + 1], c = tris[i + 2];
            if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n)
                continue; // bad index: skip the triangle
            ci.mesh->addTriangle(toBt(verts[a] * k.scale), toBt(verts[b] * k.scale), toBt(verts[c] * k.scale),
                                 false);
        }
        // Bullet's triangle tree needs at least one triangle. The empty shape stands in so that
        // ci.shape is not null when the user pointer is set below.
        if (ci.mesh->getNumTriangles() == 0) {
            ci.mesh.reset();
            ci.shape = std::make_unique<btEmptyShape>();
            break;
        }
        ci.shape = std::make_unique<btBvhTriangleMeshShape>(ci.mesh.get(), true, true);
        static std::atomic<std::uint64_t> meshBuilds{0};
        ci.shapeBuild = ++meshBuilds;
        break;
    }
    case ShapeType::Terrain: {
        auto& t = *static_cast<const TerrainCollider*>(ci.self);
        // At least two samples a side, because the spacing below divides by res - 1. Samples
        // missing from `heights` count as 0 and surplus ones are ignored.
        const int res = std::max(2, t.resolution);
        const float sy = t.size.y * k.scale.y;
        ci.heights.assign(static_cast<std::size_t>(res) * res, 0.0f);
        float lo = 1e30f, hi = -1e30f;
        for (std::size_t i = 0; i < ci.heights.size(); ++i) {
            const float h = (i < t.heights.size() ? t.heights[i] : 0.0f) * sy;
            ci.heights[i] = h;
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
        if (hi - lo < 1e-4f) hi = lo + 1e-4f;
        // Bullet keeps the pointer instead of copying the samples, so ci.heights must not be
        // resized while this shape lives. The height scale is 1 because the samples already
        // include size.y and the object's scale.
        auto hf = std::make_unique<btHeightfieldTerrainShape>(res, res, ci.heights.data(), 1.0f, lo, hi, 1,
                                                              PHY_FLOAT, false);
        // There is one gap fewer than samples: 101 samples over 100 units are 1 unit apart.
        const float sx = t.size.x * k.scale.x / static_cast<float>(res - 1);
        const float sz = t.size.z * k.scale.z / static_cast<float>(res - 1);
        hf->setLocalScaling(btVector3(sx, 1, sz));
        hf->buildAccelerator();
        // Bullet centres the field on its bounds; our pivot is the (0,0) corner at height 0.
        ci.shapeOffset = Vec3(t.size.x * k.scale.x * 0.5f, (lo + hi) * 0.5f, t.size.z * k.scale.z * 0.5f);
        ci.shape = std::move(hf);
        ci.volume = 0;
        break;
    }
    }
    ci.shape->setUserPointer(&ci);
    ci.key = k;
    ci.haveKey = true;
}

// Works in a frame centred on the collider and turned with it but still in world units, so sizes
// are multiplied by the scale. A point inside comes back unchanged. For an unrotated box of size 2
// at the origin, (5, 0.5, 0) clamps to (1, 0.5, 0).
Vec3 Collider::ClosestPoint(const Vec3& p) const {
    const Transform& t = transform();
    const Quat rot = t.rotation();
    const Vec3 scale = t.lossyScale();
    const Vec3 c = t.TransformPoint(center);
    const Vec3 local = math::Rotate(math::Inverse(rot), p - c);
    Vec3 q = local;
    switch (impl_->type) {
    case ShapeType::Box: {
        const Vec3 half = absScale(static_cast<const BoxCollider*>(this)->size * scale) * 0.5f;
        q = glm::clamp(local, -half, half);
        break;
    }
    case ShapeType::Sphere: {
        const Vec3 s = absScale(scale);
        const float r = static_cast<const SphereCollider*>(this)->radius * std::max({s.x, s.y, s.z});
        const float d = glm::length(local);
        if (d > r) q = local * (r / d);
        break;
    }
    case ShapeType::Capsule: {
        float r, h;
        int axis;
        capsuleDims(*static_cast<const CapsuleCollider*>(this), scale, r, h, axis);
        Vec3 seg(0);
        // Finds the nearest point on the line between the cap centres, then goes out by the
        // radius. With r = 0.5 and h = 2, a point at 3 along the axis clamps to 0.5 and ends at 1,
        // the tip of the cap.
        seg[axis] = std::clamp(local[axis], -(h * 0.5f - r), h * 0.5f - r);
        const Vec3 off = local - seg;
        const float d = glm::length(off);
        if (d > r) q = seg + off * (r / d);
        break;
    }
    case ShapeType::Mesh:
    case ShapeType::Terrain: {
        // Bounds of the built shape, in the collider's frame.
        if (!impl_->shape) return p;
        btVector3 lo, hi;
        // A mesh or terrain answers with its bounding box, not its surface, and the box includes
        // Bullet's margin. shapeOffset moves a terrain's centred bounds back to the corner pivot;
        // for a mesh it is zero.
        impl_->shape->getAabb(btTransform::getIdentity(), lo, hi);
        q = glm::clamp(local, toRl(lo) + impl_->shapeOffset, toRl(hi) + impl_->shapeOffset);
        break;
    }
    }
    return c + math::Rotate(rot, q);
}

static const Registrar<Collider> regCollider("Collider", [](TypeBuilder<Collider>& t) {
    t.field("isTrigger", &Collider::isTrigger);
    t.field("center", &Collider::center);
});
static const Registrar<BoxCollider> regBox("BoxCollider", [](TypeBuilder<BoxCollider>& t) {
    t.base<Collider>();
    t.field("size", &BoxCollider::size);
});
static const Registrar<SphereCollider> regSphere("SphereCollider", [](TypeBuilder<SphereCollider>& t) {
    t.base<Collider>();
    t.field("radius", &SphereCollider::radius);
});
// `direction` is registered as a plain int; capsuleDims() clamps values outside 0 to 2 when it is
// used.
static const Registrar<CapsuleCollider> regCapsule("CapsuleCollider", [](TypeBuilder<CapsuleCollider>& t) {
    t.base<Collider>();
    t.field("radius", &CapsuleCollider::radius);
    t.field("height", &CapsuleCollider::height);
    t.field("direction", &CapsuleCollider::direction);
});
static const Registrar<MeshCollider> regMesh("MeshCollider", [](TypeBuilder<MeshCollider>& t) {
    t.base<Collider>();
    t.field("vertices", &MeshCollider::vertices);
    t.field("triangles", &MeshCollider::triangles);
    t.field("sharedMesh", &MeshCollider::sharedMesh);
    t.field("convex", &MeshCollider::convex);
});
// `resolution` and `heights` are separate fields that need not agree in size; buildShape() evens
// them out.
static const Registrar<TerrainCollider> regTerrain("TerrainCollider", [](TypeBuilder<TerrainCollider>& t) {
    t.base<Collider>();
    t.field("resolution", &TerrainCollider::resolution);
    t.field("size", &TerrainCollider::size);
    t.field("heights", &TerrainCollider::heights);
});

} // namespace rl
