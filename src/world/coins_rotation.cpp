/*
 * Turns each pick-up a little every frame, using a per-world turn that is recomputed only when the
 * frame time changes.
 */
#include "world/coins_rotation.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

// The same product Transform::Rotate forms, for the pick-ups' fixed spin.
const Quat& CoinsTurn::forFrame(float dt) {
    // frameTime starts at -1, so the first real frame computes. A dt of 0.02 gives angles of 0.3,
    // 0.6 and 0.9.
    if (dt != frameTime) {
        frameTime = dt;
        turn = math::Euler(Vec3(15, 30, 45) * dt);
    }
    return turn;
}

void CoinsRotation::Awake() {
    turn_ = &world().service<CoinsTurn>();
}

void CoinsRotation::Update() {
    // Multiplying on the right applies the turn about the object's own axes.
    transform().setLocalRotation(transform().localRotation() * turn_->forFrame(Time::deltaTime()));
}

static const Registrar<CoinsRotation> reg("CoinsRotation", [](TypeBuilder<CoinsRotation>&) {});

} // namespace rl
