/*
 * Acts on a GameObject's Rigidbody, or on its transform where no suitable body exists; a null
 * object is ignored. teleport writes both the transform and the body, moveTo picks one of the two,
 * and explode reaches its bodies through their colliders.
 */
#include "shared/body_ops.hpp"

#include "platform/core/game_object.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigidbody.hpp"

namespace rl::body {

void freezePosition(GameObject* go) {
    if (auto* rb = go ? go->GetComponent<Rigidbody>() : nullptr)
        rb->setConstraints(RigidbodyConstraints::FreezePosition);
}

void release(GameObject* go) {
    if (auto* rb = go ? go->GetComponent<Rigidbody>() : nullptr)
        rb->setConstraints(RigidbodyConstraints::None);
}

void teleport(GameObject* go, const Vec3& position, const Quat& rotation) {
    if (!go) return;
    go->transform().setPosition(position);
    go->transform().setRotation(rotation);
    // Giving the body the same pose keeps it in agreement with the transform just written.
    if (auto* rb = go->GetComponent<Rigidbody>()) {
        rb->setPosition(position);
        rb->setRotation(rotation);
    }
}

void moveTo(GameObject* go, const Vec3& position, const Quat& rotation) {
    if (!go) return;
    // An object without a body, or with a non-kinematic one, falls through to the transform writes
    // below.
    if (auto* rb = go->GetComponent<Rigidbody>(); rb && rb->isKinematic) {
        rb->MovePosition(position);
        rb->MoveRotation(rotation);
        return;
    }
    go->transform().setPosition(position);
    go->transform().setRotation(rotation);
}

void explode(const Vec3& centre, float radius, float power, float upForce) {
    // Colliders with no attached body are skipped.
    for (Collider* c : Physics::OverlapSphere(centre, radius))
        if (Rigidbody* rb = c ? c->attachedRigidbody() : nullptr)
            rb->AddExplosionForce(power, centre, radius, upForce, ForceMode::Impulse);
}

} // namespace rl::body
