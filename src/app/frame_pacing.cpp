#include "app/frame_pacing.hpp"

#include <SDL.h>

#include <algorithm>
#include <thread>

#include "platform/core/world.hpp"
#include "platform/physics/physics_world.hpp"

namespace rl::app {

namespace {

constexpr int kUnknownRefresh = 60;
constexpr auto kIdleAfter = std::chrono::seconds(1);
constexpr int kIdleDivisor = 3;

bool isInput(Uint32 type) {
    switch (type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_JOYAXISMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_WINDOWEVENT:
        return true;
    default:
        return false;
    }
}

int watchInput(void* pacer, SDL_Event* e) {
    if (isInput(e->type)) static_cast<FramePacer*>(pacer)->noteInput();
    return 0;
}

// A key or mouse button held down: the player is doing something even without new events.
bool somethingHeld() {
    int n = 0;
    const Uint8* keys = SDL_GetKeyboardState(&n);
    for (int i = 0; i < n; ++i)
        if (keys[i]) return true;
    return SDL_GetMouseState(nullptr, nullptr) != 0;
}

} // namespace

int displayRefresh(SDL_Window* window) {
    SDL_DisplayMode mode{};
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (SDL_GetCurrentDisplayMode(std::max(display, 0), &mode) != 0) return 0;
    return std::max(mode.refresh_rate, 0);
}

FramePacer::FramePacer(std::optional<int> maxFps, int displayHz) {
    cap_ = maxFps ? std::max(0, *maxFps) : (displayHz > 0 ? displayHz : kUnknownRefresh);
    SDL_AddEventWatch(watchInput, this);
}

FramePacer::~FramePacer() {
    SDL_DelEventWatch(watchInput, this);
}

void FramePacer::noteInput() {
    lastInput_ = Clock::now();
}

void FramePacer::endFrame(const World& world) {
    const Clock::time_point now = Clock::now();
    if (cap_ <= 0) {
        next_ = now;
        return;
    }
    const auto* physics = world.findService<PhysicsWorld>();
    if ((physics && physics->anyBodyAwake()) || somethingHeld()) lastInput_ = now;
    idle_ = now - lastInput_ > kIdleAfter;
    const double period = 1.0 / cap_;
    const auto slot = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(idle_ ? period * kIdleDivisor : period));
    // The next frame's turn counts from this one's, so the rate holds. A frame that used (nearly)
    // all of its turn, because it was slow or because the swap waited for the display, starts the
    // count again: sleeping on top of a swap that waits would miss the display's refreshes.
    next_ += slot;
    if (next_ - now < slot / 10) {
        next_ = now;
        return;
    }
    std::this_thread::sleep_until(next_);
}

} // namespace rl::app
