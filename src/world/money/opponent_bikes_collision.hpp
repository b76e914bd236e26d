#pragma once
// The volume an opponent reaches before the player when the race is lost: when the last
// opponent ("LastBike") enters it, the level fails.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class GamePlayController;

class OpponentBikesCollision : public Component {
public:
    Ref<GamePlayController> gamePlayController;
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
};

} // namespace rl
