/*
 * Builds a ride from saved progress and hands it to the game through PlayerPrefs. Start restores
 * the saved bike and rider, picks the newest opened level, and calls show, which redraws the
 * screen from the three indices. A button number arrives at jeepSelectionControler, which moves
 * one index among the choices currently allowed and calls show again. Ownership and opened levels
 * are read afresh from the prefs each time rather than cached. The choices stay in memory until
 * ride stores them, so leaving by Back saves nothing.
 */
#include "frontend/money/jeep_selection.hpp"

#include <algorithm>
#include <string>

#include "audio/money/sound_controller.hpp"
#include "frontend/money/orvo_application.hpp"
#include "platform/core/game_object.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"
#include "shared/carousel.hpp"

namespace rl {

namespace {
// The entries the shops let the player ride: entry 0 always, entry n once bought.
std::vector<int> owned(int count, const char* const boughtKeys[5]) {
    std::vector<int> out;
    // The key table holds five entries, so the loop stops there even when the scene lists more
    // models. The result is in ascending order and holds shop indices, which may have gaps, such
    // as {0, 2, 3}.
    for (int i = 0; i < count && i < 5; ++i)
        if (carousel::entryPlayable(i, boughtKeys)) out.push_back(i);
    return out;
}

// The choice `step` places round from `current` among `choices` (which holds at least entry 0).
int stepRound(const std::vector<int>& choices, int current, int step) {
    if (choices.empty()) return 0;
    auto it = std::find(choices.begin(), choices.end(), current);
    const int n = static_cast<int>(choices.size());
    // A current entry that is not in the list counts as position 0, so stepping starts from the
    // first choice.
    const int at = it == choices.end() ? 0 : static_cast<int>(it - choices.begin());
    // The remainder of a negative number is negative in C++, hence the added n and second
    // remainder. With {0, 2, 3}, current 0 and step -1, the position goes -1, then 2, giving entry
    // 3.
    return choices[static_cast<std::size_t>(((at + step) % n + n) % n)];
}

// A stored choice the player may still ride, else the first one.
int keepIfOwned(const std::vector<int>& choices, int stored) {
    return std::find(choices.begin(), choices.end(), stored) != choices.end() ? stored : 0;
}

void showOnly(const std::vector<Ref<GameObject>>& list, int index) {
    // Visits the whole list so that the previously shown entry is switched off as the new one is
    // switched on.
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        carousel::setActive(list, i, i == index);
}
} // namespace

int JeepSelection::newestLevel() {
    // Limits the stored number to 0 through 19: a stored 25 gives 19, a negative one gives 0.
    return std::clamp(PlayerPrefs::GetInt(keys::unLockLevels), 0, kLevelCount - 1);
}

std::vector<int> JeepSelection::ownedBikes() const {
    // Counts at least one bike even when the scene binds no models, so entry 0 is still considered
    // and the choice does not depend on the artwork.
    return owned(static_cast<int>(std::max<std::size_t>(bikeModels.size(), 1)), keys::BikeBought);
}

std::vector<int> JeepSelection::ownedRiders() const {
    return owned(static_cast<int>(std::max<std::size_t>(riderModels.size(), 1)), keys::PlayerBought);
}

void JeepSelection::Start() {
    soundControler = FindObjectOfType<SoundController>();
    // Only the field is corrected here; a saved bike that is no longer owned stays in the prefs
    // until ride overwrites it.
    bike = keepIfOwned(ownedBikes(), PlayerPrefs::GetInt(keys::BikeSelect));
    rider = keepIfOwned(ownedRiders(), PlayerPrefs::GetInt(keys::RiderSelect));
    // The ride most players come for: the newest level they have opened.
    level = newestLevel();
    show();
}

void JeepSelection::show() {
    showOnly(bikeModels, bike);
    showOnly(bikeNames, bike);
    showOnly(riderModels, rider);
    showOnly(riderNames, rider);
    const int newest = newestLevel();
    if (Text* t = levelText.get()) t->text = "LEVEL " + std::to_string(level + 1);
    const std::vector<int> bikes = ownedBikes(), riders = ownedRiders();
    if (Text* t = summaryText.get())
        t->text = std::to_string(bikes.size()) + (bikes.size() == 1 ? " bike, " : " bikes, ") +
                  std::to_string(riders.size()) + (riders.size() == 1 ? " rider, " : " riders, ") +
                  std::to_string(newest + 1) + " of " + std::to_string(kLevelCount) + " levels open";
    // Arrows are disabled when a step would land on the same entry again. For levels, newest above
    // 0 means at least two are open.
    carousel::setInteractable(bikeArrowLeft, bikes.size() > 1);
    carousel::setInteractable(bikeArrowRight, bikes.size() > 1);
    carousel::setInteractable(riderArrowLeft, riders.size() > 1);
    carousel::setInteractable(riderArrowRight, riders.size() > 1);
    carousel::setInteractable(levelArrowLeft, newest > 0);
    carousel::setInteractable(levelArrowRight, newest > 0);
}

void JeepSelection::jeepSelectionControler(int choice) {
    const auto pick = static_cast<QuickChoice>(choice);
    // The range check comes before the click sound, so an unknown number leaves no trace.
    if (pick < QuickChoice::Ride || pick > QuickChoice::PreviousLevel) return;
    if (SoundController* s = soundControler.get()) s->ButtonClickPlay();
    // A count rather than an index, and at least 1 because newestLevel is never negative, so the
    // remainders below cannot divide by zero.
    const int opened = newestLevel() + 1;
    switch (pick) {
    case QuickChoice::Ride:
        ride();
        return;
    case QuickChoice::Back:
        OrvoApplication::LoadLevel("ModeSelection");
        return;
    case QuickChoice::NextBike:
        bike = stepRound(ownedBikes(), bike, 1);
        break;
    case QuickChoice::PreviousBike:
        bike = stepRound(ownedBikes(), bike, -1);
        break;
    case QuickChoice::NextRider:
        rider = stepRound(ownedRiders(), rider, 1);
        break;
    case QuickChoice::PreviousRider:
        rider = stepRound(ownedRiders(), rider, -1);
        break;
    case QuickChoice::NextLevel:
        level = (level + 1) % opened;
        break;
    case QuickChoice::PreviousLevel:
        // Adding opened before subtracting keeps the value non-negative: with 5 levels open, level
        // 0 goes to (0 + 5 - 1) % 5 = 4.
        level = (level + opened - 1) % opened;
        break;
    }
    show();
}

// The same keys the shops, the mode screen's challenge and the level list would have left.
void JeepSelection::ride() {
    // All five values must be stored before LoadLevel starts the scene change, since the prefs are
    // how this screen passes on its choices.
    PlayerPrefs::SetInt(keys::BikeSelect, bike);
    PlayerPrefs::SetInt(keys::RiderSelect, rider);
    PlayerPrefs::SetInt(keys::selectLeveNo, level);
    PlayerPrefs::SetInt(keys::ChallangeMode, 1);
    PlayerPrefs::SetInt(keys::FreeMode, 0);
    OrvoApplication::LoadLevel("GamePlay");
}

static const Registrar<JeepSelection> reg("JeepSelection", [](TypeBuilder<JeepSelection>& t) {
    using J = JeepSelection;
    t.field("bikeModels", &J::bikeModels);
    t.field("bikeNames", &J::bikeNames);
    t.field("riderModels", &J::riderModels);
    t.field("riderNames", &J::riderNames);
    t.field("levelText", &J::levelText);
    t.field("summaryText", &J::summaryText);
    t.field("bikeArrowLeft", &J::bikeArrowLeft);
    t.field("bikeArrowRight", &J::bikeArrowRight);
    t.field("riderArrowLeft", &J::riderArrowLeft);
    t.field("riderArrowRight", &J::riderArrowRight);
    t.field("levelArrowLeft", &J::levelArrowLeft);
    t.field("levelArrowRight", &J::levelArrowRight);
    t.kept("bike", &J::bike);
    t.kept("rider", &J::rider);
    t.kept("level", &J::level);
    t.kept("soundControler", &J::soundControler);
    t.method("jeepSelectionControler", &J::jeepSelectionControler);
});

} // namespace rl
