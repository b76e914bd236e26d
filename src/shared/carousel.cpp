/*
 * Shows and hides shop entries and decides which may be played. An entry's locked state is read
 * from the active flag of its button's first child, so hideLockMarker changes what a later
 * showEntry does with the button. Null references and list indexes out of range are ignored, which
 * lets callers step through lists of different lengths.
 */
#include "shared/carousel.hpp"

#include "platform/core/game_object.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/ui/widgets.hpp"

namespace rl::carousel {

GameObject* lockMarker(const Ref<GameObject>& purchaseButton) {
    if (!purchaseButton) return nullptr;
    Transform* child = purchaseButton->transform().GetChild(0);
    return child != nullptr ? &child->gameObject() : nullptr;
}

// Reads the marker's own flag, which hiding the button in hideEntry leaves alone, so the answer
// holds while the button is hidden.
bool lockMarkerActive(const Ref<GameObject>& purchaseButton) {
    GameObject* marker = lockMarker(purchaseButton);
    return marker != nullptr && marker->activeSelf();
}

void hideLockMarker(const Ref<GameObject>& purchaseButton) {
    if (GameObject* marker = lockMarker(purchaseButton)) marker->SetActive(false);
}

GameObject* at(const std::vector<Ref<GameObject>>& list, int i) {
    if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(i)].get();
}

void setActive(const std::vector<Ref<GameObject>>& list, int i, bool on) {
    if (GameObject* g = at(list, i)) g->SetActive(on);
}

void setActive(const Ref<GameObject>& object, bool on) {
    if (object) object->SetActive(on);
}

void setInteractable(const Ref<Button>& button, bool on) {
    if (button) button->interactable = on;
}

void showEntry(const std::vector<Ref<GameObject>>& models,
               const std::vector<Ref<GameObject>>& purchaseButtons, int count) {
    setActive(models, count, true);
    // A non-null result from at() also proves the index is in range for the direct lookup that
    // follows.
    if (GameObject* b = at(purchaseButtons, count))
        b->SetActive(lockMarkerActive(purchaseButtons[static_cast<std::size_t>(count)]));
}

void hideEntry(const std::vector<Ref<GameObject>>& models,
               const std::vector<Ref<GameObject>>& purchaseButtons, int count) {
    setActive(models, count, false);
    setActive(purchaseButtons, count, false);
}

void showCoins(const Ref<Text>& text, int coins) {
    if (text) text->text = std::to_string(coins);
}

bool entryPlayable(int selected, const char* const boughtKeys[5]) {
    if (selected == 0) return true;
    // Rejects the index before the array is touched: -1 or 4 gives false, while 2 goes on to read
    // boughtKeys[2].
    if (selected < 1 || selected > 3) return false;
    return PlayerPrefs::GetInt(boughtKeys[selected]) == 1;
}

} // namespace rl::carousel
