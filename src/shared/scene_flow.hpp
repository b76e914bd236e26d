#pragma once
// The scene changes and device questions the game's screens ask of the engine, behind one small
// interface: the scene manager and the device layer plug their implementations in at start-up
// (and tests plug in fakes), so the screens never depend on how loading is done.
#include <functional>
#include <memory>
#include <string>

namespace rl::flow {

// A scene being loaded in the background: progress 0..1 (it stops at 0.9 while the new scene waits
// to be switched in) and a done flag.
class AsyncLoad {
public:
    virtual ~AsyncLoad() = default;
    [[nodiscard]] virtual float progress() const = 0;
    [[nodiscard]] virtual bool isDone() const = 0;
};

struct Backend {
    std::function<void(const std::string&)> loadNow;
    std::function<std::shared_ptr<AsyncLoad>(const std::string&)> loadAsync;
    std::function<std::string()> activeSceneName;
    std::function<bool()> internetReachable;
};

// Replaces the hooks that are set in `b`; unset ones keep their previous value.
void install(const Backend& b);
void reset();

// Loads the named scene at once (it replaces the current one before the next frame).
void loadNow(const std::string& name);
// Begins a background load; never null (without a backend it reports no progress and never ends).
std::shared_ptr<AsyncLoad> loadAsync(const std::string& name);
std::string activeSceneName();
// Whether the current scene set has a scene of that name (true when no scene manager can say).
bool hasScene(const std::string& name);
bool internetReachable();

} // namespace rl::flow
