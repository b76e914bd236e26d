#include "platform/ui/ui_events.hpp"

#include "platform/core/game_object.hpp"
#include "platform/input/input.hpp"
#include <algorithm>

#include "platform/ui/button_shortcut.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/widgets.hpp"

namespace rl::ui {

// The world keeps its services until after its objects and systems are gone, so the system never
// has to unregister itself.
UiEventSystem::UiEventSystem(World& world) {
    world.addSystem(this);
}

void ensureEvents(World& world) {
    (void)world.service<UiEventSystem>();
}

void UiEventSystem::frameStart(World& world) {
    pointer(world);
    keyTakers(world);
    shortcuts(world);
}

namespace {
Button* buttonOf(GameObject* target) {
    return target ? target->GetComponentInParent<Button>() : nullptr;
}
Toggle* toggleOf(GameObject* target) {
    return target ? target->GetComponentInParent<Toggle>() : nullptr;
}

Slider* sliderOf(GameObject* target) {
    Slider* s = target ? target->GetComponentInParent<Slider>() : nullptr;
    return s != nullptr && s->interactable && s->isActiveAndEnabled() ? s : nullptr;
}

// A bar under the pointer follows it: the value where the pointer stands along the bar.
void drag(Slider& s, const std::vector<UiNode>& nodes, Vec2 at) {
    for (const UiNode& n : nodes) {
        if (n.object != &s.gameObject() || n.box.z <= 0) continue;
        const Vec2 q = n.toCanvas.inverse().apply(at / n.scale);
        const float f = std::clamp((q.x - n.box.x) / n.box.z, 0.0f, 1.0f);
        s.value = s.minValue + f * (s.maxValue - s.minValue);
        return;
    }
}

// A panel opened over a held button (the pause panel over the throttle) stands between it and the
// finger: the topmost target at the button's middle is no longer the button or part of it.
bool covered(const Button& b, const std::vector<UiNode>& nodes) {
    for (const UiNode& n : nodes) {
        if (n.object != &b.gameObject()) continue;
        const Vec2 middle = (n.corner(0) + n.corner(2)) * 0.5f * n.scale;
        GameObject* top = hitTarget(nodes, middle);
        return top != nullptr && buttonOf(top) != &b;
    }
    return false; // not laid out: hidden, and OnDisable has let go already
}

void flip(Toggle* t) {
    if (t && t->interactable && t->isActiveAndEnabled()) t->setIsOn(!t->isOn);
}
} // namespace

void UiEventSystem::pointer(World& world) {
    InputState& in = world.input();
    // The first touch is the pointer; without one, the left mouse button (the window's mouse also
    // makes a touch, so this is for producers that only move the mouse, like the automation runner).
    bool present = false, began = false, ended = false, canceled = false;
    Vec2 at = in.mousePosition();
    if (in.touchCount() > 0) {
        const Touch t = in.GetTouch(0);
        present = true;
        at = t.position;
        began = t.phase == TouchPhase::Began;
        ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        canceled = t.phase == TouchPhase::Canceled;
    } else if (in.GetMouseButton(0) || in.GetMouseButtonDown(0) || in.GetMouseButtonUp(0)) {
        present = true;
        began = in.GetMouseButtonDown(0);
        ended = in.GetMouseButtonUp(0) || !in.GetMouseButton(0);
    }
    // Headless there is no mouse to hover with: without a pointer there is nothing to do.
    if (!present && !touching_ && world.headless) return;
    std::vector<UiNode> nodes = layout(world, in.screenSize());

    if (present) {
        GameObject* under = hitTarget(nodes, at);
        if (began || (!touching_ && ended)) {
            // A press that began and ended between two frames still presses first.
            touching_ = true;
            pressedTarget_ = under;
            pressed_ = nullptr;
            if (Button* b = buttonOf(under); b && b->usable()) {
                pressed_ = b;
                b->press();
            }
            dragged_ = sliderOf(under);
        }
        if (Slider* s = dragged_.get(); s != nullptr && touching_) drag(*s, nodes, at);
        // Covered while held: the button lets go without a click, as it does when hidden, and the
        // finger holds nothing until it lifts (resuming does not find the throttle still open).
        if (Button* b = pressed_.get(); b != nullptr && touching_ && !ended && covered(*b, nodes)) {
            pressed_ = nullptr;
            b->release();
        }
        if (ended && touching_) {
            touching_ = false;
            dragged_ = nullptr;
            Button* b = pressed_.get();
            pressed_ = nullptr;
            if (b) {
                b->release();
                if (!canceled && buttonOf(under) == b) b->click();
            }
            if (!canceled && pressedTarget_ && toggleOf(under) == toggleOf(pressedTarget_.get()))
                flip(toggleOf(under));
            pressedTarget_ = nullptr;
        }
    } else if (touching_) {
        // The pointer vanished without an end (input released everything): let go without a click.
        touching_ = false;
        dragged_ = nullptr;
        if (Button* b = pressed_.get()) b->release();
        pressed_ = nullptr;
        pressedTarget_ = nullptr;
    }

    // Highlight: the button under the pointer.
    Button* over = buttonOf(hitTarget(nodes, at));
    if (over != hovered_.get()) {
        if (Button* old = hovered_.get()) old->setHovered(false);
        hovered_ = over;
    }
    if (over) over->setHovered(over->usable());
}

void UiEventSystem::addShortcut(ButtonShortcut& s) {
    shortcuts_.emplace_back(&s);
}

void UiEventSystem::addKeyTaker(Component& component, KeyTaker& taker) {
    takers_.push_back(Taker{Ref<Component>(&component), &taker});
}

void UiEventSystem::keyTakers(World& world) {
    std::erase_if(takers_, [](const Taker& t) { return !t.component; });
    keyPanel_ = nullptr;
    // Copied: answering a key may load a scene or wake another taker.
    std::vector<Taker>& takers = takersNow_;
    takers.assign(takers_.begin(), takers_.end());
    for (const Taker& t : takers)
        if (t.component && t.component->isActiveAndEnabled() && t.taker->capturesKeys()) {
            t.taker->takeKeys(world);
            keyPanel_ = t.taker->keyPanel();
            return;
        }
    for (const Taker& t : takers) {
        if (!t.component || !t.component->isActiveAndEnabled()) continue;
        t.taker->takeKeys(world);
        if (!keyPanel_) keyPanel_ = t.taker->keyPanel();
    }
}

namespace {
bool inside(const GameObject& go, const GameObject& panel) {
    for (const Transform* t = &go.transform(); t != nullptr; t = t->parent())
        if (&t->gameObject() == &panel) return true;
    return false;
}
} // namespace

void UiEventSystem::shortcuts(World& world) {
    (void)world;
    // Destroyed shortcuts read as null and are dropped; inactive ones wait, as a scene search
    // would have skipped them.
    std::erase_if(shortcuts_, [](const Ref<ButtonShortcut>& s) { return !s; });
    const GameObject* panel = keyPanel_.get();
    std::vector<Ref<ButtonShortcut>>& live = liveNow_;
    live.clear();
    for (std::size_t i = 0; i < shortcuts_.size(); ++i) {
        ButtonShortcut* s = shortcuts_[i].get();
        if (!s->gameObject().activeInHierarchy()) continue;
        if (panel != nullptr && !inside(s->gameObject(), *panel))
            s->letGo();
        else
            live.emplace_back(s);
    }
    // Every press first, then every release (see ButtonShortcut). Handles, not pointers: a button's
    // events may destroy a shortcut.
    for (const Ref<ButtonShortcut>& s : live)
        if (s) s->pollPress();
    for (const Ref<ButtonShortcut>& s : live)
        if (s) s->pollRelease();
}

} // namespace rl::ui
