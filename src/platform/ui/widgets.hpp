#pragma once
// UI widgets as plain component state. They exist headless; the UI backend draws them when a
// window exists. Layout is in the reference resolution (1280x720) of the canvas.
#include <string>
#include <vector>

#include "platform/core/asset.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/reflect/binding.hpp"

namespace rl {

class Texture;

// The root of a UI tree; its children with RectTransforms are laid out over the screen.
class Canvas : public Component {
public:
    int sortingOrder = 0;
    Vec2 referenceResolution{1280, 720};
    void Awake() override; // starts the world's UI events
};

// Rect layout: anchors (0..1 of the parent rect), pivot, size and offset, as a designer sets them.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    // The laid-out rectangle in canvas units, origin bottom-left: (x, y, width, height).
    [[nodiscard]] Vec4 canvasRect() const;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Component {
public:
    std::string text;
    int fontSize = 24;
    Color color{1, 1, 1, 1};
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
};

// Spinner: an arc with a fading tail, so its turn shows; Coin, Lock, Speaker and Gear: icons drawn in
// the image's colour. Outline: the edge of a rounded rectangle, as wide as a tenth of its shorter side
// (the focus ring).
enum class ImageShape {
    Rect,
    RoundedRect,
    Circle,
    Triangle,
    Ring,
    Needle,
    Arrow,
    Spinner,
    Coin,
    Lock,
    Speaker,
    Gear,
    Outline
};
enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public Component {
public:
    Color color{1, 1, 1, 1};
    ImageShape shape = ImageShape::Rect;
    Ref<Texture> texture;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1; // 0..1, with a fill method
    bool raycastTarget = true;
};

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

// A clickable widget. Click fires on release over the button after a press on it; held controls
// (throttle, steering) bind to press and release instead.
class Button : public Component {
public:
    bool interactable = true;
    ColorBlock colors;
    std::vector<EventBinding> onClick;
    std::vector<EventBinding> onPress;   // pointer went down on it
    std::vector<EventBinding> onRelease; // pointer went up after pressing it

    // Pointer actions, as the UI backend and the automation runner deliver them. A button that is
    // not interactable, or not active and enabled, ignores them. A pointer click is press(),
    // release(), then click() when the pointer is still over the button; tap() does all three.
    // A release after a press always reaches onRelease (even if the button stopped being
    // interactable meanwhile), so a held control never sticks; a held button that is hidden or
    // disabled releases at once.
    void press();
    void release();
    void click();
    void tap();
    [[nodiscard]] bool usable() const; // interactable, active and enabled
    // The tint of the button's look for its state: disabled, pressed, highlighted or normal.
    [[nodiscard]] Color currentTint() const;
    void OnDisable() override;
    [[nodiscard]] bool isPressed() const { return pressed_; }
    [[nodiscard]] bool isHovered() const { return hovered_; }
    void setHovered(bool h) { hovered_ = h; }
    // Code-side listeners, for components that wire buttons at run time.
    std::vector<std::function<void()>> clickListeners;

private:
    bool pressed_ = false;
    bool hovered_ = false;
};

class Slider : public Component {
public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool interactable = false;
    Color fillColor{0.2f, 0.8f, 0.3f, 1};
    Color backgroundColor{0.15f, 0.15f, 0.15f, 0.8f};
    [[nodiscard]] float normalizedValue() const;
};

class Toggle : public Component {
public:
    bool isOn = true;
    bool interactable = true;
    std::vector<EventBinding> onValueChanged;
    void setIsOn(bool on); // fires onValueChanged when it changes
};

} // namespace rl
