#pragma once
// Companion of tilt steering on the tilt control object: straightens the steering once when tilt
// mode starts, and slides its own object with the tilt every physics step (no steering of its own).
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class BikeCamera;
class Rigidbody;

class TiltController : public Component {
public:
    void Start() override;
    void FixedUpdate() override;

    Ref<Rigidbody> rb;
    Ref<BikeCamera> bikeCamera;
    float bikeStear = 0; // not used
};

} // namespace rl
