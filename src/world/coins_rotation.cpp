#include "world/coins_rotation.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

void CoinsRotation::Update() {
    // Every pick-up turns by the same amount in a frame: the turn is worked out once per frame
    // time, not once per pick-up (the same product Transform::Rotate forms).
    static float lastDt = -1;
    static Quat turn{1, 0, 0, 0};
    const float dt = Time::deltaTime();
    if (dt != lastDt) {
        lastDt = dt;
        turn = math::Euler(Vec3(15, 30, 45) * dt);
    }
    transform().setLocalRotation(transform().localRotation() * turn);
}

static const Registrar<CoinsRotation> reg("CoinsRotation", [](TypeBuilder<CoinsRotation>&) {});

} // namespace rl
