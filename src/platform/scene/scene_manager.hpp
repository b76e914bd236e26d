#pragma once
// Scenes by name: the catalogue (content/scenes/catalogue.json) of scene sets, the current set, and
// loading at once or asynchronously. A name resolves only through the current set's catalogue; it is
// never used as a path. An unknown name or a refused file is logged and changes nothing.
//
// Everything that changes the scene goes through here: the game's screens, the automation runner,
// the program's start and the tools.
//
//   SceneManager& sm = SceneManager::of(world());  // a component's world
//   sm.LoadScene("MainMenu");                      // applied before the next frame's callbacks
//   auto op = sm.LoadSceneAsync("GamePlay");       // op->progress() rises to 0.9, then switches in
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.hpp"

namespace rl {

struct ScenePlan;

// The handle of an asynchronous load. Progress rises over a few frames to 0.9 (loaded, waiting to be
// switched in); the scene switches in at the start of the next frame unless activation is held back;
// then progress is 1 and isDone() true. A load refused at the start (unknown name, bad file) has
// failed() set and never becomes done.
class AsyncOperation {
public:
    [[nodiscard]] float progress() const { return progress_; }
    [[nodiscard]] bool isDone() const { return done_; }
    [[nodiscard]] bool failed() const { return failed_; }
    [[nodiscard]] const std::string& sceneName() const { return scene_; }
    bool allowSceneActivation = true;

private:
    friend class SceneManager;
    std::string scene_;
    std::shared_ptr<const ScenePlan> plan_;
    float progress_ = 0;
    int stage_ = 0;
    bool done_ = false;
    bool failed_ = false;
    bool switching_ = false;
};

class SceneManager : public IFrameSystem {
public:
    explicit SceneManager(World& world);
    ~SceneManager() override;
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // The manager of a world (created on first use).
    static SceneManager& of(World& world);

    // Scene sets. The choice is remembered in the store under a key the game names at start-up
    // (the store's keys are the game's); until it does, the choice lasts only as long as the manager.
    static void setChainKey(std::string key);
    [[nodiscard]] static std::vector<std::string> sets();
    bool setChain(const std::string& set);   // false (and a log line) for an unknown set
    [[nodiscard]] std::string chain() const; // the chosen set, else the remembered one, else "money"
    [[nodiscard]] std::string firstScene() const;
    [[nodiscard]] bool hasScene(const std::string& name) const;
    [[nodiscard]] std::vector<std::string> sceneNames() const;

    // When a load at once switches in.
    enum class Timing : std::uint8_t {
        // The game's way: the rest of this frame runs; the old scene's objects (except those kept
        // across loads) are gone before the new ones wake, at the start of the next frame.
        NextFrame,
        // Before the call returns, between frames: for tests and tools that want the scene in
        // place without running a frame. Never from inside a frame.
        Now,
    };
    // The one way to load a scene by name. False (and a log line) for a name the current set does
    // not have or a file the loader refuses; the running scene then stays as it was.
    bool LoadScene(const std::string& name, Timing when = Timing::NextFrame);
    // A background load (see AsyncOperation); never null.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    [[nodiscard]] const std::string& activeScene() const { return active_; }
    // Loads the active scene again, for the next frame (a level's retry).
    bool ReloadActiveScene();

    // Scene events, in the order a switch runs them: the old objects are destroyed, sceneUnloaded
    // (old name), the new objects wake and enable, activeSceneChanged (old, new), sceneLoaded (new);
    // then the new objects start.
    std::vector<std::function<void(const std::string&)>> sceneUnloaded;
    std::vector<std::function<void(const std::string&, const std::string&)>> activeSceneChanged;
    std::vector<std::function<void(const std::string&)>> sceneLoaded;

    void frameStart(World& world) override;

    // The catalogue file is read once per process; tests that rewrite it read it again.
    static void reloadCatalogue();

private:
    [[nodiscard]] std::string pathOf(const std::string& name) const;
    std::shared_ptr<const ScenePlan> prepare(const std::string& name);
    void switchTo(const std::string& name, const std::shared_ptr<const ScenePlan>& plan);

    World& world_;
    std::string chain_;
    std::string active_;
    std::vector<std::shared_ptr<AsyncOperation>> async_;
};

} // namespace rl
