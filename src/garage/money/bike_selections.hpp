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

    void Start() override;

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
