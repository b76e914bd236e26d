/*
 * Flattens the widget trees of the enabled canvases into a list in draw order, and finds the
 * widget under a point by searching that list from its end. Each canvas is sized for the screen
 * and its tree walked from the root: a rect is placed in its parent's box, then its rotation and
 * scale join the transform it inherits. Boxes stay unrotated, so a hit test takes the point back
 * through the inverse transform instead.
 */
#include "platform/ui/ui_layout.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/widgets.hpp"

namespace rl::ui {

Affine2 Affine2::operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Affine2 Affine2::inverse() const {
    float det = a * d - b * c;
    if (std::abs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0}; // a widget scaled to nothing hits nothing
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The offset goes through the inverted linear part too: scaling by 2 and moving by 10 takes 5
    // to 20, and the inverse, 0.5 and -5, takes 20 back to 5.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Affine2 Affine2::rotateScale(float degreesCcw, Vec2 s) {
    float r = degreesCcw * math::Deg2Rad;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, 0, 0};
}

float canvasScale(const Canvas& canvas, Vec2 screen) {
    Vec2 ref = canvas.referenceResolution;
    // The logarithms below need positive ratios.
    if (ref.x <= 0 || ref.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    // Halfway between matching width and matching height, in log space, so wide and tall windows
    // both keep the layout's proportions.
    return std::exp(0.5f * (std::log(screen.x / ref.x) + std::log(screen.y / ref.y)));
}

Vec2 canvasSize(const Canvas& canvas, Vec2 screen) {
    if (screen.x <= 0 || screen.y <= 0) return canvas.referenceResolution;
    // Neither side need match the reference: 2560x720 against 1280x720 has scale 1.41, so the
    // canvas is about 1810x509 units.
    return screen / canvasScale(canvas, screen);
}

bool UiNode::contains(Vec2 p) const {
    Vec2 q = toCanvas.inverse().apply(p);
    return q.x >= box.x && q.x <= box.x + box.z && q.y >= box.y && q.y <= box.y + box.w;
}

Vec2 UiNode::corner(int i) const {
    float x = (i == 1 || i == 2) ? box.x + box.z : box.x;
    float y = (i >= 2) ? box.y + box.w : box.y;
    return toCanvas.apply({x, y});
}

namespace {} // namespace

Vec4 placeRect(const RectTransform& rt, Vec4 parent) {
    float minX = parent.x + rt.anchorMin.x * parent.z, maxX = parent.x + rt.anchorMax.x * parent.z;
    float minY = parent.y + rt.anchorMin.y * parent.w, maxY = parent.y + rt.anchorMax.y * parent.w;
    // sizeDelta adds to the span between the anchors, and is the whole size when they coincide.
    // Anchors 0 and 1 in a parent 200 wide with sizeDelta -20 give 180; with a centred pivot and
    // no offset, x is 10.
    float w = (maxX - minX) + rt.sizeDelta.x;
    float h = (maxY - minY) + rt.sizeDelta.y;
    // The pivot sits at the anchor box's point under the pivot, moved by the anchored position.
    float px = minX + (maxX - minX) * rt.pivot.x + rt.anchoredPosition.x;
    float py = minY + (maxY - minY) * rt.pivot.y + rt.anchoredPosition.y;
    return {px - rt.pivot.x * w, py - rt.pivot.y * h, w, h};
}

namespace {

Affine2 localTransform(const RectTransform& rt, Vec4 box) {
    const Transform& t = rt.transform();
    float angle = math::EulerAngles(t.localRotation()).z;
    Vec2 s(t.localScale().x, t.localScale().y);
    if (angle == 0 && s == Vec2(1, 1)) return {};
    Vec2 pivot(box.x + rt.pivot.x * box.z, box.y + rt.pivot.y * box.w);
    // Read from the right: the pivot moves to the origin, the widget turns and scales there, and
    // the pivot moves back.
    return Affine2::translate(pivot) * Affine2::rotateScale(angle, s) * Affine2::translate(-pivot);
}

void walk(GameObject& go, const Canvas& canvas, float scale, Vec4 parentBox, const Affine2& parentXf,
          std::vector<UiNode>& out) {
    if (!go.activeInHierarchy()) return;
    auto* rt = go.GetComponent<RectTransform>();
    Vec4 box = parentBox;
    Affine2 xf = parentXf;
    // An object without a rect, or the canvas itself, adds no node and hands its parent's box and
    // transform on to its children.
    if (rt != nullptr && go.GetComponent<Canvas>() == nullptr) {
        box = placeRect(*rt, parentBox);
        xf = parentXf * localTransform(*rt, box);
        out.push_back(UiNode{&go, rt, &canvas, box, xf, scale});
    }
    for (Transform* ch : go.transform().children()) {
        // A nested canvas is laid out on its own, in its sorting order.
        if (ch->gameObject().GetComponent<Canvas>() != nullptr) continue;
        walk(ch->gameObject(), canvas, scale, box, xf, out);
    }
}

} // namespace

std::vector<UiNode> layout(World& world, Vec2 screen) {
    std::vector<Canvas*> canvases = world.FindObjectsOfType<Canvas>();
    std::erase_if(canvases, [](Canvas* c) { return !c->enabled(); });
    // Stable, so canvases with equal sorting order stay in the order they were found.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<UiNode> out;
    for (Canvas* c : canvases) {
        Vec2 size = canvasSize(*c, screen);
        walk(c->gameObject(), *c, canvasScale(*c, screen), Vec4(0, 0, size.x, size.y), Affine2{}, out);
    }
    return out;
}

namespace {
bool isRaycastTarget(const GameObject& go) {
    if (auto* img = go.GetComponent<Image>(); img && img->enabled() && img->raycastTarget) return true;
    // Unlike a Slider, a Button or Toggle counts even when it is not interactable, so it still
    // blocks what lies below.
    if (auto* b = go.GetComponent<Button>(); b && b->enabled()) return true;
    if (auto* t = go.GetComponent<Toggle>(); t && t->enabled()) return true;
    if (auto* s = go.GetComponent<Slider>(); s && s->enabled() && s->interactable) return true;
    return false;
}
} // namespace

GameObject* hitTarget(const std::vector<UiNode>& nodes, Vec2 screenPoint) {
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (!isRaycastTarget(*it->object)) continue;
        // Canvases can differ in scale, so the pixel position is converted for each node.
        if (!it->contains(screenPoint / it->scale)) continue;
        return it->object;
    }
    return nullptr;
}

} // namespace rl::ui
