#include "world/coins_rotation.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

void CoinsRotation::Update() { transform().Rotate(Vec3(15, 30, 45) * Time::deltaTime()); }

static const Registrar<CoinsRotation> reg("CoinsRotation", [](TypeBuilder<CoinsRotation>&) {});

} // namespace rl
