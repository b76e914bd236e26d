/*
 * Turns the object by degreesPerSecond times the frame's duration, so speed does not depend on
 * frame rate: 20 gives a full turn in 18 seconds.
 */
#include "garage/money/turntable.hpp"

#include "platform/core/time.hpp"
#include "platform/core/transform.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

void Turntable::Update() {
    transform().Rotate(Vec3{0, degreesPerSecond * Time::deltaTime(), 0});
}

static const Registrar<Turntable> reg("Turntable", [](TypeBuilder<Turntable>& t) {
    t.field("degreesPerSecond", &Turntable::degreesPerSecond);
});

} // namespace rl
