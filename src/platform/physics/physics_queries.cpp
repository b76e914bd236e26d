// Ray casts and sphere overlaps, and the static Physics facade over the current world.
#include <algorithm>
#include <cmath>

#include "platform/core/game_object.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/physics_internal.hpp"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace rl {

namespace {

PhysHandle* handleOf(const btCollisionObject* o) {
    return o ? static_cast<PhysHandle*>(o->getUserPointer()) : nullptr;
}

// The collider a hit on `o` belongs to; `child` is the compound child index, when known.
Collider::Impl* colliderOf(const btCollisionObject* o, int child) {
    const PhysHandle* h = handleOf(o);
    if (!h) return nullptr;
    if (h->collider) return h->collider;
    if (!h->body) return nullptr;
    const auto& ch = h->body->children;
    if (ch.size() == 1) return ch[0].first;
    if (child >= 0 && static_cast<std::size_t>(child) < ch.size())
        return ch[static_cast<std::size_t>(child)].first;
    return nullptr;
}

bool inMask(const Collider::Impl& c, int mask) {
    if (!c.active) return false;
    const int l = c.layer();
    return l >= 0 && l < 32 && (mask & (1 << l));
}

// Whether any part of the object could pass the mask and trigger filters.
bool objectMayPass(const btCollisionObject* o, int mask, bool hitTriggers, const Rigidbody::Impl* ignore) {
    const PhysHandle* h = handleOf(o);
    if (!h) return false;
    if (ignore && (h->body == ignore || (h->collider && h->collider->owner == ignore))) return false;
    if (h->collider && h->collider->trigger() && !hitTriggers) return false;
    return (o->getBroadphaseHandle()->m_collisionFilterGroup & mask) != 0;
}

struct RayCallback : btCollisionWorld::RayResultCallback {
    int mask;
    bool hitTriggers;
    const Rigidbody::Impl* ignore;
    Collider::Impl* hit = nullptr;
    btVector3 normal;

    RayCallback(int m, bool t, const Rigidbody::Impl* ig) : mask(m), hitTriggers(t), ignore(ig) {
        m_collisionFilterGroup = -1;
        m_collisionFilterMask = -1;
        // A ray that starts behind a mesh face passes through it.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces |
                  btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return objectMayPass(static_cast<btCollisionObject*>(proxy->m_clientObject), mask, hitTriggers,
                             ignore);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider::Impl* c = colliderOf(r.m_collisionObject, child);
        if (!c || !inMask(*c, mask) || (c->trigger() && !hitTriggers)) return m_closestHitFraction;
        // Starting inside a collider does not report it.
        if (r.m_hitFraction <= 0 || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hit = c;
        return r.m_hitFraction;
    }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe;
    int mask;
    std::vector<Collider::Impl*> found;
    OverlapCallback(const btCollisionObject* p, int m) : probe(p), mask(m) {
        m_collisionFilterGroup = -1;
        m_collisionFilterMask = -1;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return objectMayPass(static_cast<btCollisionObject*>(proxy->m_clientObject), mask, true, nullptr);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        if (cp.getDistance() > 0) return 0;
        const bool first = w0->getCollisionObject() == probe;
        const btCollisionObjectWrapper* other = first ? w1 : w0;
        auto* c = static_cast<Collider::Impl*>(other->getCollisionShape()->getUserPointer());
        if (!c) c = colliderOf(other->getCollisionObject(), first ? i1 : i0);
        if (c && c->active && inMask(*c, mask) && std::find(found.begin(), found.end(), c) == found.end())
            found.push_back(c);
        return 0;
    }
};

// ---------------------------------------------------------------- exact rays against primitives
//
// Bullet casts rays against convex shapes with GJK, whose error grows with the shape's size
// (centimetres on a few hundred metres of box, enough to drop a wheel through a 4 km floor).
// Boxes, spheres and capsules are tested here in closed form instead, in the shape's own frame
// and in double precision; meshes, terrains and hulls still go to Bullet.

using DVec = glm::dvec3;

DVec toD(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// The segment from + t (to - from), t in [0, 1], in a shape's local frame.
struct LocalSegment {
    DVec o, d;
};

LocalSegment toLocal(const btTransform& shapeWorld, const btVector3& from, const btVector3& to) {
    const btMatrix3x3& b = shapeWorld.getBasis();
    const DVec origin = toD(shapeWorld.getOrigin());
    const DVec f = toD(from) - origin, e = toD(to) - origin;
    // Transposed basis: world -> local.
    auto local = [&](const DVec& v) {
        return DVec(b[0][0] * v.x + b[1][0] * v.y + b[2][0] * v.z,
                    b[0][1] * v.x + b[1][1] * v.y + b[2][1] * v.z,
                    b[0][2] * v.x + b[1][2] * v.y + b[2][2] * v.z);
    };
    const DVec lf = local(f);
    return {lf, local(e) - lf};
}

// First entry of the segment into the shape: the fraction and the local outward normal. A segment
// that starts inside (or on the surface) reports nothing, as engine rays do.
bool segmentBox(const LocalSegment& s, const DVec& half, double& t, DVec& n) {
    double enter = -1e300, leave = 1e300;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (s.d[i] == 0) {
            if (std::fabs(s.o[i]) > half[i]) return false;
            continue;
        }
        double t0 = (-half[i] - s.o[i]) / s.d[i], t1 = (half[i] - s.o[i]) / s.d[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            axis = i;
        }
        leave = std::min(leave, t1);
    }
    if (axis < 0 || enter > leave || enter <= 0 || enter > 1) return false;
    t = enter;
    n = DVec(0);
    n[axis] = s.d[axis] > 0 ? -1 : 1;
    return true;
}

// Entry into a sphere of radius r about `c` (outside starts only).
bool segmentSphere(const LocalSegment& s, const DVec& c, double r, double& t, DVec& n) {
    const DVec o = s.o - c;
    const double a = glm::dot(s.d, s.d);
    const double cc = glm::dot(o, o) - r * r;
    if (a <= 0 || cc <= 0) return false;
    const double b = glm::dot(o, s.d);
    if (b >= 0) return false; // heading away
    const double disc = b * b - a * cc;
    if (disc < 0) return false;
    // The nearer root, in the cancellation-free form.
    const double q = -b + std::sqrt(disc);
    const double root = cc / q;
    if (root <= 0 || root > 1) return false;
    t = root;
    n = (o + s.d * root) / r;
    return true;
}

// A capsule along local `axis`: cylinder of radius r between -hh and +hh, and two caps.
bool segmentCapsule(const LocalSegment& s, int axis, double hh, double r, double& t, DVec& n) {
    // Inside: closest point of the core segment within r.
    {
        DVec core(0);
        core[axis] = std::clamp(s.o[axis], -hh, hh);
        if (glm::length(s.o - core) <= r) return false;
    }
    bool found = false;
    double best = 2;
    DVec bestN(0);
    // The cylinder's side.
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const double a = s.d[u] * s.d[u] + s.d[v] * s.d[v];
    if (a > 0) {
        const double b = s.o[u] * s.d[u] + s.o[v] * s.d[v];
        const double cc = s.o[u] * s.o[u] + s.o[v] * s.o[v] - r * r;
        const double disc = b * b - a * cc;
        if (cc > 0 && b < 0 && disc >= 0) {
            const double root = cc / (-b + std::sqrt(disc));
            const double along = s.o[axis] + s.d[axis] * root;
            if (root > 0 && root <= 1 && along >= -hh && along <= hh) {
                best = root;
                bestN = DVec(0);
                bestN[u] = (s.o[u] + s.d[u] * root) / r;
                bestN[v] = (s.o[v] + s.d[v] * root) / r;
                found = true;
            }
        }
    }
    // The caps.
    for (const double end : {-hh, hh}) {
        DVec c(0);
        c[axis] = end;
        double tc;
        DVec nc;
        if (segmentSphere(s, c, r, tc, nc) && tc < best) {
            best = tc;
            bestN = nc;
            found = true;
        }
    }
    if (!found) return false;
    t = best;
    n = bestN;
    return true;
}

// Tests one primitive; false when the shape is not one we handle here.
bool primitiveRay(const btCollisionShape* shape, const btTransform& shapeWorld, const btVector3& from,
                  const btVector3& to, bool& hit, double& t, btVector3& worldNormal) {
    const int type = shape->getShapeType();
    if (type != BOX_SHAPE_PROXYTYPE && type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE)
        return false;
    const LocalSegment s = toLocal(shapeWorld, from, to);
    DVec n(0);
    if (type == BOX_SHAPE_PROXYTYPE) {
        hit = segmentBox(s, toD(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin()), t, n);
    } else if (type == SPHERE_SHAPE_PROXYTYPE) {
        hit = segmentSphere(s, DVec(0), static_cast<const btSphereShape*>(shape)->getRadius(), t, n);
    } else {
        auto* cap = static_cast<const btCapsuleShape*>(shape);
        hit = segmentCapsule(s, cap->getUpAxis(), cap->getHalfHeight(), cap->getRadius(), t, n);
    }
    if (hit) worldNormal = shapeWorld.getBasis() * btVector3(float(n.x), float(n.y), float(n.z));
    return true;
}

// Forwards Bullet's hits on one compound child to the query's callback, naming the child.
struct ChildRayCallback : btCollisionWorld::RayResultCallback {
    btCollisionWorld::RayResultCallback& parent;
    const btCollisionObject* object;
    int child;
    ChildRayCallback(btCollisionWorld::RayResultCallback& p, const btCollisionObject* o, int c)
        : parent(p), object(o), child(c) {
        m_closestHitFraction = p.m_closestHitFraction;
        m_flags = p.m_flags;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btCollisionWorld::LocalShapeInfo info{-1, child};
        btCollisionWorld::LocalRayResult fwd(object, &info, r.m_hitNormalLocal, r.m_hitFraction);
        m_closestHitFraction = parent.addSingleResult(fwd, normalInWorldSpace);
        return m_closestHitFraction;
    }
};

// Bullet's report of a hit on a mesh triangle, as its own ray test makes it: the normal in world
// axes, the triangle named.
struct MeshRayCallback : btTriangleRaycastCallback {
    btCollisionWorld::RayResultCallback& result;
    const btCollisionObject* object;
    const btTransform& shapeWorld;
    MeshRayCallback(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& r,
                    const btCollisionObject* o, const btTransform& at)
        : btTriangleRaycastCallback(from, to, r.m_flags), result(r), object(o), shapeWorld(at) {}
    btScalar reportHit(const btVector3& normalLocal, btScalar fraction, int part, int triangle) override {
        btCollisionWorld::LocalShapeInfo info{part, triangle};
        btCollisionWorld::LocalRayResult r(object, &info, shapeWorld.getBasis() * normalLocal, fraction);
        return result.addSingleResult(r, true);
    }
};

// A short ray against a triangle mesh: the triangles whose boxes overlap the ray's box, each tested
// as Bullet's ray test tests them and in the same order (its walk prunes by the ray as well, which
// costs more per node than it saves on a wheel's half metre).
void shortRayOnMesh(const btBvhTriangleMeshShape& mesh, const btTransform& at, const btVector3& from,
                    const btVector3& to, const btCollisionObject* o, btCollisionWorld::RayResultCallback& cb,
                    WheelRayCache* cache);

// How far around a wheel's ray the cached triangles reach: a wheel at 50 m/s moves 1 m a step.
constexpr float kMeshCachePad = 1.0f;

// The triangles of the mesh's tree whose boxes overlap the quantized box, in the order of the tree's
// own walk (btQuantizedBvh::walkStacklessQuantizedTree), with their vertices as the mesh's node
// callback reads them. False when the tree is not one this walk knows.
bool gatherTriangles(const btBvhTriangleMeshShape& mesh, const unsigned short* qMin,
                     const unsigned short* qMax, std::vector<WheelRayCache::Triangle>& out) {
    auto* bvh = const_cast<btBvhTriangleMeshShape&>(mesh).getOptimizedBvh();
    const auto* tm = dynamic_cast<const btTriangleMesh*>(mesh.getMeshInterface());
    if (!bvh || !bvh->isQuantized() || !tm || tm->getNumSubParts() != 1) return false;
    const QuantizedNodeArray& nodes = bvh->getQuantizedNodeArray();
    const int end = 2 * tm->getNumTriangles() - 1; // the tree's nodes (the array holds one more)
    if (end <= 0 || end > nodes.size()) return false;
    const unsigned char* vertexBase = nullptr;
    const unsigned char* indexBase = nullptr;
    int numVerts = 0, stride = 0, indexStride = 0, numFaces = 0;
    PHY_ScalarType type, indexType;
    tm->getLockedReadOnlyVertexIndexBase(&vertexBase, numVerts, type, stride, &indexBase, indexStride,
                                         numFaces, indexType, 0);
    if (type != PHY_FLOAT || indexType != PHY_INTEGER) return false;
    const btVector3& scaling = tm->getScaling();
    int i = 0;
    while (i < end) {
        const btQuantizedBvhNode& node = nodes[i];
        const unsigned overlap = testQuantizedAabbAgainstQuantizedAabb(qMin, qMax, node.m_quantizedAabbMin,
                                                                       node.m_quantizedAabbMax);
        const bool leaf = node.isLeafNode();
        if (leaf && overlap) {
            WheelRayCache::Triangle t;
            t.part = node.getPartId();
            t.index = node.getTriangleIndex();
            const auto* tri = reinterpret_cast<const unsigned int*>(indexBase + t.index * indexStride);
            for (int j = 2; j >= 0; --j) {
                const auto* v = reinterpret_cast<const float*>(vertexBase + tri[j] * stride);
                t.v[j] = btVector3(v[0] * scaling.getX(), v[1] * scaling.getY(), v[2] * scaling.getZ());
            }
            for (int k = 0; k < 3; ++k) {
                t.boxMin[k] = node.m_quantizedAabbMin[k];
                t.boxMax[k] = node.m_quantizedAabbMax[k];
            }
            out.push_back(t);
        }
        i += (overlap || leaf) ? 1 : node.getEscapeIndex();
    }
    return true;
}

// A wheel's short ray against a mesh, from its cache of the triangles around it. Every triangle the
// tree's walk would give the ray's box lies in a larger box's gathering (a node overlapping the smaller
// box overlaps the larger, its parents contain it), in the same order, and is picked out by the same
// test of its own box; so the ray meets what the walk would give it. False when the cache cannot
// serve (the caller walks the tree).
bool shortRayFromCache(const btBvhTriangleMeshShape& mesh, const Collider::Impl& ci, const btVector3& lo,
                       const btVector3& hi, MeshRayCallback& tri, WheelRayCache& cache) {
    auto* bvh = const_cast<btBvhTriangleMeshShape&>(mesh).getOptimizedBvh();
    if (!bvh || !bvh->isQuantized()) return false;
    unsigned short qMin[3], qMax[3];
    bvh->quantizeWithClamp(qMin, lo, 0);
    bvh->quantizeWithClamp(qMax, hi, 1);
    auto within = [&](const WheelRayCache::Entry& e) {
        for (int k = 0; k < 3; ++k)
            if (qMin[k] < e.boxMin[k] || qMax[k] > e.boxMax[k]) return false;
        return true;
    };
    WheelRayCache::Entry* hit = nullptr;
    for (WheelRayCache::Entry& e : cache.entries)
        if (e.collider == &ci && e.shapeBuild == ci.shapeBuild && within(e)) hit = &e;
    if (!hit) {
        // Gather afresh around this ray, in place of the entry for this mesh or the older one.
        WheelRayCache::Entry* slot = nullptr;
        for (WheelRayCache::Entry& e : cache.entries)
            if (e.collider == &ci) slot = &e;
        if (!slot) {
            slot = &cache.entries[cache.nextVictim];
            cache.nextVictim = (cache.nextVictim + 1) % cache.entries.size();
        }
        // The other entry's triangles move to the front; this one's follow them.
        std::vector<WheelRayCache::Triangle>& tris = cache.triangles;
        WheelRayCache::Entry* other = nullptr;
        for (WheelRayCache::Entry& e : cache.entries)
            if (&e != slot && e.collider) other = &e;
        if (other && other->first != 0) {
            std::copy(tris.begin() + other->first, tris.begin() + other->first + other->count, tris.begin());
            other->first = 0;
        }
        tris.resize(other ? other->count : 0);
        const btVector3 pad(kMeshCachePad, kMeshCachePad, kMeshCachePad);
        unsigned short fMin[3], fMax[3];
        bvh->quantizeWithClamp(fMin, lo - pad, 0);
        bvh->quantizeWithClamp(fMax, hi + pad, 1);
        *slot = WheelRayCache::Entry{};
        const std::size_t first = tris.size();
        if (!gatherTriangles(mesh, fMin, fMax, tris)) {
            tris.resize(first);
            return false;
        }
        slot->collider = &ci;
        slot->shapeBuild = ci.shapeBuild;
        for (int k = 0; k < 3; ++k) {
            slot->boxMin[k] = fMin[k];
            slot->boxMax[k] = fMax[k];
        }
        slot->first = static_cast<std::uint32_t>(first);
        slot->count = static_cast<std::uint32_t>(tris.size() - first);
        hit = slot;
    }
    for (std::uint32_t i = hit->first; i < hit->first + hit->count; ++i) {
        const WheelRayCache::Triangle& t = cache.triangles[i];
        if (!testQuantizedAabbAgainstQuantizedAabb(qMin, qMax, t.boxMin, t.boxMax)) continue;
        btVector3 v[3] = {t.v[0], t.v[1], t.v[2]};
        tri.processTriangle(v, t.part, t.index);
    }
    return true;
}

void shortRayOnMesh(const btBvhTriangleMeshShape& mesh, const btTransform& at, const btVector3& from,
                    const btVector3& to, const btCollisionObject* o, btCollisionWorld::RayResultCallback& cb,
                    WheelRayCache* cache) {
    const btTransform toLocal = at.inverse();
    const btVector3 fromLocal = toLocal * from, toLocalEnd = toLocal * to;
    MeshRayCallback tri(fromLocal, toLocalEnd, cb, o, at);
    tri.m_hitFraction = cb.m_closestHitFraction;
    btVector3 lo = fromLocal, hi = fromLocal;
    lo.setMin(toLocalEnd);
    hi.setMax(toLocalEnd);
    const PhysHandle* h = handleOf(o);
    if (cache && h && h->collider && h->collider->shapeBuild != 0 &&
        shortRayFromCache(mesh, *h->collider, lo, hi, tri, *cache))
        return;
    mesh.processAllTriangles(&tri, lo, hi);
}

// The broadphase walk of btCollisionWorld::rayTest, with primitives tested exactly.
struct ExactRay : btBroadphaseRayCallback {
    btVector3 from, to;
    btTransform fromT, toT;
    btCollisionWorld::RayResultCallback& cb;
    bool shortRay = false;
    WheelRayCache* meshCache = nullptr;

    ExactRay(const btVector3& f, const btVector3& t, btCollisionWorld::RayResultCallback& c)
        : from(f), to(t), cb(c) {
        fromT.setIdentity();
        fromT.setOrigin(f);
        toT.setIdentity();
        toT.setOrigin(t);
    }

    // What Bullet's own ray walk reads (a short ray visits the trees by its box and needs none).
    void prepareWalk() {
        const btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] =
                dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0;
        }
        m_lambda_max = dir.dot(to - from);
    }

    void report(const btCollisionObject* o, int child, double t, const btVector3& n) {
        if (t >= cb.m_closestHitFraction) return;
        btCollisionWorld::LocalShapeInfo info{-1, child};
        btCollisionWorld::LocalRayResult r(o, child >= 0 ? &info : nullptr, n, static_cast<btScalar>(t));
        cb.addSingleResult(r, true);
    }

    void one(btCollisionObject* o, const btCollisionShape* shape, const btTransform& at, int child) {
        bool hit = false;
        double t = 0;
        btVector3 n;
        if (primitiveRay(shape, at, from, to, hit, t, n)) {
            if (hit) report(o, child, t, n);
            return;
        }
        if (child < 0) {
            if (shortRay && shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
                shortRayOnMesh(*static_cast<const btBvhTriangleMeshShape*>(shape), at, from, to, o, cb,
                               meshCache);
            else
                btCollisionWorld::rayTestSingle(fromT, toT, o, shape, at, cb);
            return;
        }
        ChildRayCallback childCb(cb, o, child);
        btCollisionWorld::rayTestSingle(fromT, toT, o, shape, at, childCb);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (cb.m_closestHitFraction == btScalar(0)) return false;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb.needsCollision(o->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = o->getCollisionShape();
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                one(o, compound->getChildShape(i), o->getWorldTransform() * compound->getChildTransform(i),
                    i);
        } else {
            one(o, shape, o->getWorldTransform(), -1);
        }
        return true;
    }
};

// The leaves of one broad-phase tree whose boxes overlap `box`, in the order Bullet's own ray walk
// takes them (depth first, second child first). A short ray (a wheel's) is cheaper to bound by its
// box than to slab-test against every node on the way; the leaves it could hit are all among them.
void visitOverlapping(const btDbvt& tree, const btDbvtVolume& box, ExactRay& walk,
                      std::vector<const btDbvtNode*>& stack) {
    if (!tree.m_root) return;
    stack.clear();
    stack.push_back(tree.m_root);
    while (!stack.empty()) {
        const btDbvtNode* node = stack.back();
        stack.pop_back();
        if (!Intersect(node->volume, box)) continue;
        if (node->isinternal()) {
            stack.push_back(node->childs[0]);
            stack.push_back(node->childs[1]);
        } else {
            walk.process(static_cast<const btBroadphaseProxy*>(node->data));
        }
    }
}

// Rays up to this long (the wheels') meet mesh triangles by their box (see shortRayOnMesh).
constexpr float kShortRay = 4.0f;
// Rays up to this long walk the broad phase by their box (see visitOverlapping): a follow camera's
// line of sight (5 to 6 m) costs about a third of what Bullet's ray walk over a level's scenery costs.
constexpr float kBoxWalkRay = 8.0f;

// A wheel's ray through the fixed set (static scenery) from its cache: the leaves a walk over a
// larger box gathered, in the walk's order, each taken when its own box overlaps the ray's (its
// parents, which contain it, then do too, so the walk would have reached it). Gathered afresh when
// the set changed or the ray left the box.
void visitSceneryCached(const btDbvt& tree, std::uint64_t revision, const btDbvtVolume& box, ExactRay& walk,
                        WheelRayCache& cache, std::vector<const btDbvtNode*>& stack) {
    if (cache.sceneryRevision != revision || !cache.sceneryBox.Contain(box)) {
        cache.scenery.clear();
        const btVector3 pad(kMeshCachePad, kMeshCachePad, kMeshCachePad);
        cache.sceneryBox = btDbvtVolume::FromMM(box.Mins() - pad, box.Maxs() + pad);
        cache.sceneryRevision = revision;
        if (tree.m_root) {
            stack.clear();
            stack.push_back(tree.m_root);
            while (!stack.empty()) {
                const btDbvtNode* node = stack.back();
                stack.pop_back();
                if (!Intersect(node->volume, cache.sceneryBox)) continue;
                if (node->isinternal()) {
                    stack.push_back(node->childs[0]);
                    stack.push_back(node->childs[1]);
                } else {
                    cache.scenery.push_back(node);
                }
            }
        }
    }
    for (const btDbvtNode* leaf : cache.scenery)
        if (Intersect(leaf->volume, box)) walk.process(static_cast<const btBroadphaseProxy*>(leaf->data));
}

} // namespace

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           int layerMask, bool hitTriggers, const Rigidbody* ignoreBody) {
    syncIfStale();
    return raycastNoSync(origin, direction, hit, maxDistance, layerMask,
                         ignoreBody ? ignoreBody->impl() : nullptr, hitTriggers);
}

bool PhysicsWorld::raycastNoSync(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                                 float maxDistance, int layerMask, const Rigidbody::Impl* ignoreBody,
                                 bool hitTriggers, WheelRayCache* rayCache) {
    const float len = glm::length(direction);
    if (!(len > 0) || !(maxDistance > 0)) return false;
    // Bullet's ray needs finite ends; 100 km is past anything a level holds.
    const float dist = std::min(maxDistance, 1e5f);
    const Vec3 dir = direction / len;
    const btVector3 from = toBt(origin), to = toBt(origin + dir * dist);
    RayCallback cb(layerMask, hitTriggers, ignoreBody);
    ExactRay walk(from, to, cb);
    auto* dbvt = static_cast<btDbvtBroadphase*>(state_->broadphase.get());
    if (dist <= kBoxWalkRay) {
        walk.shortRay = dist <= kShortRay;
        walk.meshCache = walk.shortRay ? rayCache : nullptr;
        btVector3 lo = from, hi = from;
        lo.setMin(to);
        hi.setMax(to);
        const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
        visitOverlapping(dbvt->m_sets[0], box, walk, state_->rayStack);
        if (walk.meshCache)
            visitSceneryCached(dbvt->m_sets[1], static_cast<Broadphase*>(dbvt)->fixedRevision, box, walk,
                               *rayCache, state_->rayStack);
        else
            visitOverlapping(dbvt->m_sets[1], box, walk, state_->rayStack);
    } else {
        walk.prepareWalk();
        dbvt->rayTest(from, to, walk);
    }
    if (!cb.hit) return false;
    Collider& c = *cb.hit->self;
    hit.distance = cb.m_closestHitFraction * dist;
    hit.point = origin + dir * hit.distance;
    hit.normal = phys::normalized(toRl(cb.normal));
    hit.collider = &c;
    hit.rigidbody = cb.hit->owner ? cb.hit->owner->self : nullptr;
    hit.transform = &c.transform();
    hit.root = c.transform().root();
    return true;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius, int layerMask) {
    std::vector<Collider*> out;
    if (!(radius >= 0)) return out;
    syncIfStale();
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    OverlapCallback cb(&probe, layerMask);
    state_->world->contactTest(&probe, cb);
    std::sort(cb.found.begin(), cb.found.end(), [](auto* a, auto* b) { return a->id < b->id; });
    for (Collider::Impl* c : cb.found)
        out.push_back(c->self);
    return out;
}

// Queries inside a frame see what the last sync saw; the first query after a step or a frame
// change syncs again, so objects placed since (a scene just loaded, a teleport) are found, and so
// does any query after a collider or body was added, switched or reshaped.
void PhysicsWorld::syncIfStale() {
    State& s = *state_;
    const TimeState& t = world_.time();
    if (s.lastSyncFrame == t.frameCount && s.lastSyncStep == steps_ && !s.pending) return;
    s.lastSyncFrame = t.frameCount;
    s.lastSyncStep = steps_;
    syncScene();
}

namespace {
PhysicsWorld* current() {
    World* w = World::current();
    if (!w) return nullptr;
    // The world's fixed-step system is its physics service once created (only PhysicsWorld
    // registers as one): no service lookup by type on every query.
    if (IFixedStepSystem* p = w->physics()) return static_cast<PhysicsWorld*>(p);
    return &w->service<PhysicsWorld>();
}
} // namespace

namespace Physics {

bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
             bool hitTriggers) {
    PhysicsWorld* pw = current();
    return pw && pw->raycast(origin, direction, hit, maxDistance, layerMask, hitTriggers);
}

bool Linecast(const Vec3& from, const Vec3& to, RaycastHit& hit, int layerMask) {
    const Vec3 d = to - from;
    return Raycast(from, d, hit, glm::length(d), layerMask, true);
}

std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int layerMask) {
    PhysicsWorld* pw = current();
    return pw ? pw->overlapSphere(center, radius, layerMask) : std::vector<Collider*>{};
}

void IgnoreLayerCollision(int a, int b, bool ignore) {
    if (PhysicsWorld* pw = current()) pw->ignoreLayerCollision(a, b, ignore);
}

bool GetIgnoreLayerCollision(int a, int b) {
    PhysicsWorld* pw = current();
    return pw && !pw->layersCollide(a, b);
}

Vec3 gravity() {
    PhysicsWorld* pw = current();
    return pw ? pw->gravity() : Vec3(0, -9.81f, 0);
}

void setGravity(const Vec3& g) {
    if (PhysicsWorld* pw = current()) pw->setGravity(g);
}

} // namespace Physics

} // namespace rl
