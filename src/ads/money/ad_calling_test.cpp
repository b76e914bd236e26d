/*
 * Puts the ad manager's static calls behind buttons a scene can bind, so each ad path can be tried
 * alone. The buttons hold no ad state of their own: they forward to AdInitializer, toggle one
 * object or load another scene. Beside them, Start and Update copy the stored coin count into
 * Score and onto the label.
 */
#include "ads/money/ad_calling_test.hpp"

#include <string>

#include "ads/ad_initializer.hpp"
#include "frontend/money/orvo_application.hpp"
#include "platform/core/game_object.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"

namespace rl {

void AdCallingTest::Start() {
    showScore();
}

// Reads the stored count again each frame, so the label follows a change made anywhere without
// needing an event.
void AdCallingTest::Update() {
    showScore();
}

void AdCallingTest::showScore() {
    Score = PlayerPrefs::GetInt(keys::TotalEarnedCoins);
    // Without a label only the text is skipped; Score has been updated already.
    if (Text* t = TotalScore.get()) t->text = std::to_string(Score);
}

void AdCallingTest::ShowBackToMainMenuAd() {
    AdInitializer::ShowBackToMainMenuScreenAdd();
}
void AdCallingTest::ShowGameCompleteAd() {
    AdInitializer::ShowGameCompleteScreenAdd();
}
void AdCallingTest::ShowGameFailAd() {
    AdInitializer::ShowGameFaillScreenAdd();
}
void AdCallingTest::ShowSorelIntestetial() {
    AdInitializer::ShowSorelIntestetial();
}
void AdCallingTest::ShowCorvaAds() {
    AdInitializer::ShowCorvaAds();
}
// The same call the rewarded-video button falls back on when its own network has no video ready.
void AdCallingTest::CorvaCoinsRewardedVideo() {
    AdInitializer::ShowCorvaAdIncentivized();
}
void AdCallingTest::ShowBanner() {
    AdInitializer::ShowBannerView();
}
void AdCallingTest::HideBanner() {
    AdInitializer::HideBannerView();
}

// Both networks in one press, the first before the second.
void AdCallingTest::ShowAllAds() {
    // The two flags are independent. With both on, the second call follows at once without waiting
    // for the first ad to close; with both off, the press does nothing.
    if (TestSorelInter) AdInitializer::ShowSorelIntestetial();
    if (TestCorvaAds) AdInitializer::ShowCorvaAds();
}

void AdCallingTest::ShowButton() {
    // An unset OBJ makes this press and the hiding one do nothing.
    if (GameObject* o = OBJ.get()) o->SetActive(true);
}
void AdCallingTest::HideButton() {
    if (GameObject* o = OBJ.get()) o->SetActive(false);
}

void AdCallingTest::PlayButtonOnClick() {
    OrvoApplication::LoadLevel("AdsTestScene");
}
void AdCallingTest::BackButtonOnClick() {
    OrvoApplication::LoadLevel("MainMenu");
}

// The strings are the names the registry looks members up by, so renaming a C++ member should
// leave its string alone, or bindings that use the old name stop resolving.
static const Registrar<AdCallingTest> reg("AdCallingTest", [](TypeBuilder<AdCallingTest>& t) {
    using C = AdCallingTest;
    t.field("TotalScore", &C::TotalScore);
    t.field("TestSorelInter", &C::TestSorelInter);
    t.field("TestBrisa", &C::TestBrisa);
    t.field("TestCorvaAds", &C::TestCorvaAds);
    t.field("OBJ", &C::OBJ);
    t.kept("Score", &C::Score);
    t.method("ShowBackToMainMenuAd", &C::ShowBackToMainMenuAd);
    t.method("ShowGameCompleteAd", &C::ShowGameCompleteAd);
    t.method("ShowGameFailAd", &C::ShowGameFailAd);
    t.method("ShowSorelIntestetial", &C::ShowSorelIntestetial);
    t.method("ShowCorvaAds", &C::ShowCorvaAds);
    t.method("CorvaCoinsRewardedVideo", &C::CorvaCoinsRewardedVideo);
    t.method("ShowBanner", &C::ShowBanner);
    t.method("HideBanner", &C::HideBanner);
    t.method("ShowAllAds", &C::ShowAllAds);
    t.method("ShowBrisa", &C::ShowBrisa);
    t.method("ShowBrisaRewardedVideo", &C::ShowBrisaRewardedVideo);
    t.method("ShowButton", &C::ShowButton);
    t.method("HideButton", &C::HideButton);
    t.method("PlayButtonOnClick", &C::PlayButtonOnClick);
    t.method("BackButtonOnClick", &C::BackButtonOnClick);
});

} // namespace rl
