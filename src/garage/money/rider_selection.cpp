/*
 * Runs the coin rider shop: the arrows move count and the stored RiderSelect together, and the
 * play button follows whether the stored rider may be used. Button numbers enter through
 * riderSelectionControler for navigation and for closing panels, while purchases come in
 * separately through lockButtons. Coins and bought marks live in PlayerPrefs; the coin text is
 * redrawn from there each frame, and lockButtons rereads the balance before judging a price. A
 * successful purchase stores its mark first, then UpdateCode hides the lock marker.
 */
#include "garage/money/rider_selection.hpp"

#include "audio/money/sound_controller.hpp"
#include "frontend/money/orvo_application.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"
#include "shared/carousel.hpp"

namespace rl {

// RiderSelect is not written here, so the stored choice stands until an arrow is pressed.
void RiderSelection::Start() {
    carousel::setInteractable(previouseButton, false);
    soundControler = FindObjectOfType<SoundController>();
    totalPoints = PlayerPrefs::GetInt(keys::totalMoney);
    UpdateCode();
}

void RiderSelection::Update() {
    // Reads the store rather than totalPoints, so coins added elsewhere show up without a refresh
    // call.
    carousel::showCoins(totalPointsText, PlayerPrefs::GetInt(keys::totalMoney));
}

void RiderSelection::UpdateCode() {
    if (PlayerPrefs::GetInt(keys::RiderSelect) == 0)
        carousel::hideLockMarker(carousel::at(playerPurchaseButtons, 0));
    // Entry 0 has no bought mark to look at, so the loop starts at 1.
    for (int i = 1; i <= 3; ++i)
        if (PlayerPrefs::GetInt(keys::PlayerBought[i]) == 1)
            carousel::hideLockMarker(carousel::at(playerPurchaseButtons, i));
}

// Can disable the button as well as enable it. It looks at the stored rider, so the arrows write
// RiderSelect before calling it.
void RiderSelection::PlayButtonIntractableTrue() {
    carousel::setInteractable(
        playButton, carousel::entryPlayable(PlayerPrefs::GetInt(keys::RiderSelect), keys::PlayerBought));
}

void RiderSelection::riderSelectionControler(int choice) {
    // A number outside the enum is not turned away at once: it falls through to default. The lower
    // bound in the click test keeps negative numbers silent too.
    const auto shopChoice = static_cast<ShopChoice>(choice);
    // The panels' close buttons make no click; the navigation buttons do.
    if (shopChoice >= ShopChoice::NextScreen && shopChoice <= ShopChoice::PreviousRider &&
        soundControler != nullptr)
        soundControler->ButtonClickPlay();
    switch (shopChoice) {
    case ShopChoice::NextScreen:
        OrvoApplication::LoadLevel("ModeSelection");
        break;
    case ShopChoice::Back:
        OrvoApplication::LoadLevel("BikeSelection");
        break;
    case ShopChoice::NextRider:
        nextRider();
        break;
    case ShopChoice::PreviousRider:
        previousRider();
        break;
    // Hides the panel and restores the models in one go, because the Off methods of this shop hide
    // only the panel.
    case ShopChoice::ClosePurchaseDone:
        carousel::setActive(playerPurchaseSuccessfully, false);
        carousel::setActive(playerModels, true);
        break;
    case ShopChoice::CloseNotEnoughCash:
        carousel::setActive(playerNotEnoughCashPanel, false);
        carousel::setActive(playerModels, true);
        break;
    default:
        break;
    }
}

void RiderSelection::nextRider() {
    carousel::setInteractable(previouseButton, true);
    // Tested before the step: going from 2 to 3 reaches the last rider. The arrows' enabled state
    // is what holds count within 0 to 3, as neither step checks the range.
    if (count == 2) carousel::setInteractable(nextButton, false);
    const int shown = count;
    count += 1;
    PlayerPrefs::SetInt(keys::RiderSelect, count);
    PlayButtonIntractableTrue();
    carousel::hideEntry(riderModels, playerPurchaseButtons, shown);
    carousel::showEntry(riderModels, playerPurchaseButtons, count);
}

void RiderSelection::previousRider() {
    // The entry on show had to be hidden first, while count still named it. A step from 1 gives 0,
    // and the previous arrow is then disabled below.
    carousel::hideEntry(riderModels, playerPurchaseButtons, count);
    count -= 1;
    PlayerPrefs::SetInt(keys::RiderSelect, count);
    PlayButtonIntractableTrue();
    carousel::showEntry(riderModels, playerPurchaseButtons, count);
    carousel::setInteractable(nextButton, true);
    if (count == 0) carousel::setInteractable(previouseButton, false);
}

void RiderSelection::lockButtons(int unlockInd) {
    // unlockInd 0 to 3 stands for entries 1 to 4. With 25000 coins, unlockInd 2 takes 20000,
    // stores 5000 and marks rider 3; with 19999 only the panel opens and nothing is written.
    if (unlockInd >= 0 && unlockInd <= 3) {
        totalPoints = PlayerPrefs::GetInt(keys::totalMoney);
        if (totalPoints < kUnlockPrice[unlockInd]) {
            playerNotEnoughCashPanel_On();
        } else {
            totalPoints -= kUnlockPrice[unlockInd];
            PlayerPrefs::SetInt(keys::totalMoney, totalPoints);
            totalPoints = PlayerPrefs::GetInt(keys::totalMoney);
            carousel::showCoins(totalPointsText, totalPoints);
            carousel::setActive(playerPurchaseButtons, unlockInd + 1, false);
            playerPurchaseSuccessfully_On();
            // UpdateCode below reads this mark, so it has to be stored by then.
            PlayerPrefs::SetInt(keys::PlayerBought[unlockInd + 1], 1);
        }
    }
    UpdateCode();
}

void RiderSelection::playerPurchaseSuccessfully_On() {
    carousel::setActive(playerPurchaseSuccessfully, true);
    carousel::setActive(playerModels, false);
}
void RiderSelection::playerPurchaseSuccessfully_Off() {
    carousel::setActive(playerPurchaseSuccessfully, false);
}
void RiderSelection::playerNotEnoughCashPanel_On() {
    carousel::setActive(playerNotEnoughCashPanel, true);
    carousel::setActive(playerModels, false);
}
void RiderSelection::playerNotEnoughCashPanel_Off() {
    carousel::setActive(playerNotEnoughCashPanel, false);
}

// Names are plain strings, so a renamed member keeps its registered name until the string is
// changed as well.
static const Registrar<RiderSelection> reg("RiderSelection", [](TypeBuilder<RiderSelection>& t) {
    t.field("riderModels", &RiderSelection::riderModels);
    t.field("nextButton", &RiderSelection::nextButton);
    t.field("previouseButton", &RiderSelection::previouseButton);
    t.field("playButton", &RiderSelection::playButton);
    t.field("playerPurchaseButtons", &RiderSelection::playerPurchaseButtons);
    t.field("totalPointsText", &RiderSelection::totalPointsText);
    t.field("playerPurchaseSuccessfully", &RiderSelection::playerPurchaseSuccessfully);
    t.field("playerNotEnoughCashPanel", &RiderSelection::playerNotEnoughCashPanel);
    t.field("playerModels", &RiderSelection::playerModels);
    t.kept("totalPoints", &RiderSelection::totalPoints);
    t.kept("count", &RiderSelection::count);
    t.method("riderSelectionControler", &RiderSelection::riderSelectionControler);
    t.method("lockButtons", &RiderSelection::lockButtons);
    t.method("UpdateCode", &RiderSelection::UpdateCode);
    t.method("PlayButtonIntractableTrue", &RiderSelection::PlayButtonIntractableTrue);
    t.method("playerPurchaseSuccessfully_On", &RiderSelection::playerPurchaseSuccessfully_On);
    t.method("playerPurchaseSuccessfully_Off", &RiderSelection::playerPurchaseSuccessfully_Off);
    t.method("playerNotEnoughCashPanel_On", &RiderSelection::playerNotEnoughCashPanel_On);
    t.method("playerNotEnoughCashPanel_Off", &RiderSelection::playerNotEnoughCashPanel_Off);
});

} // namespace rl
