#include "gameplay/body_ops.hpp"

#include "gameplay/peer_access.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"

// The bodies are reached through the type registry until the physics module's bodies are linked
// into every program; the effect on the body is the same.
namespace rl::body {

namespace {
Component* bodyOf(GameObject* go) { return peer::componentOn(go, "Rigidbody"); }
void setConstraints(GameObject* go, int bits) {
    if (Component* rb = bodyOf(go))
        if (!peer::call(rb, "setConstraints", bits)) peer::set(rb, "constraints", bits);
}
} // namespace

void freezePosition(GameObject* go) { setConstraints(go, 14); }
void release(GameObject* go) { setConstraints(go, 0); }

void teleport(GameObject* go, const Vec3& position, const Quat& rotation) {
    if (!go) return;
    go->transform().setPosition(position);
    go->transform().setRotation(rotation);
}

void moveTo(GameObject* go, const Vec3& position, const Quat& rotation) { teleport(go, position, rotation); }

void explode(const Vec3&, float, float, float) { log::debug("blast: no physics bodies to push"); }

} // namespace rl::body
