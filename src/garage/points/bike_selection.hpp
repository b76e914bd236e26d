#pragma once
// The points chain's bike shop: five bikes side by side, bike 0 free and bikes 1 to 4 bought with
// "Points" through a buy dialog. A selector button chooses the bike ("Bike"); play goes on to the
// ride, straight or through the mission-goal dialog.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"

namespace rl {

class SoundControllerScr;
class Text;

class BikeSelection : public Component {
public:
    // Designer fields, with the working fields between them in the order the screen keeps them.
    Ref<GameObject> _0, _1, _2, _3, _4;
    int pressed = 0;
    Ref<GameObject> GoalDialogBox;
    Ref<GameObject> GoalImage1, GoalImage2, GoalImage3;
    std::vector<Ref<GameObject>> bikesList;
    Ref<GameObject> bikes;
    std::vector<Ref<GameObject>> powers;
    Ref<GameObject> _2ndGoalImage3;
    Ref<GameObject> Loading;
    int Selected_Bike = 0;
    Ref<Text> User_Points_Text, BikePriceText;
    int User_Points = 0;
    int BikePrice = 0;
    Ref<GameObject> BuyDialogBox;
    bool AllCheck = false;
    Ref<GameObject> successfullyPurchasePanel, notEnoughCash;
    Ref<SoundControllerScr> soundController;
    std::vector<Ref<GameObject>> Purchased_buyBtnsArray, buyBtns;
    int clikedBikeNo = 0;
    // A line of the screen that says which bike is chosen, or, until one is, that PLAY waits for a
    // bike's card to be clicked (optional).
    Ref<Text> choiceText;

    // What bikes 1 to 4 cost; bike 0 is free.
    static constexpr int kPrices[5] = {0, 1000, 1200, 1500, 2000};
    // The balance a shop opened with no points gives the player.
    static constexpr int kStartPoints = 1000;

    void Start() override;
    void Update() override;

    // What each shop button asks for (the showcase's price tags go through `ClickedBikeNo`). The
    // scene binds the number, so the values are fixed; a selector's number is its bike's.
    enum class ShopChoice {
        ChooseBike0 = 0, // the selectors: ride this bike
        ChooseBike1 = 1,
        ChooseBike2 = 2,
        ChooseBike3 = 3,
        ChooseBike4 = 4,
        Play = 5,            // on to the ride, or to the goal dialog first
        Back = 6,            // back to mode selection
        OpenBuyDialog = 7,   // ask whether to buy the bike in the showcase
        CloseDialogs = 8,    // close the buy dialog and both result panels
        Buy = 9,             // buy the bike in the showcase
        StartFromGoals = 10, // the goal dialog's start: on to the ride
    };

    // The shop buttons' entry point, with the number a button binds; any other number does nothing.
    void OnPress(int Choice);
    void ClickedBikeNo(int index);
    void EnablePopUpPurchased();
    void successfullyPurchasePanel_On();
    void successfullyPurchasePanel_Off();
    void notEnoughCashPanel_On();
    void notEnoughCashPanel_Off();

private:
    Routine WaitForSecond3(float waitTime);
    Routine WaitForSecond4(float waitTime);
    void chooseBike(int bike);
    void tintSelectors(int chosen); // -1: none chosen
    void showChoice();
    void purchase();
    void click();
};

} // namespace rl
