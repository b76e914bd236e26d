#pragma once
// The ad test screen's controller: every ad manager operation on a button of its own, one by one,
// for a developer to try by hand, and the daily-reward kit's coin count on a line of the screen.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class Text;

class AdCallingTest : public Component {
public:
    // Designer fields.
    Ref<Text> TotalScore;
    bool TestSorelInter = true; // ShowAllAds asks the first network's interstitial
    bool TestBrisa = true;      // read by nothing
    bool TestCorvaAds = true;   // ShowAllAds asks the second network's video
    Ref<GameObject> OBJ;        // shown and hidden by two buttons

    // Kept: the last "TotalEarnedCoins" read.
    int Score = 0;

    void Start() override;
    void Update() override;

    void ShowBackToMainMenuAd();
    void ShowGameCompleteAd();
    void ShowGameFailAd();
    void ShowSorelIntestetial();
    void ShowCorvaAds();
    void CorvaCoinsRewardedVideo();
    void ShowBanner();
    void HideBanner();
    void ShowAllAds();
    void ShowBrisa() {}
    void ShowBrisaRewardedVideo() {}
    void ShowButton();
    void HideButton();
    void PlayButtonOnClick();
    void BackButtonOnClick();

private:
    void showScore();
};

} // namespace rl
