/*
 * Centres the camera's steering once at the start, if a camera is found, then moves its own object
 * sideways with the tilt.
 */
#include "riding/tilt_controller.hpp"

#include "platform/core/game_object.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/reflect/registry.hpp"
#include "riding/bike_camera.hpp"

namespace rl {

void TiltController::Start() {
    bikeCamera = FindObjectOfType<BikeCamera>();
    rb = GetComponent<Rigidbody>();
    if (BikeCamera* cam = bikeCamera.get()) cam->BikeSteer(0);
}

void TiltController::FixedUpdate() {
    // The tilt is used as the distance per physics step: 0.2 moves the object 0.2 units each step.
    transform().Translate(Vec3(Input::acceleration().x, 0, 0));
}

static const Registrar<TiltController> reg("TiltController", [](TypeBuilder<TiltController>& t) {
    t.kept("rb", &TiltController::rb);
    t.kept("bikeCamera", &TiltController::bikeCamera);
    t.kept("bikeStear", &TiltController::bikeStear);
});

} // namespace rl
