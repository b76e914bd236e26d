/*
 * Routes the flow layer's scene requests to SceneLoading by filling a table of callbacks and
 * installing it. Asynchronous loads are wrapped in an adapter, so callers poll progress through
 * flow's own interface.
 */
#include "app/scene_backend.hpp"

#include "platform/core/world.hpp"
#include "platform/scene/scene_manager.hpp"
#include "shared/scene_flow.hpp"

namespace rl::app {

namespace {
class AsyncAdapter final : public flow::AsyncLoad {
public:
    explicit AsyncAdapter(std::shared_ptr<AsyncOperation> op) : op_(std::move(op)) {}
    [[nodiscard]] float progress() const override { return op_->progress(); }
    [[nodiscard]] bool isDone() const override { return op_->isDone(); }

private:
    // Shared ownership keeps the operation alive as long as the adapter handed to flow exists.
    std::shared_ptr<AsyncOperation> op_;
};
} // namespace

void installSceneBackend() {
    flow::Backend b;
    b.loadNow = [](const std::string& name) { SceneLoading::LoadScene(name); };
    b.loadAsync = [](const std::string& name) -> std::shared_ptr<flow::AsyncLoad> {
        return std::make_shared<AsyncAdapter>(SceneLoading::LoadSceneAsync(name));
    };
    b.activeSceneName = [] { return SceneLoading::activeSceneName(); };
    flow::install(b);
}

} // namespace rl::app
