#include "frontend/menu_keys.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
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

Vec4 rectOf(const Button& b) {
    const RectTransform* rt = b.GetComponent<RectTransform>();
    return rt != nullptr ? rt->canvasRect() : Vec4{0, 0, 0, 0};
}

void collect(const GameObject& root, std::vector<Button*>& out) {
    std::vector<Button*> found;
    root.GetComponentsInChildren<Button>(found);
    for (Button* b : found)
        if (b->usable()) out.push_back(b);
}

bool contains(const std::vector<Button*>& all, const Button* b) {
    return b != nullptr && std::find(all.begin(), all.end(), b) != all.end();
}

// The key names that mean one thing, from the keyboard and from a game controller.
constexpr std::initializer_list<const char*> kUp = {"up", "joystick dpad up", "joystick axis up"};
constexpr std::initializer_list<const char*> kDown = {"down", "joystick dpad down", "joystick axis down"};
constexpr std::initializer_list<const char*> kLeft = {"left", "joystick dpad left", "joystick axis left"};
constexpr std::initializer_list<const char*> kRight = {"right", "joystick dpad right", "joystick axis right"};
constexpr std::initializer_list<const char*> kPress = {"return", "enter", "space", "joystick button 0"};

// True when one of `names` went down this frame; the UI takes every one of them that did.
bool took(InputState& in, std::initializer_list<const char*> names) {
    bool any = false;
    for (const char* n : names)
        if (in.GetKeyDown(n)) {
            in.takeKey(n);
            any = true;
        }
    return any;
}

} // namespace

void MenuKeys::Awake() {
    ui::ensureEvents(world());
    world().service<ui::UiEventSystem>().addKeyTaker(*this, *this);
}

void MenuKeys::OnDisable() {
    ringShown = false;
}

GameObject* MenuKeys::openModal() const {
    for (auto it = modals.rbegin(); it != modals.rend(); ++it)
        if (*it && (*it)->activeInHierarchy()) return it->get();
    return nullptr;
}

GameObject* MenuKeys::keyPanel() const {
    return isActiveAndEnabled() ? openModal() : nullptr;
}

Button* MenuKeys::backButtonOf(const GameObject* modal) const {
    for (std::size_t i = 0; i < modals.size() && i < backButtons.size(); ++i)
        if (modals[i].get() == modal) return backButtons[i].get();
    return nullptr;
}

std::vector<Button*> MenuKeys::candidates() const {
    std::vector<Button*> out;
    if (GameObject* open = openModal()) {
        collect(*open, out);
        return out;
    }
    if (panelsOnly) return out;
    for (Button* b : world().FindObjectsOfType<Button>())
        if (b->usable()) out.push_back(b);
    return out;
}

void MenuKeys::move(float dx, float dy) {
    const std::vector<Button*> all = candidates();
    if (all.empty()) return;
    Button* current = focusedButton.get();
    if (!contains(all, current)) {
        // The first press only shows where the focus is.
        focusedButton = contains(all, first.get()) ? first.get() : all.front();
        return;
    }
    // The nearest button ahead, where the sideways gap counts double, so that a step stays in its
    // row or column when it can. Distances are between the two buttons' edges, not their centres:
    // a button that lies across the same column (or row) is straight ahead, however wide either
    // is (from a tab at the right, Down goes to the wide button under it, not to a small one
    // further down; Right goes to the next tab, not to a button of the row below).
    const Vec2 from = centre(*current);
    const Vec4 own = rectOf(*current);
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Button* b : all) {
        if (b == current) continue;
        const Vec2 d = centre(*b) - from;
        const float ahead = d.x * dx + d.y * dy;
        if (ahead <= 1.0f) continue;
        const Vec4 r = rectOf(*b);
        // Moving up or down, the gap is along x; moving left or right, along y.
        const bool vertical = std::fabs(dy) > std::fabs(dx);
        const float lo0 = vertical ? own.x : own.y, hi0 = lo0 + (vertical ? own.z : own.w);
        const float lo1 = vertical ? r.x : r.y, hi1 = lo1 + (vertical ? r.z : r.w);
        const float side = std::max({0.0f, lo1 - hi0, lo0 - hi1});
        // How far ahead, edge to edge (the centres break ties between buttons that overlap).
        const float near0 = vertical ? (dy > 0 ? own.y + own.w : own.y) : (dx > 0 ? own.x + own.z : own.x);
        const float near1 = vertical ? (dy > 0 ? r.y : r.y + r.w) : (dx > 0 ? r.x : r.x + r.z);
        const float edge = std::max(0.0f, (near1 - near0) * (vertical ? dy : dx));
        const float score = edge + 2.0f * side + 0.1f * ahead;
        if (score < bestScore) {
            bestScore = score;
            best = b;
        }
    }
    if (best != nullptr) focusedButton = best;
}

void MenuKeys::step(int by) {
    std::vector<Button*> all = candidates();
    if (all.empty()) return;
    // Reading order: rows from the top (centres within half a row count as one row), then left
    // to right.
    std::stable_sort(all.begin(), all.end(), [](const Button* a, const Button* b) {
        const Vec2 ca = centre(*a), cb = centre(*b);
        if (std::fabs(ca.y - cb.y) > 20.0f) return ca.y > cb.y;
        return ca.x < cb.x;
    });
    const auto it = std::find(all.begin(), all.end(), focusedButton.get());
    if (it == all.end()) {
        focusedButton = contains(all, first.get()) ? first.get() : all.front();
        return;
    }
    const auto n = static_cast<long>(all.size());
    const long at = ((it - all.begin()) + by % n + n) % n;
    focusedButton = all[static_cast<std::size_t>(at)];
}

void MenuKeys::keepFocusReachable() {
    GameObject* open = openModal();
    if (open != panel_.get()) {
        // A panel opened over the screen (or over another panel), or the open one closed: the
        // panels that closed give back the focus they took, the one that opened takes it.
        Ref<Button> restore;
        while (!stack_.empty() && stack_.back().panel.get() != open &&
               !(stack_.back().panel && stack_.back().panel->activeInHierarchy())) {
            restore = stack_.back().focusBefore;
            stack_.pop_back();
        }
        if (open != nullptr && (stack_.empty() || stack_.back().panel.get() != open))
            stack_.push_back({Ref<GameObject>(open), focusedButton});
        if (restore && contains(candidates(), restore.get())) focusedButton = restore;
        panel_ = open;
        // The ring follows into the panel (and back out) when the keys are in use; a riding
        // screen's panel came by itself (an objective, an outcome) and shows it at once, so that
        // Enter answers it.
        if (panelsOnly) ringShown = open != nullptr;
    }
    const std::vector<Button*> all = candidates();
    if (all.empty() || contains(all, focusedButton.get())) return;
    // Nothing under the ring can be pressed any more: the panel's first button, or the screen's.
    focusedButton = contains(all, first.get()) ? first.get() : all.front();
}

void MenuKeys::takeKeys(World& world) {
    InputState& in = world.input();
    // A finger on the screen: the ring goes until the keys are used again.
    if (in.GetMouseButtonDown(0) || (in.touchCount() > 0 && in.GetTouch(0).phase == TouchPhase::Began)) {
        ringShown = false;
        in.setMenusByKeys(false);
    }
    GameObject* open = openModal();
    if (panelsOnly && open == nullptr) {
        ringShown = false;
        panel_ = nullptr;
        stack_.clear();
        return;
    }
    keepFocusReachable();
    // Keys brought the player here from the screen before: the ring is already where they act.
    if (in.GetKeyDown("escape")) in.setMenusByKeys(true);
    if (!ringShown && in.menusByKeys() && focusedButton.get() != nullptr) ringShown = true;

    // Escape (B on a controller) is the open panel's way out, when it has one.
    if (open != nullptr && in.GetKeyDown("escape"))
        if (Button* back = backButtonOf(open); back != nullptr && back->usable()) {
            in.takeKey("escape");
            back->tap();
            return;
        }

    const bool shift = in.GetKey("left shift") || in.GetKey("right shift");
    float dx = 0, dy = 0;
    int by = 0;
    if (took(in, kUp)) dy += 1;
    if (took(in, kDown)) dy -= 1;
    if (took(in, kLeft)) dx -= 1;
    if (took(in, kRight)) dx += 1;
    if (took(in, {"tab"})) by = shift ? -1 : 1;
    const bool pressed = took(in, kPress);
    if (dx != 0 || dy != 0 || by != 0 || pressed) in.setMenusByKeys(true);
    if (!ringShown) {
        // The first key only shows where the focus is.
        if (dx != 0 || dy != 0 || by != 0 || pressed) ringShown = focusedButton.get() != nullptr;
        return;
    }
    if (dx != 0 || dy != 0) move(dx, dy);
    if (by != 0) step(by);
    if (pressed)
        if (Button* b = focusedButton.get(); contains(candidates(), b)) b->tap();
}

void MenuKeys::LateUpdate() {
    // Panels opened or closed by this frame's buttons and rules: the ring follows at once.
    GameObject* open = openModal();
    if (!panelsOnly || open != nullptr) keepFocusReachable();
    if (!focusRing) return;
    Button* b = focusedButton.get();
    const bool reachable =
        b != nullptr && b->usable() &&
        (open == nullptr ? !panelsOnly : b->gameObject().transform().IsChildOf(open->transform()));
    const bool show = ringShown && reachable;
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
    t.field("backButtons", &MenuKeys::backButtons);
    t.field("panelsOnly", &MenuKeys::panelsOnly);
    t.kept("focusedButton", &MenuKeys::focusedButton);
    t.kept("ringShown", &MenuKeys::ringShown);
});

} // namespace rl
