// Automation words for the UI: press, release and click a widget by target, as a finger would.
// A Button gets its events (a button that is not interactable, or not active, ignores them, as it
// ignores a finger); a Toggle flips on click. The mouse's "mouse down|up X Y" and "touch ..." words
// go through the pointer hit-testing instead.
#include "app/automation_ext.hpp"
#include "platform/core/game_object.hpp"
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

const bool registered =
    registerCommand("press", [](Context& c) { act(c, Act::Press, "usage: press TARGET"); }) &&
    registerCommand("release", [](Context& c) { act(c, Act::Release, "usage: release TARGET"); }) &&
    registerCommand("click", [](Context& c) { act(c, Act::Click, "usage: click TARGET"); });

} // namespace
} // namespace rl::automation
