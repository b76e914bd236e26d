/*
 * Works out a widget's box by recursing up through parent RectTransforms and placing each box
 * inside the one above on the way back down. Nothing is cached here, so every call walks the chain
 * again. The registrar at the end exposes the layout fields under string names.
 */
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/widgets.hpp"

namespace rl {

Vec4 RectTransform::canvasRect() const {
    const Vec2 screen = world().input().screenSize();
    // An object with its own Canvas ends the recursion: its box starts at 0, 0 and its anchors and
    // offsets are ignored.
    if (const auto* own = GetComponent<Canvas>()) {
        Vec2 size = ui::canvasSize(*own, screen);
        return {0, 0, size.x, size.y};
    }
    Vec4 parentBox;
    const Transform* p = transform().parent();
    const RectTransform* parentRect = p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
    if (parentRect != nullptr) {
        parentBox = parentRect->canvasRect();
    } else {
        // A root widget (or one under a plain object) fills the screen of its canvas, if any.
        const Canvas* canvas = GetComponentInParent<Canvas>();
        // With no canvas above, 1280 by 720 stands in for the parent size.
        Vec2 size = canvas ? ui::canvasSize(*canvas, screen) : Vec2(1280, 720);
        parentBox = {0, 0, size.x, size.y};
    }
    return ui::placeRect(*this, parentBox);
}

namespace {
const Registrar<RectTransform> reg("RectTransform", [](TypeBuilder<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin);
    t.field("anchorMax", &RectTransform::anchorMax);
    t.field("pivot", &RectTransform::pivot);
    t.field("anchoredPosition", &RectTransform::anchoredPosition);
    t.field("sizeDelta", &RectTransform::sizeDelta);
});
} // namespace

} // namespace rl
