/*
 * Turns the watcher's live input into commands on a replay::Theatre and paints the bar that shows
 * the result. TheatreBarLayout::of is the shared geometry: apply tests the pointer against it and
 * drawTheatreBar draws from it, so both need the same screen size and the same choice of full bar
 * or slim strip. TheatreControls keeps the idle time, the last pointer position and the drag from
 * frame to frame, and barShown makes that choice from the idle time, the drag and the paused
 * state. Bar distances are written for a screen 720 pixels high and multiplied by the layout's
 * scale.
 */
#include "app/theatre_bar.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "app/replay_theatre.hpp"
#include "app/theatre_style.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/overlay_painter.hpp"

namespace rl::app {

namespace {

constexpr double kJumpSeconds = 5;
constexpr double kBarSeconds = 4; // the whole bar stays this long after the watcher's last input

// One action may have several keys; the single bool means that space and a pad button going down
// in the same frame toggle the pause once, not twice.
bool anyDown(const InputState& in, std::initializer_list<const char*> keys) {
    return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return in.GetKeyDown(k); });
}

using namespace theatre_style;

// The dark ink of the HUD's backdrops.
constexpr Color kInk{0.06f, 0.07f, 0.09f, 0.94f};
constexpr Color kTrack{0.24f, 0.27f, 0.34f, 1};
constexpr Color kCap{0.05f, 0.055f, 0.07f, 0.75f};
constexpr Color kCapRim{1, 1, 1, 0.35f};

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

std::string theatreClock(double seconds) {
    seconds = std::max(0.0, seconds);
    const int tenths = static_cast<int>(std::floor(seconds * 10 + 1e-6));
    char b[32];
    std::snprintf(b, sizeof b, "%d:%02d.%d", tenths / 600, (tenths / 10) % 60, tenths % 10);
    return b;
}

// At 1280 x 720 the scale is 1 and the full bar is 1180 wide at x 50, y 598, its track 1140 wide
// from x 70. The slim strip there starts at y 690, with a track 964 wide from x 250. Under 360
// pixels of height the scale stays at 0.5.
TheatreBarLayout TheatreBarLayout::of(int width, int height, bool full) {
    TheatreBarLayout l;
    const auto W = static_cast<float>(width), H = static_cast<float>(height);
    l.scale = std::max(0.5f, H / 720.0f);
    const float s = l.scale;
    l.w = std::min(W - 24 * s, 1180 * s);
    l.h = full ? 112 * s : 26 * s;
    l.x = (W - l.w) * 0.5f;
    l.y = H - l.h - (full ? 10 : 4) * s;
    l.th = (full ? 10 : 6) * s;
    // The slim strip keeps the clock at its left, the timeline beside it.
    l.tx = l.x + (full ? 20 : 200) * s;
    l.tw = l.x + l.w - (full ? 20 : 16) * s - l.tx;
    l.ty = full ? l.y + 56 * s : l.y + (l.h - l.th) * 0.5f;
    return l;
}

// A window too narrow for the track leaves tw at zero or below, and the answer is then 0 instead
// of a division by zero. On the full 1280 x 720 track, x 640 gives (640 - 70) / 1140 = 0.5.
float TheatreBarLayout::fractionAt(float screenX) const {
    return tw > 0 ? std::clamp((screenX - tx) / tw, 0.0f, 1.0f) : 0.0f;
}

bool TheatreBarLayout::onTimeline(Vec2 p) const {
    // A generous band around the thin track, so it is easy to hit.
    return p.x >= tx - 8 * scale && p.x <= tx + tw + 8 * scale && p.y >= ty - 14 * scale &&
           p.y <= ty + th + 14 * scale;
}

// quiet_ starts at zero, which is why the whole bar shows at first; a held drag keeps it up even
// when the pointer rests longer than kBarSeconds.
bool TheatreControls::barShown(const replay::Theatre& t) const {
    return t.paused() || quiet_ < kBarSeconds || dragging_;
}

// Escape is tested before all else, so the leaving frame changes neither the theatre nor the kept
// state.
bool TheatreControls::apply(replay::Theatre& t, const InputState& in, int width, int height,
                            double wallSeconds) {
    if (in.GetKeyDown("escape")) return false;
    const Vec2 now = in.mousePosition();
    // The negative start value of mouse_ keeps the first frame from counting as a movement. Later
    // frames need more than 2 pixels, across and up added together, so slight jitter does not wake
    // the bar.
    const bool moved = mouse_.x >= 0 && std::abs(now.x - mouse_.x) + std::abs(now.y - mouse_.y) > 2;
    // Must be read before quiet_ is reset below: a click that wakes the bar was aimed at the slim
    // strip and has to be tested against the strip's track.
    const bool full = barShown(t); // the bar as it was drawn, for the clicks on it
    mouse_ = now;
    quiet_ = in.anyKeyDown() || in.pointerDown() || moved ? 0 : quiet_ + wallSeconds;
    if (anyDown(in, {"space", "joystick button 0", "joystick button 7"})) t.togglePause();
    if (anyDown(in, {".", "joystick button 2"})) t.step();
    if (anyDown(in, {"up", "joystick button 5", "joystick dpad up"})) t.faster();
    if (anyDown(in, {"down", "joystick button 4", "joystick dpad down"})) t.slower();
    if (anyDown(in, {"left", "joystick dpad left"})) t.seek(t.time() - kJumpSeconds);
    if (anyDown(in, {"right", "joystick dpad right"})) t.seek(t.time() + kJumpSeconds);
    if (in.GetKeyDown("home")) t.seek(0);
    if (in.GetKeyDown("end")) t.seek(t.length());
    if (anyDown(in, {"c", "joystick button 3"})) t.nextCamera();
    // The mouse: a press on the timeline jumps there; a drag jumps again where it is let go.
    const TheatreBarLayout bar = TheatreBarLayout::of(width, height, full);
    const Vec2 m = in.mousePosition();
    const Vec2 p{m.x, static_cast<float>(height) - m.y}; // the input's origin is the bottom left
    // onTimeline accepts a little beyond both ends and fractionAt clamps, so a press just left of
    // the track seeks to 0.
    if (in.GetMouseButtonDown(0) && bar.onTimeline(p)) {
        dragging_ = true;
        t.seek(bar.fractionAt(p.x) * t.length());
    } else if (dragging_ && in.GetMouseButtonUp(0)) {
        dragging_ = false;
        const double to = bar.fractionAt(p.x) * t.length();
        if (std::abs(to - t.time()) > 0.05) t.seek(to);
    }
    return true;
}

void drawTheatreBar(void* foregroundDrawList, replay::Theatre& t, int width, int height,
                    const std::string& note, bool full) {
    ui::OverlayPainter p(foregroundDrawList);
    if (!p.ready()) return;
    using ui::OverlayPainter;
    const TheatreBarLayout l = TheatreBarLayout::of(width, height, full);
    const float s = l.scale;
    if (!full) {
        p.rect(Vec2(l.x, l.y), Vec2(l.x + l.w, l.y + l.h), kInk, 8 * s);
        const std::string clock = theatreClock(t.time()) + " / " + theatreClock(t.length());
        p.text(Vec2(l.x + 14 * s, l.y + 4 * s), 17 * s, true, kWhite, clock);
        // The floor on the length keeps a run of no length from dividing by zero.
        const float len = std::max(1e-3f, static_cast<float>(t.length()));
        const float f = std::clamp(static_cast<float>(t.time()) / len, 0.0f, 1.0f);
        p.rect(Vec2(l.tx, l.ty), Vec2(l.tx + l.tw, l.ty + l.th), kTrack, l.th * 0.5f);
        p.rect(Vec2(l.tx, l.ty), Vec2(l.tx + l.tw * f, l.ty + l.th), kAccent, l.th * 0.5f);
        if (!note.empty()) drawTheatreNote(foregroundDrawList, note, width, l.y - 40 * s);
        return;
    }
    p.rect(Vec2(l.x, l.y), Vec2(l.x + l.w, l.y + l.h), kInk, 12 * s);
    p.rect(Vec2(l.x + 12 * s, l.y), Vec2(l.x + l.w - 12 * s, l.y + 4 * s), kAccent);

    // The first row: the state, the clock, the speed, the view; the run on the right.
    const float row = l.y + 14 * s;
    const float big = 26 * s, small = 17 * s;
    float x = l.tx;
    // The end is tested first, so a paused theatre at the end of its run reads END; the plate's
    // colour follows paused() alone.
    const std::string state = t.atEnd() ? "END" : t.paused() ? "PAUSED" : "PLAYING";
    const float sw = OverlayPainter::textWidth(small, true, state) + 20 * s;
    p.rect(Vec2(x, row), Vec2(x + sw, row + 30 * s), t.paused() ? kAccent : kTrack, 6 * s);
    p.text(Vec2(x + 10 * s, row + 5 * s), small, true, kWhite, state);
    x += sw + 16 * s;
    const std::string clock = theatreClock(t.time()) + " / " + theatreClock(t.length());
    p.text(Vec2(x, row - 1 * s), big, true, kWhite, clock);
    x += OverlayPainter::textWidth(big, true, clock) + 24 * s;
    char speed[16];
    std::snprintf(speed, sizeof speed, "x%g", static_cast<double>(t.speed()));
    p.text(Vec2(x, row - 1 * s), big, true, kGold, speed);
    x += OverlayPainter::textWidth(big, true, speed) + 24 * s;
    p.text(Vec2(x, row + 5 * s), small, false, kGrey, "CAMERA");
    x += OverlayPainter::textWidth(small, false, "CAMERA") + 8 * s;
    p.text(Vec2(x, row + 5 * s), small, true, kWhite, upper(t.cameraName()));
    const replay::Recording& r = t.recording();
    const std::string run = upper(r.chain) + "  LEVEL " + std::to_string(r.level) + "  " + upper(r.driver);
    p.text(Vec2(l.tx + l.tw - OverlayPainter::textWidth(small, false, run), row + 5 * s), small, false, kGrey,
           run);

    // The timeline: the track, the part played in the accent, a tick every ten seconds, the knob.
    const float len = std::max(1e-3f, static_cast<float>(t.length()));
    const float f = std::clamp(static_cast<float>(t.time()) / len, 0.0f, 1.0f);
    p.rect(Vec2(l.tx, l.ty), Vec2(l.tx + l.tw, l.ty + l.th), kTrack, l.th * 0.5f);
    p.rect(Vec2(l.tx, l.ty), Vec2(l.tx + l.tw * f, l.ty + l.th), kAccent, l.th * 0.5f);
    // A tick on the very end is left out: a 30 s run has ticks at 10 and 20, a 35 s run also at
    // 30.
    for (float sec = 10; sec < len; sec += 10) {
        const float tx = l.tx + l.tw * sec / len;
        p.line(Vec2(tx, l.ty - 3 * s), Vec2(tx, l.ty + l.th + 3 * s), Color{1, 1, 1, 0.35f}, 1.5f * s);
    }
    p.circle(Vec2(l.tx + l.tw * f, l.ty + l.th * 0.5f), 9 * s, kWhite);

    // The key hints as the HUD shows its keys: a dark cap with the keys (keyboard / pad), then what
    // they do.
    static const char* const hints[][2] = {
        {"SPACE / A", "pause"}, {". / X", "frame"},  {"DOWN UP / LB RB", "speed"}, {"LEFT RIGHT", "5 s"},
        {"HOME END", "ends"},   {"C / Y", "camera"}, {"F9", "telemetry"},          {"ESC / B", "back"}};
    float hx = l.tx;
    const float hy = l.y + l.h - 32 * s;
    const float hp = 15 * s;
    for (const auto& h : hints) {
        const float kw = OverlayPainter::textWidth(hp, true, h[0]);
        p.rect(Vec2(hx, hy), Vec2(hx + kw + 12 * s, hy + 22 * s), kCap, 5 * s);
        p.outline(Vec2(hx, hy), Vec2(hx + kw + 12 * s, hy + 22 * s), kCapRim, 5 * s, 1.2f * s);
        p.text(Vec2(hx + 6 * s, hy + 2 * s), hp, true, kWhite, h[0]);
        hx += kw + 18 * s;
        p.text(Vec2(hx, hy + 2 * s), hp, false, kGrey, h[1]);
        hx += OverlayPainter::textWidth(hp, false, h[1]) + 16 * s;
    }

    if (!note.empty()) drawTheatreNote(foregroundDrawList, note, width, l.y - 40 * s);
}

void drawTheatreNote(void* foregroundDrawList, const std::string& note, int width, float y) {
    ui::OverlayPainter p(foregroundDrawList);
    if (!p.ready() || note.empty()) return;
    // With a scale of 1 the note keeps its size on every screen, while the y that drawTheatreBar
    // passes is already scaled.
    const float s = 1;
    const float px = 17;
    const float nw = ui::OverlayPainter::textWidth(px, false, note) + 24 * s;
    const float nx = (static_cast<float>(width) - nw) * 0.5f;
    p.rect(Vec2(nx, y), Vec2(nx + nw, y + 30 * s), kInk, 8 * s);
    p.text(Vec2(nx + 12 * s, y + 5 * s), px, false, kGold, note);
}

} // namespace rl::app
