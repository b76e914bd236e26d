#pragma once
// Pointer and key events for the widgets, headless as in a window: the first touch (the mouse in a
// window) presses, releases and clicks buttons and flips toggles; the mouse without a press
// highlights the button under it; an interactable slider follows the pointer that holds it; key takers (the
// menus' keyboard focus) answer the keys they use; ButtonShortcut keys press and release their buttons. It
// runs at the start of each frame, before the scene's components, on the input of that frame, in that order:
// pointer, key takers, shortcuts. While a key taker holds an open panel, the shortcuts outside that panel let
// go and wait, as a finger cannot reach what the panel covers; a button the pointer holds lets go when a
// panel comes up over it. A world gets one as soon as a Canvas wakes.
#include "platform/core/object.hpp"
#include "platform/core/world.hpp"

#include <vector>

namespace rl {
class Button;
class ButtonShortcut;
class Component;
class Slider;
class GameObject;
} // namespace rl

namespace rl::ui {

// A component that answers keys before the scene's components see them (InputState::takeKey for
// the keys it used).
class KeyTaker {
public:
    virtual ~KeyTaker() = default;
    virtual void takeKeys(World& world) = 0;
    // The open panel that holds the keys, if any.
    [[nodiscard]] virtual GameObject* keyPanel() const = 0;
    // True while it waits for any key (a rebinding): it alone is asked this frame.
    [[nodiscard]] virtual bool capturesKeys() const { return false; }
};

class UiEventSystem : public IFrameSystem {
public:
    explicit UiEventSystem(World& world);
    void frameStart(World& world) override;
    // The button the pointer is holding down, if any.
    [[nodiscard]] Button* pressedButton() const { return pressed_.get(); }
    // Shortcuts announce themselves when they wake, so a frame never searches the scene for them.
    void addShortcut(ButtonShortcut& s);
    // `taker` is `component` seen as a KeyTaker; it is dropped once the component is gone.
    void addKeyTaker(Component& component, KeyTaker& taker);
    // The panel that holds the keys this frame (set by the key takers), if any.
    [[nodiscard]] GameObject* keyPanel() const { return keyPanel_.get(); }

private:
    void pointer(World& world);
    void keyTakers(World& world);
    void shortcuts(World& world);
    Ref<Button> pressed_;
    Ref<Button> hovered_;
    Ref<GameObject> pressedTarget_;
    Ref<Slider> dragged_;   // an interactable bar the pointer holds
    bool touching_ = false; // a touch began and has not ended yet
    std::vector<Ref<ButtonShortcut>> shortcuts_;
    struct Taker {
        Ref<Component> component;
        KeyTaker* taker;
    };
    std::vector<Taker> takers_;
    // Working copies, kept so that a frame allocates nothing (see keyTakers and shortcuts).
    std::vector<Taker> takersNow_;
    std::vector<Ref<ButtonShortcut>> liveNow_;
    Ref<GameObject> keyPanel_;
};

// Makes sure `world` dispatches UI events (idempotent).
void ensureEvents(World& world);

} // namespace rl::ui
