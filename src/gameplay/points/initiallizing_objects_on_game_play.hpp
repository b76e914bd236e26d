#pragma once
// The points chain's bike roster: every bike sits in the level; this switches on the one the
// player chose ("Bike") and points the bike camera at it. The level manager on that bike places
// it. It also shows the chosen bike's nitro flames while the nitro button is held, and holds the
// opponents and the tilt-steering object for the level manager and the level dialogs.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class Camera;

class InitiallizingObjectsOnGamePlay : public Component {
public:
    // Designer fields.
    std::vector<Ref<GameObject>> Bikes;
    Ref<Camera> MainCam;
    Ref<GameObject> wayPointBikes;
    Ref<GameObject> tilt;

    // Kept state.
    bool IsNosPressed = false;

    void Start() override;
    void Update() override;

    // What the nitro button's press and release send. The scene binds the number, so the values are
    // fixed.
    enum class NitroChoice {
        Held = 1,     // the button went down: flames on
        Released = 2, // the button came up: flames off
    };
    // The nitro button's entry point, with the number it binds; any other number changes nothing.
    void Onpress(int choice);

    // The bike a stored number rides: one outside the roster rides the first bike.
    [[nodiscard]] static int validBike(int stored, int count);
    [[nodiscard]] GameObject* chosenBike() const;
};

} // namespace rl
