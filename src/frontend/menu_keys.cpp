#include "frontend/menu_keys.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/game_object.hpp"
#include "platform/input/input.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"

namespace rl {
namespace {

Vec2 centre(const Button& b) {
    const RectTransform* rt = b.GetComponent<RectTransform>();
    if (rt == nullptr) return Vec2{0, 0};
    const Vec4 r = rt->canvasRect();
    return Vec2{r.x + r.z * 0.5f, r.y + r.w * 0.5f};
}

void collect(const GameObject& root, std::vector<Button*>& out) {
    std::vector<Button*> found;
    root.GetComponentsInChildren<Button>(found);
    for (Button* b : found)
        if (b->interactable && b->isActiveAndEnabled()) out.push_back(b);
}

} // namespace

std::vector<Button*> MenuKeys::candidates() const {
    std::vector<Button*> out;
    for (auto it = modals.rbegin(); it != modals.rend(); ++it) {
        if (*it && (*it)->activeInHierarchy()) {
            collect(**it, out);
            return out;
        }
    }
    for (Button* b : world().FindObjectsOfType<Button>())
        if (b->interactable && b->isActiveAndEnabled()) out.push_back(b);
    return out;
}

void MenuKeys::move(float dx, float dy) {
    const std::vector<Button*> all = candidates();
    if (all.empty()) return;
    auto among = [&all](const Button* b) { return std::find(all.begin(), all.end(), b) != all.end(); };
    Button* current = focused_.get();
    if (!among(current)) {
        // The first press only shows where the focus is.
        focused_ = among(first.get()) ? first.get() : all.front();
        return;
    }
    // The nearest button ahead, where sideways distance counts double, so that a step stays in
    // its row or column when it can.
    const Vec2 from = centre(*current);
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Button* b : all) {
        if (b == current) continue;
        const Vec2 d = centre(*b) - from;
        const float ahead = d.x * dx + d.y * dy;
        if (ahead <= 1.0f) continue;
        const float side = std::fabs(d.x * dy - d.y * dx);
        const float score = ahead + 2.0f * side;
        if (score < bestScore) {
            bestScore = score;
            best = b;
        }
    }
    if (best != nullptr) focused_ = best;
}

void MenuKeys::Update() {
    auto down = [](const char* key, const char* pad) {
        return Input::GetKeyDown(key) || Input::GetKeyDown(pad);
    };
    if (down("up", "joystick dpad up")) move(0, 1);
    if (down("down", "joystick dpad down")) move(0, -1);
    if (down("left", "joystick dpad left")) move(-1, 0);
    if (down("right", "joystick dpad right")) move(1, 0);
    if (down("return", "joystick button 0") || down("keypad enter", "space")) {
        Button* b = focused_.get();
        const std::vector<Button*> all = candidates();
        if (std::find(all.begin(), all.end(), b) != all.end())
            b->click();
        else
            move(0, 0);
    }
}

void MenuKeys::LateUpdate() {
    if (!focusRing) return;
    Button* b = focused_.get();
    const bool show = b != nullptr && b->interactable && b->isActiveAndEnabled();
    GameObject& ring = focusRing->gameObject();
    if (ring.activeSelf() != show) ring.SetActive(show);
    if (!show) return;
    const RectTransform* rt = b->GetComponent<RectTransform>();
    if (rt == nullptr) return;
    const Vec4 r = rt->canvasRect();
    constexpr float margin = 6;
    focusRing->anchorMin = focusRing->anchorMax = focusRing->pivot = Vec2{0, 0};
    focusRing->anchoredPosition = Vec2{r.x - margin, r.y - margin};
    focusRing->sizeDelta = Vec2{r.z + 2 * margin, r.w + 2 * margin};
}

static const Registrar<MenuKeys> reg("MenuKeys", [](TypeBuilder<MenuKeys>& t) {
    t.field("first", &MenuKeys::first);
    t.field("focusRing", &MenuKeys::focusRing);
    t.field("modals", &MenuKeys::modals);
});

} // namespace rl
