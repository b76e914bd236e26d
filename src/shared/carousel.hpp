#pragma once
// The pieces the two money-chain shops share: a carousel of models with a purchase button per
// entry, whose first child is the entry's lock marker, and a coin price table.
#include <string>
#include <vector>

#include "platform/core/object.hpp"

namespace rl {

class GameObject;
class Button;
class Text;

namespace carousel {

// The lock marker of a purchase button: its first child object, or null.
GameObject* lockMarker(const Ref<GameObject>& purchaseButton);
bool lockMarkerActive(const Ref<GameObject>& purchaseButton);
void hideLockMarker(const Ref<GameObject>& purchaseButton);

// Element i of a list, or null when the list is shorter (a scene with fewer entries).
GameObject* at(const std::vector<Ref<GameObject>>& list, int i);
void setActive(const std::vector<Ref<GameObject>>& list, int i, bool on);
void setActive(const Ref<GameObject>& object, bool on);
void setInteractable(const Ref<Button>& button, bool on);

// Shows entry `count`: its model, and its purchase button only while the entry is locked.
void showEntry(const std::vector<Ref<GameObject>>& models,
               const std::vector<Ref<GameObject>>& purchaseButtons, int count);
void hideEntry(const std::vector<Ref<GameObject>>& models,
               const std::vector<Ref<GameObject>>& purchaseButtons, int count);

// A plain whole number, as the balance texts show it.
void showCoins(const Ref<Text>& text, int coins);

// Whether entry `selected` may be played: entry 0 always, entry n when its purchase key holds 1.
bool entryPlayable(int selected, const char* const boughtKeys[5]);

} // namespace carousel
} // namespace rl
