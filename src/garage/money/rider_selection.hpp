#pragma once
// The money chain's rider shop: a carousel of four riders bought with coins; the choice is kept
// under "RiderSelect" across visits.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class Button;
class Text;
class SoundController;

class RiderSelection : public Component {
public:
    // Designer fields.
    std::vector<Ref<GameObject>> riderModels;
    Ref<Button> nextButton;
    Ref<Button> previouseButton;
    Ref<Button> playButton;
    std::vector<Ref<GameObject>> playerPurchaseButtons; // first child: the lock marker
    Ref<Text> totalPointsText;
    Ref<GameObject> playerPurchaseSuccessfully;
    Ref<GameObject> playerNotEnoughCashPanel;
    Ref<GameObject> playerModels;

    // What each shop button asks for. The scene binds the number, so the values are fixed; riders are
    // bought through `lockButtons`, so 4 to 6 mean nothing here.
    enum class ShopChoice {
        NextScreen = 0,         // on to mode selection
        Back = 1,               // back to the bike shop
        NextRider = 2,          // show the next rider
        PreviousRider = 3,      // show the previous rider
        ClosePurchaseDone = 7,  // close the "bought" panel
        CloseNotEnoughCash = 8, // close the "not enough coins" panel
    };

    void Start() override;
    void Update() override;

    // The shop buttons' entry point, with the number a button binds; any other number does nothing.
    void riderSelectionControler(int choice);
    void lockButtons(int unlockInd);
    void UpdateCode();
    void PlayButtonIntractableTrue();
    void playerPurchaseSuccessfully_On();
    void playerPurchaseSuccessfully_Off();
    void playerNotEnoughCashPanel_On();
    void playerNotEnoughCashPanel_Off();

    // The unlock table by `unlockInd`. The fourth entry has no model of its own; it checks and takes
    // one price like the others, so a balance can never buy it cheaper than it was offered.
    static constexpr int kUnlockPrice[4] = {10000, 15000, 20000, 300000};

    int totalPoints = 0;
    int count = 0;

private:
    void nextRider();
    void previousRider();
    Ref<SoundController> soundControler;
};

} // namespace rl
