#pragma once
// The money chain's bike roster: every bike of the game sits in the level; this switches on the
// one the player chose, gives it the controls and the camera, and puts it at the level's start.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class GamePlayController;

class BikeSwitch : public Component {
public:
    // Designer fields.
    std::vector<Ref<GameObject>> Bikes;
    Ref<GameObject> MyCamera;

    // Kept state.
    int currentBike = 0;
    int selectedLevel = 0;
    Ref<GamePlayController> gamePlayControler;

    void Awake() override;
    void CurrentBikeActive(int current);

    // A stored bike index that is not in the roster rides the first bike.
    [[nodiscard]] static int validBike(int stored, int count);
};

} // namespace rl
