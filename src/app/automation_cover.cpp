// Automation words for what covers what on screen, at the size "screen W H" set:
//   expect unbannered TARGET          every shown button, toggle and slider under TARGET lies clear of
//                                     the ad banners up on screen (at least one must be up)
//   expect nobanner                   no ad banner on screen
//   expect uncovered OBJECT by TARGET the world object, as the main camera shows it, stands in view and
//                                     outside every shown text and (at least half opaque) image under
//                                     TARGET (a card over the rider)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/automation_ext.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/render/render_components.hpp"
#include "platform/sdk/ad_overlay.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/widgets.hpp"

namespace rl::automation {
namespace {

struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f; // screen pixels, origin bottom-left
    [[nodiscard]] bool overlaps(const Box& o) const {
        return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    [[nodiscard]] bool contains(Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

// A laid-out widget's extent in screen pixels.
Box screenBox(const ui::UiNode& n) {
    Box b;
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = n.corner(i) * n.scale;
        b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

bool under(const GameObject& go, const GameObject& top) {
    return &go == &top || go.transform().IsChildOf(top.transform());
}

bool pressable(const GameObject& go) {
    if (go.GetComponent<Button>() || go.GetComponent<Toggle>()) return true;
    const Slider* s = go.GetComponent<Slider>();
    return s != nullptr && s->interactable;
}

std::string describe(const std::string& name, const Box& b) {
    char where[128];
    std::snprintf(where, sizeof where, " (%.0f..%.0f x %.0f..%.0f)", b.x0, b.x1, b.y0, b.y1);
    return name + where;
}

void unbannered(Context& c) {
    if (c.args().size() != 1) return c.error("usage: expect unbannered TARGET");
    GameObject* top = c.object(c.args()[0]);
    if (!top) return;
    const Vec2 screen = c.world().input().screenSize();
    // The overlay measures from the top left, the UI from the bottom left.
    std::vector<Box> banners;
    for (const sdk::AdRect& r : sdk::adOverlayLayout(sdk::adOverlayState(c.world()), screen).banners)
        banners.push_back(Box{r.min.x, screen.y - r.max.y, r.max.x, screen.y - r.min.y});
    if (banners.empty())
        return c.expectation(false, "a banner up over " + c.args()[0], "no banner on screen");
    std::string covered;
    int buttons = 0;
    for (const ui::UiNode& n : ui::layout(c.world(), screen)) {
        if (!under(*n.object, *top) || !pressable(*n.object)) continue;
        ++buttons;
        const Box b = screenBox(n);
        for (const Box& banner : banners)
            if (b.overlaps(banner)) {
                covered += (covered.empty() ? "" : ", ") + describe(n.object->name, b);
                break;
            }
    }
    c.expectation(buttons > 0 && covered.empty(), "every button of " + c.args()[0] + " clear of the banner",
                  buttons == 0 ? "no button of it shown" : "under the banner: " + covered);
}

void nobanner(Context& c) {
    if (!c.args().empty()) return c.error("usage: expect nobanner");
    const std::size_t up = sdk::adOverlayState(c.world()).banners.size();
    c.expectation(up == 0, "no banner on screen", std::to_string(up) + " up");
}

// A widget that hides what lies behind it: a text, or an image at least half opaque (a screen
// dimmed under a dialog, or a clear full-screen catcher of clicks, still shows the scene).
bool hides(const GameObject& go) {
    if (const Text* t = go.GetComponent<Text>()) return !t->text.empty();
    const Image* i = go.GetComponent<Image>();
    return i != nullptr && i->color.a >= 0.5f;
}

// Where the main camera shows a world point, in screen pixels from the bottom left; false behind it.
bool onScreen(const Camera& cam, Vec3 world, Vec2 screen, Vec2& out) {
    const Transform& t = cam.transform();
    const Vec3 local = glm::inverse(t.rotation()) * (world - t.position()); // +z ahead
    if (local.z <= cam.nearClipPlane) return false;
    const float tanHalf = std::tan(std::clamp(cam.fieldOfView, 1.0f, 179.0f) * 0.5f * math::Deg2Rad);
    const float aspect = screen.y > 0 ? screen.x / screen.y : 1.0f;
    const Vec2 ndc{local.x / (local.z * tanHalf * aspect), local.y / (local.z * tanHalf)};
    out = Vec2{(ndc.x + 1) * 0.5f * screen.x, (ndc.y + 1) * 0.5f * screen.y};
    return true;
}

void uncovered(Context& c) {
    const auto& a = c.args();
    if (a.size() != 3 || a[1] != "by") return c.error("usage: expect uncovered OBJECT by TARGET");
    GameObject* thing = c.object(a[0]);
    GameObject* top = c.object(a[2]);
    if (!thing || !top) return;
    const Vec2 screen = c.world().input().screenSize();
    const Camera* cam = Camera::main();
    Vec2 at{0, 0};
    if (!cam) return c.expectation(false, a[0] + " in view", "no camera");
    if (!onScreen(*cam, thing->transform().position(), screen, at) || at.x < 0 || at.y < 0 ||
        at.x > screen.x || at.y > screen.y)
        return c.expectation(false, a[0] + " in view", "out of the camera's view");
    std::string over;
    for (const ui::UiNode& n : ui::layout(c.world(), screen)) {
        if (!under(*n.object, *top) || !hides(*n.object)) continue;
        if (const Box b = screenBox(n); b.contains(at)) {
            over = describe(n.object->name, b);
            break;
        }
    }
    char where[64];
    std::snprintf(where, sizeof where, " (at %.0f, %.0f)", at.x, at.y);
    c.expectation(over.empty(), a[0] + where + " not covered by " + a[2], "under " + over);
}

const bool registered = registerExpectation("unbannered", unbannered) &&
                        registerExpectation("nobanner", nobanner) &&
                        registerExpectation("uncovered", uncovered);

} // namespace
} // namespace rl::automation
