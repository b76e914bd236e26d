#pragma once
// Where UI widgets are: canvas scaling, the rect tree and its rotations and scales, the order widgets
// are drawn in and pointer hit-testing. Headless code: the pointer events, the automation runner and
// the ImGui backend all see the same layout.
//
// Units: a canvas has the reference resolution (1280x720) scaled to the screen with an even blend
// of width and height matching, so a 1280x720 screen gives exactly 1280x720 canvas units. Screen and
// canvas coordinates both have their origin at the bottom-left.
#include <vector>

#include "platform/core/math.hpp"

namespace rl {
class World;
class GameObject;
class Canvas;
class RectTransform;
class Button;
} // namespace rl

namespace rl::ui {

// x' = a*x + c*y + tx, y' = b*x + d*y + ty
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    [[nodiscard]] Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    [[nodiscard]] Affine2 operator*(const Affine2& o) const; // this after o
    [[nodiscard]] Affine2 inverse() const;
    static Affine2 translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 rotateScale(float degreesCcw, Vec2 s);
};

// Canvas units per screen pixel and back.
[[nodiscard]] float canvasScale(const Canvas& canvas, Vec2 screen);
[[nodiscard]] Vec2 canvasSize(const Canvas& canvas, Vec2 screen);

// A rect placed in its parent's rect by anchors, pivot, size and anchored position.
[[nodiscard]] Vec4 placeRect(const RectTransform& rt, Vec4 parentBox);

// One laid-out widget: its rect in canvas units before rotation, and the map from that rect's
// space to canvas units (rotations and scales of it and its parents about their pivots).
struct UiNode {
    GameObject* object = nullptr;
    RectTransform* rect = nullptr;
    const Canvas* canvas = nullptr;
    Vec4 box{0, 0, 0, 0}; // x, y, width, height
    Affine2 toCanvas;
    float scale = 1; // screen pixels per canvas unit
    [[nodiscard]] bool contains(Vec2 canvasPoint) const;
    [[nodiscard]] Vec2
    corner(int i) const; // 0 bottom-left, 1 bottom-right, 2 top-right, 3 top-left, in canvas units
};

// Every active widget of every canvas in draw order (canvases by sorting order, then the hierarchy
// depth first, parents before children, so later entries are drawn over earlier ones).
[[nodiscard]] std::vector<UiNode> layout(World& world, Vec2 screen);

// The topmost raycast target (an Image with raycastTarget, or any Button, Toggle or interactable
// Slider) under a pointer at `screenPoint`; the pointer acts on the Button or Toggle on it or on its
// parents. A target without one blocks what lies below.
[[nodiscard]] GameObject* hitTarget(const std::vector<UiNode>& nodes, Vec2 screenPoint);

} // namespace rl::ui
