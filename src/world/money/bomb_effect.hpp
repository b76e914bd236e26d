#pragma once
// An explosive: throws every body near it around once when it appears, and again whenever the
// player's bike runs into it.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class BombEffect : public Component {
public:
    Ref<GameObject> bomb; // its position is the blast centre
    float power = 10;
    float radius = 5;
    float upForce = 1;

    void Start() override;
    void OnCollisionEnter(const Collision& c) override;
    void Blast();
};

} // namespace rl
