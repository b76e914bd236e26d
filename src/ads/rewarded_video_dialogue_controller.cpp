/*
 * Shows or hides one dialogue object in answer to two click handlers, and registers the field and
 * both handlers by name so that they can be found through the type registry.
 */
#include "ads/rewarded_video_dialogue_controller.hpp"

#include "platform/core/game_object.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

void RewardedVideoDialogueController::WatchVideoButtonOnClick() {
    // Nothing here fills the reference; while it is unset, the click does nothing.
    if (RewardedVideoDialogue) RewardedVideoDialogue->SetActive(true);
}

void RewardedVideoDialogueController::CancelWatchVideoDialogueButtonOnClick() {
    if (RewardedVideoDialogue) RewardedVideoDialogue->SetActive(false);
}

namespace {
const Registrar<RewardedVideoDialogueController>
    reg("RewardedVideoDialogueController", [](TypeBuilder<RewardedVideoDialogueController>& t) {
        t.field("RewardedVideoDialogue", &RewardedVideoDialogueController::RewardedVideoDialogue);
        t.method("WatchVideoButtonOnClick", &RewardedVideoDialogueController::WatchVideoButtonOnClick);
        t.method("CancelWatchVideoDialogueButtonOnClick",
                 &RewardedVideoDialogueController::CancelWatchVideoDialogueButtonOnClick);
    });
} // namespace

} // namespace rl
