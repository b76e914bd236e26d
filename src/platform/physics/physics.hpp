/*
 * Declares ray, line and sphere tests over colliders, filtered by a bit mask of layers, along with
 * collision switches for pairs of layers and the gravity setting; ray and line tests return a bool
 * and take a RaycastHit from the caller for the details.
 */
#pragma once
// Scene queries and the layer collision matrix.
#include <vector>

#include "platform/core/math.hpp"

namespace rl {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr; // the collider's transform
    Transform* root = nullptr;      // the top of the hit collider's hierarchy (transform().root())
};

namespace Physics {
inline constexpr int IgnoreRaycastLayer = 2;
// Every bit but bit 2 is set, so rays skip that layer unless the caller passes another mask.
// OverlapSphere() defaults to AllLayers and includes it.
inline constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);
inline constexpr int AllLayers = ~0;

bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = 1e30f,
             int layerMask = DefaultRaycastLayers, bool hitTriggers = true);
bool Linecast(const Vec3& from, const Vec3& to, RaycastHit& hit, int layerMask = DefaultRaycastLayers);
std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int layerMask = AllLayers);
void IgnoreLayerCollision(int a, int b, bool ignore = true);
bool GetIgnoreLayerCollision(int a, int b);
Vec3 gravity();
void setGravity(const Vec3& g);
} // namespace Physics

} // namespace rl
