#pragma once
// The replay theatre in the window: the watcher's keys, pad buttons and timeline clicks, and the bar
// at the bottom of the screen that shows them (time / length, speed, paused, the camera's view and
// the key hints) in the HUD's style. The keys come from the window's own input state, never the
// replayed world's: the recorded inputs drive the run, the live ones drive the theatre.
#include <string>

#include "platform/core/math.hpp"

namespace rl {
class InputState;
}

namespace rl::replay {
class Theatre;
}

namespace rl::app {

// Where the bar lies on a screen of `width` x `height` pixels (top-left origin).
struct TheatreBarLayout {
    float x = 0, y = 0, w = 0, h = 0;     // the backdrop panel
    float tx = 0, ty = 0, tw = 0, th = 0; // the timeline's track
    float scale = 1;                      // the screen's height over 720
    [[nodiscard]] static TheatreBarLayout of(int width, int height, bool full = true);
    // The timeline's time under screen x, as a fraction of the run (0..1).
    [[nodiscard]] float fractionAt(float screenX) const;
    [[nodiscard]] bool onTimeline(Vec2 topLeftPoint) const;
};

// What the watcher asked for this frame, applied to the theatre. The mouse's drag on the timeline is
// followed while the button is held and jumps where it is let go.
class TheatreControls {
public:
    // False when the watcher leaves (Escape, B or Back).
    bool apply(replay::Theatre& theatre, const InputState& live, int width, int height, double wallSeconds);
    // Whether the whole bar shows: while paused, at first, and for a few seconds after the watcher
    // did something; otherwise a slim strip with the clock and the timeline keeps the HUD clear.
    [[nodiscard]] bool barShown(const replay::Theatre& theatre) const;

private:
    bool dragging_ = false;
    double quiet_ = 0; // wall seconds since the watcher last did something
    Vec2 mouse_{-1, -1};
};

// Draws the bar on ImGui's foreground draw list. `note` is shown above the bar when not empty (the
// telemetry file being written).
void drawTheatreBar(void* foregroundDrawList, replay::Theatre& theatre, int width, int height,
                    const std::string& note, bool full = true);

// A one-line note on a dark plate, centred across the screen with its top at `y` (the telemetry
// file being written, in the game as in the theatre).
void drawTheatreNote(void* foregroundDrawList, const std::string& note, int width, float y);

// "1:05.2": game seconds as the bar shows them.
[[nodiscard]] std::string theatreClock(double seconds);

} // namespace rl::app
