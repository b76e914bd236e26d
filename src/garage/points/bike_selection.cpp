/*
 * Runs the points bike shop, where looking at a bike and choosing one are separate. ClickedBikeNo
 * puts a bike in the showcase and remembers it for purchase, while OnPress takes the numbered
 * buttons, and its selectors call chooseBike, which stores the bike to ride. The pressed flag
 * links the two: choosing sets it, browsing the showcase clears it, and Play needs it. Update
 * refreshes the balance and the texts each frame, and purchase relies on that balance. Play leads
 * through a short loading wait to the goals dialog or straight to the level.
 */
#include "garage/points/bike_selection.hpp"

#include <string>

#include "audio/points/sound_controller_scr.hpp"
#include "platform/core/game_object.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"
#include "shared/screen_actions.hpp"

namespace rl {

namespace {
// Store keys by bike number; changing one would lose the purchases recorded under it. Only 1 to 4
// are used, as bike 0 is not sold.
constexpr const char* kBought[5] = {"", "BikePurchased_1", "BikePurchased_2", "BikePurchased_3",
                                    "BikePurchased_4"};

void show(const Ref<GameObject>& go, bool on) {
    screen::setActive(go, on);
}

// An index outside the list is ignored, so the loops over five bikes also work with shorter lists.
void showAt(const std::vector<Ref<GameObject>>& list, int i, bool on) {
    if (i >= 0 && i < static_cast<int>(list.size())) show(list[static_cast<std::size_t>(i)], on);
}

void tint(const Ref<GameObject>& selector, const Color& c) {
    if (GameObject* g = selector.get())
        if (Image* img = g->GetComponent<Image>()) img->color = c;
}
} // namespace

void BikeSelection::Start() {
    soundController = FindObjectOfType<SoundControllerScr>();
    if (SoundControllerScr* s = soundController.get()) {
        s->StopMusicPlay();
        s->MenuMusicPlay();
    }
    AllCheck = false;

    // First visit, and a balance spent down to exactly nothing: the shop hands out a fresh start.
    if (PlayerPrefs::GetInt(keys::Points) == 0) PlayerPrefs::SetInt(keys::Points, kStartPoints);
    // Each price is stored under the bare bike number, "0" to "4", and one already there is kept.
    // chooseBike shows the price from these entries while purchase charges from kPrices, so the
    // two must agree.
    for (int i = 0; i < 5; ++i) {
        const std::string key = std::to_string(i);
        if (PlayerPrefs::GetInt(key) == 0) PlayerPrefs::SetInt(key, kPrices[i]);
    }

    // Bikes bought on an earlier visit lose their buy buttons; a key never written does not read
    // as 1 and is skipped.
    for (int i = 1; i <= 4; ++i) {
        if (PlayerPrefs::GetInt(kBought[i]) != 1) continue;
        showAt(Purchased_buyBtnsArray, i, false);
        showAt(buyBtns, i, false);
    }

    // The level picks which goal picture is switched on; a number outside 1 to 10 picks none.
    switch (PlayerPrefs::GetInt(keys::LevelNo)) {
    case 1:
    case 2:
    case 3:
    case 7:
    case 10:
        show(GoalImage1, true);
        break;
    case 5:
    case 8:
        show(GoalImage2, true);
        break;
    case 4:
    case 6:
    case 9:
        show(GoalImage3, true);
        show(_2ndGoalImage3, true);
        break;
    default:
        break;
    }
    pressed = 0;
    // No selector has index -1, so all five turn grey.
    tintSelectors(-1);
}

void BikeSelection::Update() {
    // purchase compares prices with this copy, so it must be kept current.
    User_Points = PlayerPrefs::GetInt(keys::Points);
    if (Text* t = BikePriceText.get()) t->text = std::to_string(BikePrice);
    if (Text* t = User_Points_Text.get()) t->text = std::to_string(User_Points);
    showChoice();
}

// PLAY does nothing until a bike's card is clicked, even with a bike on show: the screen says so,
// and names the chosen bike once there is one.
void BikeSelection::showChoice() {
    Text* t = choiceText.get();
    if (!t) return;
    if (pressed != 1) {
        t->text = "Choose a bike: click its card, then PLAY";
        return;
    }
    // Lets the five separate fields be reached by bike number; the order must match the numbers
    // chooseBike receives.
    const Ref<GameObject>* selectors[5] = {&_0, &_1, &_2, &_3, &_4};
    // The fallback name counts from one, so bike 2 reads "Bike 3". A selector's own caption
    // replaces it unless the caption is missing or empty.
    std::string name = "Bike " + std::to_string(Selected_Bike + 1);
    if (Selected_Bike >= 0 && Selected_Bike < 5)
        if (GameObject* g = selectors[Selected_Bike]->get())
            if (Text* caption = g->GetComponentInChildren<Text>(); caption && !caption->text.empty())
                name = caption->text;
    t->text = name + " chosen: PLAY to ride";
}

void BikeSelection::tintSelectors(int chosen) {
    const Ref<GameObject>* selectors[5] = {&_0, &_1, &_2, &_3, &_4};
    for (int i = 0; i < 5; ++i)
        tint(*selectors[i], i == chosen ? Color{1, 1, 1, 1} : Color{0.5f, 0.5f, 0.5f, 1});
}

void BikeSelection::click() {
    if (SoundControllerScr* s = soundController.get()) s->ButtonClickPlay();
}

void BikeSelection::chooseBike(int bike) {
    for (int i = 0; i < 5; ++i) {
        showAt(bikesList, i, i == bike);
        showAt(powers, i, i == bike);
    }
    // Bike 0 is not for sale, so no buy button may stay up beside it. For other bikes the buy
    // buttons are left as they were.
    if (bike == 0)
        for (int i = 0; i < 5; ++i)
            showAt(buyBtns, i, false);
    // Opens the way for Play until ClickedBikeNo clears it.
    pressed = 1;
    PlayerPrefs::SetInt(keys::Bike, bike);
    tintSelectors(bike);
    Selected_Bike = bike;
    BikePrice = PlayerPrefs::GetInt(std::to_string(bike));
    AllCheck = true;
}

void BikeSelection::OnPress(int Choice) {
    switch (static_cast<ShopChoice>(Choice)) {
    case ShopChoice::ChooseBike0:
    case ShopChoice::ChooseBike1:
    case ShopChoice::ChooseBike2:
    case ShopChoice::ChooseBike3:
    case ShopChoice::ChooseBike4:
        // The button number is passed on as the bike index, so the five ChooseBike values must
        // equal 0 to 4.
        chooseBike(Choice);
        break;
    case ShopChoice::Play:
        // Play needs a bike chosen with a selector since the last look at the showcase.
        if (pressed != 1) return;
        if (AllCheck) {
            show(Loading, true);
            // Free mode shows the goals dialog after the wait, and StartFromGoals then loads the
            // level; otherwise the level loads directly.
            if (PlayerPrefs::GetInt(keys::FreeMode) != 0)
                StartCoroutine(WaitForSecond3(1.5f));
            else
                StartCoroutine(WaitForSecond4(1.5f));
            show(bikes, false);
        }
        click();
        break;
    case ShopChoice::Back:
        SceneManager::of(world()).LoadScene("ModeSelection");
        click();
        break;
    case ShopChoice::OpenBuyDialog:
        EnablePopUpPurchased();
        click();
        break;
    case ShopChoice::CloseDialogs:
        show(bikes, true);
        show(BuyDialogBox, false);
        show(successfullyPurchasePanel, false);
        show(notEnoughCash, false);
        break;
    case ShopChoice::Buy:
        // The showcase comes back before purchase runs, because purchase opens a result panel that
        // hides it again. In the opposite order the showcase would stand beside the panel.
        show(BuyDialogBox, false);
        show(bikes, true);
        purchase();
        break;
    case ShopChoice::StartFromGoals:
        StartCoroutine(WaitForSecond4(0.1f));
        break;
    default:
        break;
    }
}

// Buys the bike on show in the showcase. It neither chooses that bike nor asks whether it was
// bought before.
void BikeSelection::purchase() {
    // The bike comes from ClickedBikeNo, not from Selected_Bike. A number outside 1 to 4 ends in
    // the same panel as too few points, and this test comes first so that kPrices and kBought are
    // not read out of range.
    const int i = clikedBikeNo;
    if (i < 1 || i > 4 || User_Points < kPrices[i]) {
        notEnoughCashPanel_On();
        return;
    }
    // User_Points itself is not changed here; the next Update reads the new balance back.
    PlayerPrefs::SetInt(keys::Points, User_Points - kPrices[i]);
    showAt(Purchased_buyBtnsArray, i, false);
    showAt(buyBtns, i, false);
    PlayerPrefs::SetInt(kBought[i], 1);
    successfullyPurchasePanel_On();
}

void BikeSelection::ClickedBikeNo(int index) {
    clikedBikeNo = index;
    // Starts at 1, so index 0 hides the other bikes without showing bike 0. With five entries and
    // index 2, bikes 1, 3 and 4 are hidden, bike 2 is shown with its buy button, and bike 0 is
    // hidden.
    for (int j = 1; j < static_cast<int>(bikesList.size()); ++j) {
        if (j == index) {
            showAt(bikesList, j, true);
            showAt(powers, j, true);
            showAt(buyBtns, j, true);
            showAt(bikesList, 0, false);
        } else {
            showAt(bikesList, j, false);
            showAt(powers, j, false);
            showAt(buyBtns, j, false);
            // Only pressed is taken back: Selected_Bike and the stored choice keep their values,
            // and Play stays blocked until a selector is clicked.
            pressed = 0;
        }
    }
    // The choice is taken back: no selector stays lit as if its bike were still chosen.
    if (pressed == 0) tintSelectors(-1);
}

void BikeSelection::EnablePopUpPurchased() {
    show(BuyDialogBox, true);
    show(bikes, false);
}

void BikeSelection::successfullyPurchasePanel_On() {
    show(successfullyPurchasePanel, true);
    show(bikes, false);
}
// Hides the panel alone; the showcase returns through CloseDialogs. The same holds for
// notEnoughCashPanel_Off.
void BikeSelection::successfullyPurchasePanel_Off() {
    show(successfullyPurchasePanel, false);
}
void BikeSelection::notEnoughCashPanel_On() {
    show(notEnoughCash, true);
    show(bikes, false);
}
void BikeSelection::notEnoughCashPanel_Off() {
    show(notEnoughCash, false);
}

// Keeps the loading picture up for the wait, then swaps it for the goals dialog in one step.
Routine BikeSelection::WaitForSecond3(float waitTime) {
    co_await WaitForSeconds{waitTime};
    show(GoalDialogBox, true);
    show(Loading, false);
}

Routine BikeSelection::WaitForSecond4(float waitTime) {
    co_await WaitForSeconds{waitTime};
    // SceneNumber is read after the wait, not when the button is pressed. Only the value 1 leads
    // to free mode; any other, or none stored, loads "GamePlay".
    SceneManager::of(world()).LoadScene(PlayerPrefs::GetInt(keys::SceneNumber) == 1 ? "GamePlayFreeMode"
                                                                                    : "GamePlay");
}

// Members under kept are those the code itself writes while the shop runs; field marks the objects
// and lists it is given.
static const Registrar<BikeSelection> reg("BikeSelection", [](TypeBuilder<BikeSelection>& t) {
    t.field("_0", &BikeSelection::_0);
    t.field("_1", &BikeSelection::_1);
    t.field("_2", &BikeSelection::_2);
    t.field("_3", &BikeSelection::_3);
    t.field("_4", &BikeSelection::_4);
    t.kept("pressed", &BikeSelection::pressed);
    t.field("GoalDialogBox", &BikeSelection::GoalDialogBox);
    t.field("GoalImage1", &BikeSelection::GoalImage1);
    t.field("GoalImage2", &BikeSelection::GoalImage2);
    t.field("GoalImage3", &BikeSelection::GoalImage3);
    t.field("bikesList", &BikeSelection::bikesList);
    t.field("bikes", &BikeSelection::bikes);
    t.field("powers", &BikeSelection::powers);
    t.field("_2ndGoalImage3", &BikeSelection::_2ndGoalImage3);
    t.field("Loading", &BikeSelection::Loading);
    t.kept("Selected_Bike", &BikeSelection::Selected_Bike);
    t.field("User_Points_Text", &BikeSelection::User_Points_Text);
    t.field("BikePriceText", &BikeSelection::BikePriceText);
    t.kept("User_Points", &BikeSelection::User_Points);
    t.kept("BikePrice", &BikeSelection::BikePrice);
    t.field("BuyDialogBox", &BikeSelection::BuyDialogBox);
    t.kept("AllCheck", &BikeSelection::AllCheck);
    t.field("successfullyPurchasePanel", &BikeSelection::successfullyPurchasePanel);
    t.field("notEnoughCash", &BikeSelection::notEnoughCash);
    t.kept("soundController", &BikeSelection::soundController);
    t.field("Purchased_buyBtnsArray", &BikeSelection::Purchased_buyBtnsArray);
    t.field("buyBtns", &BikeSelection::buyBtns);
    t.kept("clikedBikeNo", &BikeSelection::clikedBikeNo);
    t.field("choiceText", &BikeSelection::choiceText);
    t.method("OnPress", &BikeSelection::OnPress);
    t.method("ClickedBikeNo", &BikeSelection::ClickedBikeNo);
    t.method("EnablePopUpPurchased", &BikeSelection::EnablePopUpPurchased);
    t.method("successfullyPurchasePanel_On", &BikeSelection::successfullyPurchasePanel_On);
    t.method("successfullyPurchasePanel_Off", &BikeSelection::successfullyPurchasePanel_Off);
    t.method("notEnoughCashPanel_On", &BikeSelection::notEnoughCashPanel_On);
    t.method("notEnoughCashPanel_Off", &BikeSelection::notEnoughCashPanel_Off);
});

} // namespace rl
