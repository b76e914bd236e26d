#pragma once
// Spins a pick-up about its own axes so it catches the eye.
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace rl {

class World;

// The turn every pick-up of one world makes in a frame, worked out once per frame time rather than
// once per pick-up. Each world has its own (world.service<CoinsTurn>()), so independent runs in one
// process never see each other's.
struct CoinsTurn {
    explicit CoinsTurn(World&) {}
    float frameTime = -1; // the frame time `turn` was worked out for; none yet
    Quat turn{1, 0, 0, 0};
    // The turn for a frame of `dt` seconds.
    const Quat& forFrame(float dt);
};

class CoinsRotation : public Component {
public:
    void Awake() override;
    void Update() override;

private:
    // The world's services outlive its objects, so this never dangles.
    CoinsTurn* turn_ = nullptr;
};

} // namespace rl
