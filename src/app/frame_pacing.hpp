#pragma once
// How fast the window draws. Where the swap waits for the display (vsync that works) the display
// sets the pace and nothing is added. Where it does not (--no-vsync, or a driver that ignores the
// swap interval, as under Xvfb), frames are held to a cap: --max-fps N, else the display's refresh
// rate (60 when it tells none); 0 draws as fast as it can. A screen that nothing asks to move (no
// input for a second, no key or button held, nothing awake in the physics world: a menu left
// alone) is drawn at a third of the cap until the next input.
#include <chrono>
#include <optional>

struct SDL_Window;

namespace rl {
class World;
}

namespace rl::app {

// The refresh rate of the display the window is on; 0 when the display tells none.
[[nodiscard]] int displayRefresh(SDL_Window* window);

class FramePacer {
public:
    // `maxFps`: the command line's cap, if given; `displayHz`: the display's refresh (0: unknown).
    FramePacer(std::optional<int> maxFps, int displayHz);
    ~FramePacer();
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // After the frame's swap: waits for the frame's turn.
    void endFrame(const World& world);

    [[nodiscard]] int capFps() const { return cap_; }
    [[nodiscard]] bool idle() const { return idle_; }

    // The input event clock (the SDL event watch notes every key, button, touch and motion).
    void noteInput();

private:
    using Clock = std::chrono::steady_clock;
    int cap_ = 60;
    bool idle_ = false;
    Clock::time_point lastInput_ = Clock::now();
    Clock::time_point next_ = Clock::now(); // when the next frame may start
};

} // namespace rl::app
