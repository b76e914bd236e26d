#pragma once
// "JeepSelection", the quick ride: one screen that sets up a whole ride from what the player has
// earned, without walking the shops and the level list again. It shows an owned bike and rider on
// a turntable and a level the player has opened (the newest one first), lets each be changed among
// those, and rides straight into the level through the in-game loading screen.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class Button;
class SoundController;
class Text;

class JeepSelection : public Component {
public:
    // Designer fields: one model and one name per bike and per rider (index = the shops' index), the
    // level line and the arrows, which are usable only where there is more than one choice.
    std::vector<Ref<GameObject>> bikeModels, bikeNames;
    std::vector<Ref<GameObject>> riderModels, riderNames;
    Ref<Text> levelText;
    Ref<Text> summaryText; // what the player owns and has opened, as one line
    Ref<Button> bikeArrowLeft, bikeArrowRight, riderArrowLeft, riderArrowRight, levelArrowLeft,
        levelArrowRight;

    // Kept: the choices on show, and the sound controller found at start.
    int bike = 0;
    int rider = 0;
    int level = 0; // 0-based, as "selectLeveNo" holds it
    Ref<SoundController> soundControler;

    static constexpr int kLevelCount = 20;

    void Start() override;

    // What each button asks for. The scene binds the number, so the values are fixed.
    enum class QuickChoice {
        Ride = 0,          // store the choices and go to the level
        Back = 1,          // back to mode selection
        NextBike = 2,      // the next owned bike (round)
        PreviousBike = 3,  // the previous owned bike
        NextRider = 4,     // the next owned rider
        PreviousRider = 5, // the previous owned rider
        NextLevel = 6,     // the next opened level
        PreviousLevel = 7, // the previous opened level
    };
    // The buttons' entry point; any other number does nothing, without a click.
    void jeepSelectionControler(int choice);

    // The newest level opened, 0-based: "unLockLevels" held within the levels there are.
    [[nodiscard]] static int newestLevel();

private:
    [[nodiscard]] std::vector<int> ownedBikes() const;
    [[nodiscard]] std::vector<int> ownedRiders() const;
    void show();
    void ride();
};

} // namespace rl
