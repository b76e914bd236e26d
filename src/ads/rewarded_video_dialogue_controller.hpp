#pragma once
// Opens and closes the dialogue that offers a video for coins.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class RewardedVideoDialogueController : public Component {
public:
    Ref<GameObject> RewardedVideoDialogue;

    void WatchVideoButtonOnClick();
    void CancelWatchVideoDialogueButtonOnClick();
};

} // namespace rl
