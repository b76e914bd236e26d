#pragma once
// What a contact callback receives.
#include <vector>

#include "platform/core/math.hpp"

namespace rl {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
    Vec3 point{0};
    Vec3 normal{0};
    float separation = 0;
};

struct Collision {
    Collider* collider = nullptr;     // the other collider
    Rigidbody* rigidbody = nullptr;   // the other body, if any
    GameObject* gameObject = nullptr; // the other collider's object
    Transform* transform = nullptr;
    Vec3 relativeVelocity{0};
    Vec3 impulse{0};
    std::vector<ContactPoint> contacts;
};

} // namespace rl
