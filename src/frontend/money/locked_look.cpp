/*
 * Polls the bound buttons in LateUpdate and brings each lock in line with its button's
 * interactable flag, so code that unlocks a button needs no knowledge of the lock.
 */
#include "frontend/money/locked_look.hpp"

#include "platform/core/game_object.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"

namespace rl {

void LockedLook::LateUpdate() {
    for (const Ref<Button>& b : buttons) {
        if (!b) continue;
        Transform* lock = b->transform().GetChild(1); // child 0 is the label
        // Equal flags mean the lock is in the wrong state, so SetActive is called only when
        // something has to change.
        if (lock != nullptr && lock->gameObject().activeSelf() == b->interactable)
            lock->gameObject().SetActive(!b->interactable);
    }
}

static const Registrar<LockedLook> reg("LockedLook", [](TypeBuilder<LockedLook>& t) {
    t.field("buttons", &LockedLook::buttons);
});

} // namespace rl
