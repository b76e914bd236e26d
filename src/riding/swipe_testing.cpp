/*
 * Records where a lone finger lands and lifts, then logs the gesture's name when it ends. The
 * threshold is taken from the screen height once, in Start.
 */
#include "riding/swipe_testing.hpp"

#include <cmath>

#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

float SwipeTesting::dragDistanceFor(int screenHeight) {
    // Multiplied before dividing, as 15 / 100 alone would be 0 in integers: 1334 gives 20010 / 100
    // = 200.
    return static_cast<float>(screenHeight * 15 / 100);
}

const char* SwipeTesting::classify(Vec3 first, Vec3 last, float drag) {
    const float dx = std::fabs(last.x - first.x);
    const float dy = std::fabs(last.y - first.y);
    // The distance must be exceeded: with 162, a move of exactly 162 is still a tap. Equal dx and
    // dy count as vertical.
    if (dx > drag || dy > drag) {
        if (dx > dy) return last.x > first.x ? "Right Swipe" : "Left Swipe";
        return last.y > first.y ? "Up Swipe" : "Down Swipe";
    }
    return "Tap";
}

void SwipeTesting::Start() {
    dragDistance = dragDistanceFor(static_cast<int>(Input::state().screenSize().y));
}

void SwipeTesting::Update() {
    if (Input::touchCount() != 1) return;
    Touch t = Input::GetTouch(0);
    const Vec3 p(t.position.x, t.position.y, 0);
    switch (t.phase) {
    case TouchPhase::Began:
        fp = p;
        break;
    case TouchPhase::Moved:
        lp = p;
        break;
    case TouchPhase::Ended:
        // Taken again at the end, so a gesture without a Moved phase does not reuse an older
        // point.
        lp = p;
        log::info(classify(fp, lp, dragDistance));
        break;
    default:
        break;
    }
}

static const Registrar<SwipeTesting> reg("SwipeTesting", [](TypeBuilder<SwipeTesting>& t) {
    t.kept("fp", &SwipeTesting::fp);
    t.kept("lp", &SwipeTesting::lp);
    t.kept("dragDistance", &SwipeTesting::dragDistance);
});

} // namespace rl
