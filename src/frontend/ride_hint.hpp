#pragma once
// The first ride of a chain's first level shows one short hint on the HUD: how to ride and how to
// pause, with the player's own keys, and where the full help is. Not a dialog: it waits until the
// level's panels are out of the way (the objective, the goals), stays a few seconds and goes by
// itself, or when a panel opens. A key of our own in the store remembers that it was shown.
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class InputBindings;
class MenuKeys;
class Text;

class RideHint : public Component {
public:
    static constexpr const char* kShownKey = "redline.help.firstRideHintShown";

    // Designer fields.
    Ref<GameObject> hint;                  // the HUD's plate, hidden until it shows
    Ref<Text> hintText;                    // its text
    Ref<MenuKeys> panels;                  // the level's panels: the hint waits while one is open
    std::string levelKey = "selectLeveNo"; // where the chain keeps the level to play
    int firstLevel = 0;
    float afterSeconds = 2; // of the level's game time before it may show (the level's first panels come)
    float seconds = 8;      // real seconds on screen

    // Kept state.
    float shownFor = -1; // real seconds shown; -1 before it showed

    void Start() override;
    void Update() override;

    // "Hold ↑ or W to ride, ← → to steer, P to pause. HOW TO RIDE is on the pause panel."
    [[nodiscard]] static std::string textFor(const InputBindings& keys);
};

} // namespace rl
