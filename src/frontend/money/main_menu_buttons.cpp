/*
 * Maps each menu button to one direct action, mostly a forwarded call to AdInitializer or a scene
 * change through OrvoApplication. The only state is the rewarded-video dialogue, which Start hides
 * and two of the handlers show and hide. The handlers take no argument and are registered by name.
 */
#include "frontend/money/main_menu_buttons.hpp"

#include "ads/ad_initializer.hpp"
#include "frontend/money/orvo_application.hpp"
#include "platform/reflect/registry.hpp"
#include "shared/screen_actions.hpp"

namespace rl {

void MainMenuButtons::Start() {
    // Hides the dialogue even if the scene was saved with it visible, so it opens only on request.
    if (RewardedVideoDialogue) RewardedVideoDialogue->SetActive(false);
}

void MainMenuButtons::MoreAppsButtonClick() {
    AdInitializer::MoreAppsButtonPress();
}
void MainMenuButtons::RateUsButtonClick() {
    AdInitializer::RateUsButtonPress();
}
void MainMenuButtons::MoreAppsCBButtonClick() {}
void MainMenuButtons::FBButtonClick() {
    AdInitializer::FBButtonClick();
}
void MainMenuButtons::TwitterButtonClick() {
    AdInitializer::TwitterButtonClick();
}
void MainMenuButtons::GPlusButtonClick() {
    AdInitializer::GPlusButtonClick();
}
void MainMenuButtons::SettingButtonOnClick() {
    // Touches only the banner; the settings panel itself is not opened here.
    AdInitializer::HideBannerView();
}
void MainMenuButtons::ExitButtonOnClick() {
    // The counterpart of the settings handler: it brings the banner back and does not quit the
    // game.
    AdInitializer::ShowBannerView();
}
void MainMenuButtons::PlayButtonOnClick() {
    // Differs from the handler below, whose name has one more k, in its target scene; both are
    // registered, so a binding must use the exact spelling.
    OrvoApplication::LoadLevel("TimeManagerDailyReward");
}
void MainMenuButtons::PlayButtonOnClickk() {
    OrvoApplication::LoadLevel("AdsTestScene");
}
void MainMenuButtons::RewardedVideoButtonOnClick() {
    // Only opens the dialogue; no video is started by this handler.
    screen::setActive(RewardedVideoDialogue, true);
}
void MainMenuButtons::NotWatchingRewardedVideoButtonOnClick() {
    screen::setActive(RewardedVideoDialogue, false);
}

static const Registrar<MainMenuButtons> reg("MainMenuButtons", [](TypeBuilder<MainMenuButtons>& t) {
    t.field("RewardedVideoDialogue", &MainMenuButtons::RewardedVideoDialogue);
    t.method("MoreAppsButtonClick", &MainMenuButtons::MoreAppsButtonClick);
    t.method("RateUsButtonClick", &MainMenuButtons::RateUsButtonClick);
    t.method("MoreAppsCBButtonClick", &MainMenuButtons::MoreAppsCBButtonClick);
    t.method("FBButtonClick", &MainMenuButtons::FBButtonClick);
    t.method("TwitterButtonClick", &MainMenuButtons::TwitterButtonClick);
    t.method("GPlusButtonClick", &MainMenuButtons::GPlusButtonClick);
    t.method("SettingButtonOnClick", &MainMenuButtons::SettingButtonOnClick);
    t.method("ExitButtonOnClick", &MainMenuButtons::ExitButtonOnClick);
    t.method("PlayButtonOnClick", &MainMenuButtons::PlayButtonOnClick);
    t.method("PlayButtonOnClickk", &MainMenuButtons::PlayButtonOnClickk);
    t.method("RewardedVideoButtonOnClick", &MainMenuButtons::RewardedVideoButtonOnClick);
    t.method("NotWatchingRewardedVideoButtonOnClick",
             &MainMenuButtons::NotWatchingRewardedVideoButtonOnClick);
});

} // namespace rl
