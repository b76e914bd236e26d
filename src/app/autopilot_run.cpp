#include "app/autopilot_run.hpp"

#include <cstdio>
#include <memory>

#include "app/automation_ext.hpp"
#include "app/autopilot.hpp"
#include "app/autopilot_rider.hpp"
#include "app/options.hpp"
#include "app/points_autopilot.hpp"
#include "app/points_autopilot_run.hpp"
#include "gameplay/money/game_play_controller.hpp"
#include "gameplay/points/game_play.hpp"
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

Autopilot* attach(World& world, bool acceptMissions, const RiderStyle* style) {
    Autopilot& a = world.CreateGameObject("Autopilot").AddComponent<Autopilot>();
    a.acceptMissions = acceptMissions;
    if (style) a.setStyle(*style);
    return &a;
}

void rideEveryLevel(World& world, const RiderStyle* style) {
    SceneManager::of(world).sceneLoaded.push_back([&world, style](const std::string& name) {
        if (name != "GamePlay") return;
        if (world.FindObjectOfType<GamePlay>())
            attachPoints(world, style);
        else if (world.FindObjectOfType<GamePlayController>())
            attach(world, false, style)->moveOn = true;
    });
}

LevelRun rideLevel(World& world, int level, double maxSeconds, const RiderStyle* style) {
    LevelRun r;
    r.level = level;
    world.prefs().setInt(keys::selectLeveNo, level);
    SceneManager& sm = SceneManager::of(world);
    if (!sm.LoadScene("GamePlay")) return r;
    world.runFrame(kFrame); // the scene switches in
    auto* gp = world.FindObjectOfType<GamePlayController>();
    if (!gp) return r;
    r.loaded = true;
    attach(world, false, style);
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

namespace {

// The exit status of a demo run.
constexpr int kAllFinished = 0, kNotFinished = 1, kNotLoaded = 2;

// The money chain: every built level in order, as a player moving on.
int rideMoneyLevels(World& world, const RiderStyle* style) {
    int levels = 4;
    bool allComplete = true;
    for (int level = 0; level < levels; ++level) {
        const LevelRun r = rideLevel(world, level, 600, style);
        std::printf("%s\n", describe(r).c_str());
        std::fflush(stdout);
        if (!r.loaded) return kNotLoaded;
        if (auto* gp = world.FindObjectOfType<GamePlayController>()) {
            int built = 0;
            for (int i = 0; i < static_cast<int>(gp->levelsList.size()); ++i)
                if (gp->isBuiltLevel(i)) built = i + 1;
            levels = built;
        }
        allComplete = allComplete && r.complete;
    }
    return allComplete ? kAllFinished : kNotFinished;
}

// The points chain: its ten levels in order, each a race, a fuel delivery or a rescue.
int ridePointsLevels(World& world, const RiderStyle* style) {
    bool allComplete = true;
    for (int level = 1; level <= GamePlay::kLevelCount; ++level) {
        const PointsLevelRun r = ridePointsLevel(world, level, 330, style);
        std::printf("%s\n", describe(r).c_str());
        std::fflush(stdout);
        if (!r.loaded) return kNotLoaded;
        allComplete = allComplete && r.complete;
    }
    return allComplete ? kAllFinished : kNotFinished;
}

} // namespace

// `redline --headless --autoplay [--chain points] [--bike N]`: rides the chain's levels in order
// and prints one line per level; the exit status says whether every level was finished.
int runDemo(World& world, const app::AppOptions& options) {
    // A demo must not ride over a player's progress: without a store folder given on the command
    // line it plays from a fresh store of its own that lives in memory.
    if (options.dataDir.empty()) world.setPrefs(std::make_shared<PrefStore>());
    world.profileFrames = false; // no overlay headless
    world.runFrame(kFrame);      // the first scene the program asked for
    // The money chain unless the points chain is asked for by name.
    const bool points = options.chain == "points";
    SceneManager::of(world).setChain(points ? "points" : "money");
    if (options.bike) world.prefs().setInt(points ? keys::Bike : keys::BikeSelect, *options.bike);
    const int status = points ? ridePointsLevels(world, AutopilotRider::styleNamed(options.rider))
                              : rideMoneyLevels(world, AutopilotRider::styleNamed(options.rider));
    world.prefs().flush();
    return status;
}

namespace {

// "autopilot [accept] [STYLE]": an autopilot rides the active level from here on, the points
// chain's on a points level; "accept" takes the money chain's mission offers instead of declining
// them; STYLE is a rider style ("smooth", the demo's, or "keyboard").
const bool registeredCommand = automation::registerCommand("autopilot", [](automation::Context& c) {
    const auto& a = c.args();
    const bool points = c.world().FindObjectOfType<GamePlay>() != nullptr;
    bool accept = false;
    const RiderStyle* style = nullptr;
    for (const std::string& word : a) {
        if (word == "accept" && !points && !accept && !style) {
            accept = true;
        } else if (const RiderStyle* s = AutopilotRider::styleNamed(word); s && !style) {
            style = s;
        } else {
            c.error(points ? "autopilot takes no argument but a rider style on a points level"
                           : "autopilot takes no argument, \"accept\", a rider style, or both in that order");
            return;
        }
    }
    if (points)
        attachPoints(c.world(), style);
    else
        attach(c.world(), accept, style);
});

} // namespace
} // namespace rl::autoplay
