// Automation words for the UI: press, release and click a widget by target, as a finger would.
// A Button gets its events (a button that is not interactable, or not active, ignores them, as it
// ignores a finger); a Toggle flips on click. The mouse's "mouse down|up X Y" and "touch ..." words
// go through the pointer hit-testing instead. "expect inside TARGET" checks a panel lies inside the
// screen at the size "screen W H" set.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/automation_ext.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/widgets.hpp"

namespace rl::automation {
namespace {

enum class Act { Press, Release, Click };

void act(Context& c, Act what, const char* usage) {
    if (c.args().size() != 1) return c.error(usage);
    GameObject* go = c.object(c.args()[0]);
    if (!go) return;
    if (Button* b = go->GetComponent<Button>()) {
        switch (what) {
        case Act::Press:
            b->press();
            break;
        case Act::Release:
            b->release();
            break;
        case Act::Click:
            b->tap();
            break;
        }
        return;
    }
    if (Toggle* t = go->GetComponent<Toggle>()) {
        if (what == Act::Click && t->interactable && t->isActiveAndEnabled()) t->setIsOn(!t->isOn);
        return;
    }
    c.error("\"" + c.args()[0] + "\" has no Button or Toggle");
}

// The path of `go` below `top` ("Box/OkButton"), for naming what sticks out.
std::string pathBelow(const GameObject& go, const GameObject& top) {
    std::string path = go.name;
    for (const Transform* t = go.transform().parent(); t && &t->gameObject() != &top; t = t->parent())
        path = t->gameObject().name + "/" + path;
    return path;
}

// expect inside TARGET: the target and every active widget under it lie inside the screen, all four
// corners of each (half a canvas unit of slack for rounding); a widget that is stretched over its
// parent with no size of its own (a dimming backdrop) counts like any other.
void inside(Context& c) {
    if (c.args().size() != 1) return c.error("usage: expect inside TARGET");
    GameObject* top = c.object(c.args()[0]);
    if (!top) return;
    const Vec2 screen = c.world().input().screenSize();
    std::string out;
    int widgets = 0, outside = 0;
    for (const ui::UiNode& n : ui::layout(c.world(), screen)) {
        if (n.object != top && !n.object->transform().IsChildOf(top->transform())) continue;
        ++widgets;
        const Vec2 size = ui::canvasSize(*n.canvas, screen);
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (int i = 0; i < 4; ++i) {
            const Vec2 p = n.corner(i);
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        constexpr float kSlack = 0.5f;
        if (x0 >= -kSlack && y0 >= -kSlack && x1 <= size.x + kSlack && y1 <= size.y + kSlack) continue;
        if (++outside > 6) continue;
        char where[128];
        std::snprintf(where, sizeof where, " (%.0f..%.0f x %.0f..%.0f of %.0f x %.0f)", x0, x1, y0, y1,
                      size.x, size.y);
        out += (out.empty() ? "" : ", ") + pathBelow(*n.object, *top) + where;
    }
    if (outside > 6) out += ", and " + std::to_string(outside - 6) + " more";
    c.expectation(widgets > 0 && outside == 0, c.args()[0] + " shown and inside the screen",
                  widgets == 0 ? "nothing of it shown" : "outside: " + out);
}

const bool registered =
    registerExpectation("inside", inside) &&
    registerCommand("press", [](Context& c) { act(c, Act::Press, "usage: press TARGET"); }) &&
    registerCommand("release", [](Context& c) { act(c, Act::Release, "usage: release TARGET"); }) &&
    registerCommand("click", [](Context& c) { act(c, Act::Click, "usage: click TARGET"); });

} // namespace
} // namespace rl::automation
