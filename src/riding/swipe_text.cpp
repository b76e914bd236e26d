/*
 * Polls the linked swipe area every frame, since its tap flag lasts only one; with no area linked
 * it does nothing.
 */
#include "riding/swipe_text.hpp"

#include "platform/core/log.hpp"
#include "platform/reflect/registry.hpp"
#include "riding/swipe.hpp"

namespace rl {

void SwipeText::Update() {
    if (Swipe* s = swipeControls.get(); s && s->tap) log::info("Tap");
}

static const Registrar<SwipeText> reg("SwipeText", [](TypeBuilder<SwipeText>& t) {
    t.field("swipeControls", &SwipeText::swipeControls);
    t.field("player", &SwipeText::player);
    t.kept("desiredPosition", &SwipeText::desiredPosition);
});

} // namespace rl
