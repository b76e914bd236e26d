/*
 * Turns the first touch into steering stored in the preferences. Update tracks where the drag
 * began, measures the finger's offset from there and passes it to classify, whose result decides
 * what is written. The offset is from the start, not the last frame, so a finger held still off to
 * one side keeps steering.
 */
#include "riding/swipe.hpp"

#include <cmath>

#include "platform/core/format.hpp"
#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "progress/keys.hpp"

namespace rl {

Swipe::Steering Swipe::classify(Vec2 delta) {
    Steering s;
    // Without any movement nothing is stored, so a plain tap leaves both stored values alone.
    if (glm::length(delta) <= 0.0f) return s;
    s.storesAmount = true;
    s.amount = delta.x;
    // A drag exactly on the diagonal counts as vertical and leaves the steering as it was.
    if (std::fabs(delta.x) > std::fabs(delta.y)) s.steer = delta.x < 0 ? -1 : 1;
    return s;
}

void Swipe::Update() {
    // These flags last a single frame, so readers have to look at them every frame.
    tap = swipeLeft = swipeRight = false;

    InputState& in = Input::state();
    if (in.touchCount() > 0) {
        Touch t = in.GetTouch(0);
        if (t.phase == TouchPhase::Began) {
            tap = true;
            isDraging = true;
            startTouch = t.position;
        } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            // The finger that dragged lifts: the bike straightens, as the area's release would.
            if (isDraging) pointerUp();
            isDraging = false;
        }
    }

    // Worked out after the release above: with the drag over, the offset stays zero and the
    // straight steering just stored is not overwritten.
    swipeDelta = Vec2(0, 0);
    if (isDraging) {
        if (in.touchCount() > 0)
            swipeDelta = in.GetTouch(0).position - startTouch;
        else if (in.GetMouseButtonDown(0))
            swipeDelta = in.mousePosition() - startTouch;
    }

    Steering s = classify(swipeDelta);
    if (!s.storesAmount) return;
    log::info("delta x value is = " + fmt::num(swipeDelta.x));
    // Stored for vertical drags as well: (-20, 30) stores -20 here but leaves valueOfX as it was.
    PlayerPrefs::SetFloat(keys::steerAmount, s.amount);
    if (s.steer < 0) {
        swipeLeft = true;
        PlayerPrefs::SetFloat(keys::valueOfX, -1.0f);
    } else if (s.steer > 0) {
        swipeRight = true;
        PlayerPrefs::SetFloat(keys::valueOfX, 1.0f);
    }
}

void Swipe::pointerDown() {
    // Only logs; the drag itself begins from the touch phase in Update.
    log::info("Button Clicked");
}

void Swipe::pointerUp() {
    PlayerPrefs::SetFloat(keys::valueOfX, 0.0f);
}

static const Registrar<Swipe> reg("Swipe", [](TypeBuilder<Swipe>& t) {
    t.kept("tap", &Swipe::tap);
    t.kept("swipeLeft", &Swipe::swipeLeft);
    t.kept("swipeRight", &Swipe::swipeRight);
    t.kept("isDraging", &Swipe::isDraging);
    t.kept("startTouch", &Swipe::startTouch);
    t.kept("swipeDelta", &Swipe::swipeDelta);
    t.method("pointerDown", &Swipe::pointerDown);
    t.method("pointerUp", &Swipe::pointerUp);
});

} // namespace rl
