/*
 * Runs the coin bike shop: the arrows step count through four bikes, the stored BikeSelect follows
 * each step, and the play button is enabled by whether that stored bike may be ridden. Button
 * numbers enter through bikeSelectionsControler, which changes scene, steps the carousel, buys, or
 * closes a panel; lockButtons is a second way to buy, with its own price table. The balance lives
 * in PlayerPrefs and totalPoints is a working copy, reread before a purchase is judged. A purchase
 * must write its bought mark before UpdateCode runs, because UpdateCode hides lock markers from
 * those marks.
 */
#include "garage/money/bike_selections.hpp"

#include "audio/money/sound_controller.hpp"
#include "frontend/money/orvo_application.hpp"
#include "platform/core/log.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"
#include "shared/carousel.hpp"

namespace rl {

void BikeSelections::Start() {
    // count starts at 0 and no bike comes before the first one, so the previous arrow begins
    // disabled.
    carousel::setInteractable(previousButton, false);
    soundControler = FindObjectOfType<SoundController>();
    totalPoints = PlayerPrefs::GetInt(keys::totalMoney);
    showBalance();
    // Until nextBike or previousBike has set truckSelected, the stored choice goes back to bike 0,
    // in step with count.
    if (!truckSelected) PlayerPrefs::SetInt(keys::BikeSelect, 0);
    UpdateCode();
}

void BikeSelections::showBalance() {
    carousel::showCoins(totalPointsText, totalPoints);
}

// Hides markers and never brings one back, so running it again after a refused purchase does no
// harm.
void BikeSelections::UpdateCode() {
    if (PlayerPrefs::GetInt(keys::BikeBought[1]) == 0)
        carousel::hideLockMarker(carousel::at(bikesPurchaseButtons, 0));
    for (int i = 1; i <= 3; ++i)
        if (PlayerPrefs::GetInt(keys::BikeBought[i]) == 1)
            carousel::hideLockMarker(carousel::at(bikesPurchaseButtons, i));
}

// Works both ways despite its name: the button is disabled when the bike is not playable. It reads
// BikeSelect from the store, not count, so a step must write that key before calling this.
void BikeSelections::PlayButtonIntractableTrue() {
    const int selected = PlayerPrefs::GetInt(keys::BikeSelect);
    const bool playable = carousel::entryPlayable(selected, keys::BikeBought);
    carousel::setInteractable(playButton, playable);
    if (playable && selected > 0) log::info("Bike " + std::to_string(selected) + " ");
}

void BikeSelections::bikeSelectionsControler(int choice) {
    // An enum class has int beneath it, so casting a stray number is well defined and the range
    // test can then reject it. That test and the click test compare by order, so they rely on the
    // two panel closers keeping the highest values.
    const auto shopChoice = static_cast<ShopChoice>(choice);
    if (shopChoice < ShopChoice::NextScreen || shopChoice > ShopChoice::CloseNotEnoughCash) return;
    // The panels' close buttons make no click; every other button does.
    if (shopChoice <= ShopChoice::BuyBike3 && soundControler != nullptr) soundControler->ButtonClickPlay();
    switch (shopChoice) {
    case ShopChoice::NextScreen:
        OrvoApplication::LoadLevel("RiderSelection");
        break;
    case ShopChoice::Back:
        OrvoApplication::LoadLevel("MainMenu");
        break;
    case ShopChoice::NextBike:
        nextBike();
        break;
    case ShopChoice::PreviousBike:
        previousBike();
        break;
    case ShopChoice::BuyBike1:
        directPurchase(1);
        break;
    case ShopChoice::BuyBike2:
        directPurchase(2);
        break;
    case ShopChoice::BuyBike3:
        directPurchase(3);
        break;
    case ShopChoice::ClosePurchaseDone:
        purchaseSuccessfullyPanel_Off();
        break;
    case ShopChoice::CloseNotEnoughCash:
        notEnoughCashPanel_Off();
        break;
    default:
        break;
    }
}

void BikeSelections::nextBike() {
    carousel::setInteractable(previousButton, true);
    // Tested before the step: at count 2 the step lands on bike 3, the last, so the arrow is
    // disabled. These arrow states are what hold count within 0 to 3; neither step checks the
    // range itself.
    if (count == 2) carousel::setInteractable(nextButton, false);
    const int shown = count;
    count += 1;
    PlayerPrefs::SetInt(keys::BikeSelect, count);
    PlayButtonIntractableTrue();
    carousel::hideEntry(BikeModels, bikesPurchaseButtons, shown);
    carousel::showEntry(BikeModels, bikesPurchaseButtons, count);
    truckSelected = true;
}

void BikeSelections::previousBike() {
    // Hidden before count changes, so no saved index is needed as in nextBike.
    carousel::hideEntry(BikeModels, bikesPurchaseButtons, count);
    count -= 1;
    PlayerPrefs::SetInt(keys::BikeSelect, count);
    PlayButtonIntractableTrue();
    carousel::showEntry(BikeModels, bikesPurchaseButtons, count);
    carousel::setInteractable(nextButton, true);
    if (count == 0) carousel::setInteractable(previousButton, false);
    truckSelected = true;
}

void BikeSelections::directPurchase(int bike) {
    const int price = kDirectPrice[bike];
    // Reread because coins may have reached the store since the last read. A balance equal to the
    // price is enough: 20000 buys bike 2 and leaves 0.
    totalPoints = PlayerPrefs::GetInt(keys::totalMoney);
    if (totalPoints < price) {
        notEnoughCashPanel_On();
    } else {
        carousel::setActive(bikesPurchaseButtons, bike - 1, false);
        purchaseSuccessfullyPanel_On();
        totalPoints -= price;
        PlayerPrefs::SetInt(keys::totalMoney, totalPoints);
        totalPoints = PlayerPrefs::GetInt(keys::totalMoney);
        showBalance();
        // Must be stored before the UpdateCode call below, which reads it to hide this bike's lock
        // marker.
        PlayerPrefs::SetInt(keys::BikeBought[bike], 1);
        carousel::setActive(bikesPurchaseButtons, bike, false);
    }
    UpdateCode();
}

void BikeSelections::lockButtons(int unlockInd) {
    // unlockInd is one less than the entry it buys, as entry 0 is free. With 16000 coins,
    // unlockInd 1 takes 15000, stores 1000 and marks bike 2 as bought.
    if (unlockInd >= 0 && unlockInd <= 3) {
        totalPoints = PlayerPrefs::GetInt(keys::totalMoney);
        if (totalPoints < kUnlockPrice[unlockInd]) {
            notEnoughCashPanel_On();
        } else {
            totalPoints -= kUnlockPrice[unlockInd];
            PlayerPrefs::SetInt(keys::totalMoney, totalPoints);
            totalPoints = PlayerPrefs::GetInt(keys::totalMoney);
            showBalance();
            carousel::setActive(bikesPurchaseButtons, unlockInd + 1, false);
            purchaseSuccessfullyPanel_On();
            PlayerPrefs::SetInt(keys::BikeBought[unlockInd + 1], 1);
        }
    }
    UpdateCode();
}

// The model display is off while a result panel is up, and the matching Off method brings it back,
// so the two calls belong together.
void BikeSelections::purchaseSuccessfullyPanel_On() {
    carousel::setActive(purchaseSuccessfullyPanel, true);
    carousel::setActive(bikesModels, false);
}
void BikeSelections::purchaseSuccessfullyPanel_Off() {
    carousel::setActive(purchaseSuccessfullyPanel, false);
    carousel::setActive(bikesModels, true);
}
void BikeSelections::notEnoughCashPanel_On() {
    carousel::setActive(notEnoughCashPanel, true);
    carousel::setActive(bikesModels, false);
}
void BikeSelections::notEnoughCashPanel_Off() {
    carousel::setActive(notEnoughCashPanel, false);
    carousel::setActive(bikesModels, true);
}

// Needs no shop from its caller, since it looks one up in the current world. It adds no coins: it
// only rereads the stored total.
bool BikeSelections::RewardedCash() {
    World* w = World::current();
    BikeSelections* shop = w != nullptr ? w->FindObjectOfType<BikeSelections>() : nullptr;
    if (shop == nullptr) return false;
    shop->totalPoints = PlayerPrefs::GetInt(keys::totalMoney);
    shop->showBalance();
    return true;
}

// Registered in place of RewardedCash itself: it drops the bool and turns a false into a log line.
static void rewardedCashBinding() {
    if (!BikeSelections::RewardedCash()) log::info("RewardedCash: no bike shop open");
}

// The strings are the names others look up, and renaming a C++ member does not change them.
// Designer-set members go in as field, the state the shop changes while running as kept.
static const Registrar<BikeSelections> reg("BikeSelections", [](TypeBuilder<BikeSelections>& t) {
    t.field("BikeModels", &BikeSelections::BikeModels);
    t.field("nextButton", &BikeSelections::nextButton);
    t.field("previousButton", &BikeSelections::previousButton);
    t.field("playButton", &BikeSelections::playButton);
    t.field("totalPointsText", &BikeSelections::totalPointsText);
    t.field("bikesPurchaseButtons", &BikeSelections::bikesPurchaseButtons);
    t.field("purchaseSuccessfullyPanel", &BikeSelections::purchaseSuccessfullyPanel);
    t.field("notEnoughCashPanel", &BikeSelections::notEnoughCashPanel);
    t.field("bikesModels", &BikeSelections::bikesModels);
    t.kept("totalPoints", &BikeSelections::totalPoints);
    t.kept("truckSelected", &BikeSelections::truckSelected);
    t.kept("count", &BikeSelections::count);
    t.method("bikeSelectionsControler", &BikeSelections::bikeSelectionsControler);
    t.method("lockButtons", &BikeSelections::lockButtons);
    t.method("UpdateCode", &BikeSelections::UpdateCode);
    t.method("PlayButtonIntractableTrue", &BikeSelections::PlayButtonIntractableTrue);
    t.method("purchaseSuccessfullyPanel_On", &BikeSelections::purchaseSuccessfullyPanel_On);
    t.method("purchaseSuccessfullyPanel_Off", &BikeSelections::purchaseSuccessfullyPanel_Off);
    t.method("notEnoughCashPanel_On", &BikeSelections::notEnoughCashPanel_On);
    t.method("notEnoughCashPanel_Off", &BikeSelections::notEnoughCashPanel_Off);
    t.staticMethod("RewardedCash", &rewardedCashBinding);
});

} // namespace rl
