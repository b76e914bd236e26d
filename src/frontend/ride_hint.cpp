/*
 * Shows a riding hint a single time and then switches itself off. Start decides whether this ride
 * qualifies; if it does, Update first waits for a quiet moment and then counts the time on screen.
 * The sign of shownFor tells the two phases apart: negative is waiting, zero or more is showing.
 */
#include "frontend/ride_hint.hpp"

#include "frontend/menu_keys.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"

namespace rl {
namespace {

// The first key of an action that the scheme's device has ("" when none).
std::string first(const InputBindings& b, RideAction a, bool pad) {
    // Slots are tried in order, so the lowest slot with a key of the wanted device wins.
    for (int s = 0; s < kBindingSlots; ++s)
        if (const std::string& k = b.key(a, s); !k.empty() && InputBindings::isPadKey(k) == pad)
            return InputBindings::displayName(k);
    return "";
}

// SetActive is called only when the state really changes.
void show(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get(); g != nullptr && g->activeSelf() != on) g->SetActive(on);
}

} // namespace

std::string RideHint::textFor(const InputBindings& b) {
    const std::string where = ". HOW TO RIDE is on the pause panel.";
    if (b.scheme == ControlScheme::Mouse)
        return "Hold GAS to ride, press < and > to steer, II to pause" + where;
    const bool pad = b.scheme == ControlScheme::Gamepad;
    const std::string gas = first(b, RideAction::Accelerate, pad);
    const std::string left = first(b, RideAction::SteerLeft, pad),
                      right = first(b, RideAction::SteerRight, pad);
    const std::string pause = first(b, RideAction::Pause, pad);
    std::string s = "Hold " + (gas.empty() ? std::string("GAS") : gas) + " to ride";
    // Steering is mentioned only when both sides have a key: "A" and "D" give ", A D to steer",
    // while one missing side drops the phrase.
    if (!left.empty() && !right.empty())
        s +=
            ", " +
            (left == "PAD STICK LEFT" && right == "PAD STICK RIGHT" ? "the left stick" : left + " " + right) +
            " to steer";
    if (!pause.empty()) s += ", " + pause + " to pause";
    return s + where;
}

void RideHint::Start() {
    // Hidden before the test below, so the plate is also gone on rides that don't qualify.
    show(hint, false);
    // Only the first ride of the chain's first level (a new player has no level stored yet).
    const int level = PlayerPrefs::HasKey(levelKey) ? PlayerPrefs::GetInt(levelKey) : firstLevel;
    if (PlayerPrefs::HasKey(kShownKey) || level != firstLevel) setEnabled(false);
}

void RideHint::Update() {
    const MenuKeys* keys = panels.get();
    const bool panelOpen = keys != nullptr && keys->openModal() != nullptr;
    if (shownFor < 0) {
        // Panels slow time well below 1, so the scale test also holds the hint back during such a
        // slowdown.
        if (panelOpen || Time::timeSinceLevelLoad() < afterSeconds || Time::timeScale() < 1) return;
        shownFor = 0;
        // The text is built at this moment, so it names the keys bound now.
        if (Text* t = hintText.get()) t->text = textFor(world().input().bindings());
        show(hint, true);
        // Stored on showing rather than on hiding, so a ride left early doesn't bring the hint
        // back.
        PlayerPrefs::SetInt(kShownKey, 1);
        return;
    }
    // Unscaled time keeps the count in real seconds even when the game is slowed.
    shownFor += Time::unscaledDeltaTime();
    if (shownFor >= seconds || panelOpen) {
        show(hint, false);
        setEnabled(false);
    }
}

static const Registrar<RideHint> reg("RideHint", [](TypeBuilder<RideHint>& t) {
    t.field("hint", &RideHint::hint);
    t.field("hintText", &RideHint::hintText);
    t.field("panels", &RideHint::panels);
    t.field("levelKey", &RideHint::levelKey);
    t.field("firstLevel", &RideHint::firstLevel);
    t.field("afterSeconds", &RideHint::afterSeconds);
    t.field("seconds", &RideHint::seconds);
    t.kept("shownFor", &RideHint::shownFor);
});

} // namespace rl
