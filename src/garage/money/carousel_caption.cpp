/*
 * Pairs names and models by position and, in each LateUpdate, copies a model's own active flag to
 * its name; entries beyond the shorter list are left alone.
 */
#include "garage/money/carousel_caption.hpp"

#include <algorithm>

#include "platform/core/game_object.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

void CarouselCaption::LateUpdate() {
    const std::size_t n = std::min(names.size(), models.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (!names[i] || !models[i]) continue;
        const bool shown = models[i]->activeSelf();
        // SetActive is called only on a change, not every frame.
        if (names[i]->activeSelf() != shown) names[i]->SetActive(shown);
    }
}

static const Registrar<CarouselCaption> reg("CarouselCaption", [](TypeBuilder<CarouselCaption>& t) {
    t.field("names", &CarouselCaption::names);
    t.field("models", &CarouselCaption::models);
});

} // namespace rl
