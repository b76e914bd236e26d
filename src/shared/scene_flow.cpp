/*
 * Forwards scene and network questions to hooks held in one process-wide Backend, which install
 * fills and reset empties. Each call looks up its hook afresh, so a change takes effect from the
 * next call. hasScene bypasses the hooks and asks the current world's scene manager.
 */
#include "shared/scene_flow.hpp"

#include "platform/core/log.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/sdk/device.hpp"

namespace rl::flow {
namespace {
Backend& backend() {
    // Built on first use, so install works even from another file's static initialiser.
    static Backend b;
    return b;
}
// Stands in for a load that could not begin, so callers may poll without a null check; a loop
// waiting only on isDone would not end.
class Stalled final : public AsyncLoad {
public:
    [[nodiscard]] float progress() const override { return 0; }
    [[nodiscard]] bool isDone() const override { return false; }
};
} // namespace

void install(const Backend& b) {
    Backend& cur = backend();
    if (b.loadNow) cur.loadNow = b.loadNow;
    if (b.loadAsync) cur.loadAsync = b.loadAsync;
    if (b.activeSceneName) cur.activeSceneName = b.activeSceneName;
    if (b.internetReachable) cur.internetReachable = b.internetReachable;
}

void reset() {
    backend() = Backend{};
}

void loadNow(const std::string& name) {
    if (backend().loadNow)
        backend().loadNow(name);
    else
        log::error("scene: no scene manager to load \"" + name + "\"");
}

std::shared_ptr<AsyncLoad> loadAsync(const std::string& name) {
    // A hook that returns null is treated like a missing one: both reach the error and the Stalled
    // handle.
    if (backend().loadAsync)
        if (auto h = backend().loadAsync(name)) return h;
    log::error("scene: no scene manager to load \"" + name + "\" in the background");
    return std::make_shared<Stalled>();
}

bool hasScene(const std::string& name) {
    World* w = World::current();
    return w ? SceneManager::of(*w).hasScene(name) : true;
}

std::string activeSceneName() {
    return backend().activeSceneName ? backend().activeSceneName() : std::string();
}

bool internetReachable() {
    // An installed hook wins over the device; with neither, the network counts as reachable.
    if (backend().internetReachable) return backend().internetReachable();
    sdk::Device* d = sdk::Device::current();
    return d ? d->networkReachable() : true;
}

} // namespace rl::flow
