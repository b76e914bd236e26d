#pragma once
// What the level rules do to rigid bodies: freeze and release the bike, place it, move path
// riders, and throw bodies around in a blast. Kept in one place so the rules read as rules.
#include "platform/core/math.hpp"

namespace rl {
class GameObject;
}

namespace rl::body {

// Freezes the body's position on all three axes; rotation stays free.
void freezePosition(GameObject* go);
// Clears every constraint of the body.
void release(GameObject* go);
// Places the object, and its body when it has one, at a pose at once.
void teleport(GameObject* go, const Vec3& position, const Quat& rotation);
// Moves an object to a pose in the coming physics step: a kinematic body sweeps there, anything
// else is placed.
void moveTo(GameObject* go, const Vec3& position, const Quat& rotation);
// An instantaneous explosion impulse on every body with a collider within `radius` of `centre`,
// once per collider in range.
void explode(const Vec3& centre, float radius, float power, float upForce);

} // namespace rl::body
