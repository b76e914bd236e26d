#include "app/autopilot_run.hpp"

#include <cstdio>
#include <memory>

#include "app/automation_ext.hpp"
#include "app/autopilot.hpp"
#include "app/options.hpp"
#include "gameplay/money/game_play_controller.hpp"
#include "platform/core/format.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/scene/scene_manager.hpp"
#include "progress/keys.hpp"

namespace rl::autoplay {

namespace {
constexpr double kFrame = 1.0 / 60.0;
}

Autopilot* attach(World& world, bool acceptMissions) {
    Autopilot& a = world.CreateGameObject("Autopilot").AddComponent<Autopilot>();
    a.acceptMissions = acceptMissions;
    return &a;
}

LevelRun rideLevel(World& world, int level, double maxSeconds) {
    LevelRun r;
    r.level = level;
    world.prefs().setInt(keys::selectLeveNo, level);
    SceneManager& sm = SceneManager::of(world);
    if (!sm.LoadScene("GamePlay")) return r;
    world.runFrame(kFrame); // the scene switches in
    auto* gp = world.FindObjectOfType<GamePlayController>();
    if (!gp) return r;
    r.loaded = true;
    attach(world);
    const double start = world.time().time;
    Ref<GamePlayController> ref(gp);
    while (ref && !(ref->LevComplete || ref->LevFail) && world.time().time - start < maxSeconds) {
        world.runFrame(kFrame);
        ++r.frames;
    }
    if (!ref) return r;
    r.complete = ref->LevComplete;
    r.failed = ref->LevFail;
    r.timeLeft = GamePlayController::timerVar;
    for (int i = 0; i < 60; ++i, ++r.frames)
        world.runFrame(kFrame);
    r.simulatedSeconds = world.time().time - start;
    r.coins = world.prefs().getInt(keys::totalMoney);
    return r;
}

std::string describe(const LevelRun& r) {
    std::string s = "level " + std::to_string(r.level) + ": ";
    if (!r.loaded) return s + "could not be loaded";
    s += r.complete ? "complete" : r.failed ? "failed" : "unfinished";
    s += ", time left " + fmt::num(r.timeLeft) + " s, coins " + std::to_string(r.coins);
    return s;
}

// Every built level in order, as a player moving on.
int runDemo(World& world, const app::AppOptions& options) {
    // A demo must not ride over a player's progress: without a store folder given on the command
    // line it plays from a fresh store of its own that lives in memory.
    if (options.dataDir.empty()) world.setPrefs(std::make_shared<PrefStore>());
    world.profileFrames = false; // no overlay headless
    world.runFrame(kFrame);      // the first scene the program asked for
    SceneManager::of(world).setChain("money");
    int levels = 4;
    bool allComplete = true;
    for (int level = 0; level < levels; ++level) {
        const LevelRun r = rideLevel(world, level);
        std::printf("%s\n", describe(r).c_str());
        std::fflush(stdout);
        if (!r.loaded) return 2;
        if (auto* gp = world.FindObjectOfType<GamePlayController>()) {
            int built = 0;
            for (int i = 0; i < static_cast<int>(gp->levelsList.size()); ++i)
                if (gp->isBuiltLevel(i)) built = i + 1;
            levels = built;
        }
        allComplete = allComplete && r.complete;
    }
    world.prefs().flush();
    return allComplete ? 0 : 1;
}

namespace {

// "autopilot [accept]": an autopilot rides the active level from here on; "accept" takes the
// mission offers instead of declining them.
const bool registeredCommand = automation::registerCommand("autopilot", [](automation::Context& c) {
    const auto& a = c.args();
    if (a.size() > 1 || (a.size() == 1 && a[0] != "accept")) {
        c.error("autopilot takes no argument or \"accept\"");
        return;
    }
    attach(c.world(), a.size() == 1);
});

} // namespace
} // namespace rl::autoplay
