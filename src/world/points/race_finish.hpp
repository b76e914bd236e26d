#pragma once
// The finish line of a points race, seen from the opponents' side: the first opponent across it
// while the player is still riding wins the race, and the level is lost (GamePlay::OnRaceLost).
// The player's own crossing is the level manager's finish rule.
#include "platform/core/component.hpp"

namespace rl {

class RaceFinish : public Component {
public:
    // Kept state.
    int crossings = 0; // opponents across the line so far

    void OnTriggerEnter(Collider& other) override;
};

} // namespace rl
