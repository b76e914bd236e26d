/*
 * Rides one level of the points chain in fixed steps of a sixtieth of a second and reports how it
 * ended. The level number goes into the store before the scene loads, an autopilot is added to the
 * loaded scene, and frames run until a dialog shows the outcome or the game time is used up. The
 * outcome is read while the level's manager still exists; the points are read from the store only
 * after the closing second. The text functions at the end turn such a result into one line.
 */
#include "app/points_autopilot_run.hpp"

#include "app/points_autopilot.hpp"
#include "gameplay/points/dia_log_boxes_controller.hpp"
#include "gameplay/points/game_play.hpp"
#include "platform/core/format.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/scene/scene_manager.hpp"
#include "progress/keys.hpp"

namespace rl::autoplay {

namespace {
constexpr double kFrame = 1.0 / 60.0;
}

PointsAutopilot* attachPoints(World& world, const RiderStyle* style) {
    PointsAutopilot& a = world.CreateGameObject("PointsAutopilot").AddComponent<PointsAutopilot>();
    if (style) a.setStyle(*style);
    return &a;
}

PointsLevelRun ridePointsLevel(World& world, int level, double maxSeconds, const RiderStyle* style) {
    PointsLevelRun r;
    r.level = level;
    world.prefs().setInt(keys::LevelNo, level);
    if (!SceneManager::of(world).LoadScene("GamePlay")) return r;
    world.runFrame(kFrame); // the scene switches in; the level manager places the bike
    // The level manager sits on the chosen bike, the only one switched on.
    auto* gp = world.FindObjectOfType<GamePlay>();
    // Returning here leaves `loaded` false, which describe() reports as a level that could not be
    // loaded.
    if (!gp) return r;
    r.loaded = true;
    // Held as a Ref because the loop runs frames that may destroy the manager, and it tests for
    // that before each look at the outcome.
    Ref<GamePlay> manager(gp);
    Ref<DiaLogBoxesController> dialogs(world.FindObjectOfType<DiaLogBoxesController>());
    attachPoints(world, style);
    const double start = world.time().time;
    auto decided = [&] {
        return PointsAutopilot::completed(*manager) || PointsAutopilot::failed(*manager, dialogs.get());
    };
    while (manager && !decided() && world.time().time - start < maxSeconds) {
        world.runFrame(kFrame);
        ++r.frames;
    }
    if (!manager) return r;
    // Read once the level has begun: the manager starts with its bike, a frame after the load.
    r.kind = GamePlay::missionKind(manager->levelNumber);
    r.bike = manager->BikeNo;
    r.complete = PointsAutopilot::completed(*manager);
    r.failed = PointsAutopilot::failed(*manager, dialogs.get());
    r.timeLeft = PointsAutopilot::secondsLeft(dialogs.get());
    // These frames count in `frames` and `simulatedSeconds`, but `timeLeft` was read before them.
    for (int i = 0; i < 60; ++i, ++r.frames)
        world.runFrame(kFrame);
    r.simulatedSeconds = world.time().time - start;
    r.points = world.prefs().getInt(keys::Points);
    return r;
}

std::string missionName(int kind) {
    switch (kind) {
    case GamePlay::kRace:
        return "race";
    case GamePlay::kFuelDelivery:
        return "fuel delivery";
    case GamePlay::kPatientRescue:
        return "patient rescue";
    default:
        return "no mission";
    }
}

std::string describe(const PointsLevelRun& r) {
    std::string s = "level " + std::to_string(r.level);
    if (!r.loaded) return s + ": could not be loaded";
    s += " (" + missionName(r.kind) + ") on bike " + std::to_string(r.bike) + ": ";
    // Complete is tested first, and a run that hit the time limit with neither flag set reads as
    // unfinished.
    s += r.complete ? "complete" : r.failed ? "failed" : "unfinished";
    s += ", time left " + fmt::num(r.timeLeft) + " s, points " + std::to_string(r.points);
    return s;
}

} // namespace rl::autoplay
