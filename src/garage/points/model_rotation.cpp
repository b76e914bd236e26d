#include "garage/points/model_rotation.hpp"

#include "platform/core/transform.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

// A fixed step per frame: the spin follows the frame rate.
void modelRotation::Update() {
    transform().Rotate(Vec3(0, 1.0f, 0));
}

static const Registrar<modelRotation> reg("modelRotation", [](TypeBuilder<modelRotation>&) {});

} // namespace rl
