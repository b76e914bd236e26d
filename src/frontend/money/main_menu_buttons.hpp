#pragma once
// The main menu's single-purpose buttons: links, the banner around the settings and exit panels,
// the rewarded-video dialogue and two extra scene changes. None of them plays a sound.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class MainMenuButtons : public Component {
public:
    Ref<GameObject> RewardedVideoDialogue;

    void Start() override;
    void MoreAppsButtonClick();
    void RateUsButtonClick();
    void MoreAppsCBButtonClick();
    void FBButtonClick();
    void TwitterButtonClick();
    void GPlusButtonClick();
    void SettingButtonOnClick();
    void ExitButtonOnClick();
    void PlayButtonOnClick();
    void PlayButtonOnClickk();
    void RewardedVideoButtonOnClick();
    void NotWatchingRewardedVideoButtonOnClick();
};

} // namespace rl
