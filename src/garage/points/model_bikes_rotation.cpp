#include "garage/points/model_bikes_rotation.hpp"

#include "platform/core/transform.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

// A fixed step per frame: the spin follows the frame rate, as the showroom always did.
void ModelBikesRotation::Update() {
    transform().Rotate(Vec3(0, -0.5f, 0));
}

static const Registrar<ModelBikesRotation> reg("ModelBikesRotation", [](TypeBuilder<ModelBikesRotation>&) {});

} // namespace rl
