/*
 * Turns the key, button, mouse and touch reports of the producers into state that the game polls
 * each frame. A setter compares a report with what is held and records an edge only on a change,
 * so repeated reports do no harm; endFrame() then drops the edges and keeps what is held. A key
 * the UI takes moves from held_ to taken_, where the getters do not look, and setKey() holds it
 * there until its release. GetAxis() joins this state with the bindings, so steering and throttle
 * follow rebound keys.
 */
#include "platform/input/input.hpp"

#include <algorithm>

#include "platform/core/world.hpp"

namespace rl {

namespace {
std::string key(std::string_view n) {
    return std::string(n);
}
// "f1".."f12": the window's own keys (overlay, designer view, full screen, screenshot).
bool functionKey(std::string_view n) {
    // The letter "f" alone fails the size test, so it counts as an ordinary key.
    return n.size() >= 2 && n.size() <= 3 && n[0] == 'f' && n[1] >= '1' && n[1] <= '9' &&
           (n.size() == 2 || (n[2] >= '0' && n[2] <= '9'));
}
} // namespace

bool InputState::GetKey(std::string_view n) const {
    return has(held_, n);
}
bool InputState::GetKeyDown(std::string_view n) const {
    return has(down_, n);
}
bool InputState::GetKeyUp(std::string_view n) const {
    return has(up_, n);
}

float InputState::GetAxis(std::string_view n) const {
    // A directly set axis wins outright: with "Horizontal" set to 0, the steering keys do nothing
    // until clearAxis().
    if (!axes_.empty())
        if (auto it = axes_.find(n); it != axes_.end()) return it->second;
    // One for an action when any of its keys is held.
    auto k = [&](RideAction a) {
        for (const std::string& key : bindings_.slots(a))
            if (!key.empty() && has(held_, key)) return 1.0f;
        return 0.0f;
    };
    // Opposite keys cancel: both steering keys held give 1 - 1 = 0. A taken key is not in held_
    // and adds nothing.
    if (n == "Horizontal") return k(RideAction::SteerRight) - k(RideAction::SteerLeft);
    if (n == "Vertical") return k(RideAction::Accelerate) - k(RideAction::Brake);
    return 0.0f;
}

bool InputState::GetButton(std::string_view n) const {
    if (has(buttonsHeld_, n)) return true;
    // "Jump" follows the space bar itself, whatever the riding actions are bound to.
    if (n == "Jump") return GetKey("space");
    return false;
}
bool InputState::GetButtonDown(std::string_view n) const {
    if (has(buttonsDown_, n)) return true;
    if (n == "Jump") return GetKeyDown("space");
    return false;
}
bool InputState::GetButtonUp(std::string_view n) const {
    if (has(buttonsUp_, n)) return true;
    if (n == "Jump") return GetKeyUp("space");
    return false;
}

// An index out of range gives a default Touch, whose phase is Began, so check touchCount() before
// reading the phase.
Touch InputState::GetTouch(int i) const {
    if (i < 0 || i >= touchCount()) return Touch{};
    return touches_[static_cast<size_t>(i)];
}
bool InputState::GetMouseButton(int b) const {
    return b >= 0 && b < 3 && mouseHeld_[b];
}
bool InputState::GetMouseButtonDown(int b) const {
    return b >= 0 && b < 3 && mouseDown_[b];
}
bool InputState::GetMouseButtonUp(int b) const {
    return b >= 0 && b < 3 && mouseUp_[b];
}

// Down and up within one frame leave both edges set and the key not held.
void InputState::setKey(std::string_view n, bool down) {
    std::string k = key(n);
    // A taken key stays out of the game until it is really let go; the producers repeat "down"
    // (a stick held past half way), which must not bring it back.
    if (!taken_.empty() && taken_.count(k) > 0) {
        // The release ends the taking without an up edge, as the game never saw the key held; the
        // next "down" is a new press.
        if (!down) taken_.erase(k);
        return;
    }
    bool was = held_.count(k) > 0;
    if (down && !was) {
        held_.insert(k);
        down_.insert(k);
        // Once set it stays set for the frame, and takeKey() does not clear it.
        anyDown_ = anyDown_ || !functionKey(k);
    } else if (!down && was) {
        held_.erase(k);
        up_.insert(k);
    }
}
void InputState::takeKey(std::string_view n) {
    const std::string k = key(n);
    down_.erase(k);
    up_.erase(k); // a tap between two frames: both edges go
    // Only a key still held is remembered as taken. After a finished tap no release is to come,
    // and remembering it would swallow the next press.
    if (held_.erase(k) > 0) taken_.insert(k);
}

bool InputState::pointerDown() const {
    for (bool d : mouseDown_)
        if (d) return true;
    for (const Touch& t : touches_)
        if (t.phase == TouchPhase::Began) return true;
    return false;
}

void InputState::swallow() {
    // The names must be copied before held_ is cleared, or a key still down would count as a new
    // press at its next "down" report.
    for (const std::string& k : held_)
        taken_.insert(k);
    held_.clear();
    down_.clear();
    up_.clear();
    buttonsHeld_.clear();
    buttonsDown_.clear();
    buttonsUp_.clear();
    for (int b = 0; b < 3; ++b)
        mouseHeld_[b] = mouseDown_[b] = mouseUp_[b] = false;
    touches_.clear();
}

void InputState::setAxis(std::string_view n, float v) {
    axes_[key(n)] = std::clamp(v, -1.0f, 1.0f);
}
void InputState::clearAxis(std::string_view n) {
    axes_.erase(key(n));
}
void InputState::setButton(std::string_view n, bool down) {
    std::string k = key(n);
    bool was = buttonsHeld_.count(k) > 0;
    if (down && !was) {
        buttonsHeld_.insert(k);
        buttonsDown_.insert(k);
        anyDown_ = true;
    } else if (!down && was) {
        buttonsHeld_.erase(k);
        buttonsUp_.insert(k);
    }
}
void InputState::setMouseButton(int b, bool down) {
    if (b < 0 || b >= 3) return;
    // Both edges are judged against the old held state, so it is updated last.
    if (down && !mouseHeld_[b]) mouseDown_[b] = true;
    if (!down && mouseHeld_[b]) mouseUp_[b] = true;
    mouseHeld_[b] = down;
}
void InputState::setMousePosition(Vec2 p) {
    mouse_ = p;
}

// One touch at a time: a new one replaces whatever was there, always as finger 0.
void InputState::touchBegin(Vec2 p) {
    touches_.clear();
    touches_.push_back(Touch{0, p, Vec2(0), TouchPhase::Began});
    lastTouchPos_ = p;
}
void InputState::touchMove(Vec2 p) {
    if (touches_.empty()) return;
    Touch& t = touches_.front();
    // Several moves in a frame add up: from x 10 to 15 and then 18 gives a delta of 8. Began is
    // kept through them so the frame still sees the touch start.
    t.deltaPosition += p - t.position;
    t.position = p;
    if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
}
void InputState::touchEnd(bool canceled) {
    if (touches_.empty()) return;
    // The touch stays in the list so the frame can read how it ended; endFrame() removes it.
    touches_.front().phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
}

// Runs after the frame's readers, as edges set before it are lost to them. held_, taken_ and the
// axes carry over.
void InputState::endFrame() {
    anyDown_ = false;
    if (!down_.empty()) down_.clear();
    if (!up_.empty()) up_.clear();
    if (!buttonsDown_.empty()) buttonsDown_.clear();
    if (!buttonsUp_.empty()) buttonsUp_.clear();
    for (int b = 0; b < 3; ++b)
        mouseDown_[b] = mouseUp_[b] = false;
    // A touch that ended this frame is gone next frame; a held one becomes stationary.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0);
    }
}

void InputState::releaseAll() {
    taken_.clear();
    // setKey() erases from held_, which would invalidate the iterator of a loop over the set
    // itself, so the loop runs over a copy. Going through the setters also leaves up edges for the
    // game to see.
    for (const std::string& k : std::vector<std::string>(held_.begin(), held_.end()))
        setKey(k, false);
    for (const std::string& k : std::vector<std::string>(buttonsHeld_.begin(), buttonsHeld_.end()))
        setButton(k, false);
    for (int b = 0; b < 3; ++b)
        setMouseButton(b, false);
    touchEnd(true);
}

// Needs a current world, and follows it when the world changes.
InputState& Input::state() {
    return World::current()->input();
}

} // namespace rl
