#pragma once
// The money chain's bike shop: a carousel of four bikes, purchases with coins, and the play button
// enabled only for a bike that is free or bought.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class Button;
class Text;
class SoundController;

class BikeSelections : public Component {
public:
    // Designer fields.
    std::vector<Ref<GameObject>> BikeModels;
    Ref<Button> nextButton;
    Ref<Button> previousButton;
    Ref<Button> playButton;
    Ref<Text> totalPointsText;
    std::vector<Ref<GameObject>> bikesPurchaseButtons; // first child: the lock marker
    Ref<GameObject> purchaseSuccessfullyPanel;
    Ref<GameObject> notEnoughCashPanel;
    Ref<GameObject> bikesModels;

    // What each shop button asks for. The scene binds the number, so the values are fixed.
    enum class ShopChoice {
        NextScreen = 0,         // on to the rider shop
        Back = 1,               // back to the main menu
        NextBike = 2,           // show the next bike
        PreviousBike = 3,       // show the previous bike
        BuyBike1 = 4,           // buy bike 1 at its direct price
        BuyBike2 = 5,           // buy bike 2 at its direct price
        BuyBike3 = 6,           // buy bike 3 at its direct price
        ClosePurchaseDone = 7,  // close the "bought" panel
        CloseNotEnoughCash = 8, // close the "not enough coins" panel
    };

    void Start() override;

    // The shop buttons' entry point, with the number a button binds; any other number does nothing.
    void bikeSelectionsControler(int choice);
    void lockButtons(int unlockInd);
    void UpdateCode();
    void PlayButtonIntractableTrue();
    void purchaseSuccessfullyPanel_On();
    void purchaseSuccessfullyPanel_Off();
    void notEnoughCashPanel_On();
    void notEnoughCashPanel_Off();

    // After a reward was added to "totalMoney": shows the new balance in the open shop. False when
    // no shop is open (the caller logs it; the coins are in the store either way).
    static bool RewardedCash();

    // Prices of the two purchase paths, by bike (index 0 is free).
    static constexpr int kDirectPrice[4] = {0, 10000, 20000, 50000};
    // The unlock table by `unlockInd`. The fourth entry has no model of its own; it checks and takes
    // one price like the others, so a balance can never buy it cheaper than it was offered.
    static constexpr int kUnlockPrice[4] = {10000, 15000, 20000, 100000};

    int totalPoints = 0;
    bool truckSelected = false;
    int count = 0;

private:
    void nextBike();
    void previousBike();
    void directPurchase(int bike);
    void showBalance();
    Ref<SoundController> soundControler;
};

} // namespace rl
