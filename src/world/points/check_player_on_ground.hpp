#pragma once
// The ground watcher of the points level: a collider at the rider's place that only reaches the
// ground when the bike has gone over. Touching the solid "Terrain" fails the level, every time.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class GamePlay;

class CheckPlayerOnGround : public Component {
public:
    Ref<GamePlay> gmply; // the level manager on the same bike
    void OnCollisionEnter(const Collision& c) override;
};

} // namespace rl
