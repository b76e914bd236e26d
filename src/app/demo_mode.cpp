/*
 * Runs the autopilot demo inside the live game as a small state machine driven by the world's
 * frame callbacks. frameStart decides when it begins and ends; afterUpdate moves it from Loading
 * to Riding to Settling and on to the next level. start swaps the world's preference store for a
 * temporary one and stop puts the player's back, so the two belong together. All phase timing uses
 * real seconds and counts from phaseStart_, which is reset at each change of phase.
 */
#include "app/demo_mode.hpp"

#include <cstdio>

#include "app/autopilot_run.hpp"
#include "app/points_autopilot.hpp"
#include "app/points_autopilot_run.hpp"
#include "frontend/demo_idle.hpp"
#include "frontend/game_options.hpp"
#include "gameplay/money/bike_switch.hpp"
#include "gameplay/money/game_play_controller.hpp"
#include "gameplay/points/dia_log_boxes_controller.hpp"
#include "gameplay/points/game_play.hpp"
#include "platform/core/format.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/sdk/ad_networks.hpp"
#include "progress/keys.hpp"

namespace rl::app {
namespace {

// What the demo takes over from the player's store: how the game sounds, which chain, which bike.
constexpr const char* kCopiedInts[] = {keys::IsSoundOn, keys::IsMusicOn, keys::BikeSelect, keys::RiderSelect,
                                       keys::Bike};

// Real time, so a level that slows or stops the time scale does not hold up the demo's own
// timeouts.
double now(const World& world) {
    return world.time().realtimeSinceStartup;
}

// A full-screen ad the level asked for (an outcome's) is dismissed as a player would, after a
// moment, so the demo goes on.
void dismissAds(World& world, double shownFor) {
    sdk::AdNetworks* ads = world.findService<sdk::AdNetworks>();
    // The wait is shorter than the default settleSeconds of 4, so the ad is closed before the next
    // level loads.
    if (ads != nullptr && ads->fullscreen() && shownFor > 1.5) ads->close();
}

} // namespace

DemoMode::DemoMode(World& world) {
    // The world is given this object's address, which is why the class cannot be copied.
    world.addSystem(this);
}

void DemoMode::start(World& world) {
    if (running_) return;
    SceneManager& sm = SceneManager::of(world);
    points_ = sm.chain() == "points";
    // Any chain other than the two known ones falls back to money.
    if (!points_ && sm.chain() != "money") sm.setChain("money");
    player_ = world.sharedPrefs();
    auto own = std::make_shared<PrefStore>();
    for (const char* k : kCopiedInts)
        if (player_->hasKey(k)) own->setInt(k, player_->getInt(k));
    options::copyOptions(*player_, *own);
    // The chain is written to the new store as well, so that it agrees with the chain the scene
    // manager is using.
    own->setString(keys::chain, sm.chain());
    world.setPrefs(own);
    running_ = ran_ = true;
    // Points levels count from 1, money levels from 0.
    level_ = points_ ? 1 : 0;
    levels_ = points_ ? GamePlay::kLevelCount : 1; // the money chain counts its built levels once loaded
    log::info("demo: the autopilot rides the " + sm.chain() + " chain; a key or a click ends it");
    loadLevel(world);
}

void DemoMode::stop(World& world) {
    if (!running_) return;
    running_ = false;
    log::info("demo: ended by the player");
    // The player's store goes back before the menu is requested, so the menu loads with the
    // player's own values.
    if (player_) world.setPrefs(player_);
    player_.reset();
    // The level may be slowed by a panel; the menu runs at full speed.
    world.setTimeScale(1);
    SceneManager::of(world).LoadScene("MainMenu");
}

void DemoMode::loadLevel(World& world) {
    // The level number is stored before the scene is requested, since the level to ride is passed
    // through the preferences. Once start has swapped the stores, this write lands in the demo's
    // own.
    world.prefs().setInt(points_ ? keys::LevelNo : keys::selectLeveNo, level_);
    world.setTimeScale(1);
    SceneManager::of(world).LoadScene("GamePlay");
    phase_ = Phase::Loading;
    phaseStart_ = now(world);
}

// In the points chain the bike is the object carrying GamePlay; in the money chain it is the
// roster entry at currentBike. The result is null while the scene lacks these or the index is out
// of range, so callers check it.
GameObject* DemoMode::bike(World& world) const {
    if (points_) {
        GamePlay* gp = world.FindObjectOfType<GamePlay>();
        return gp != nullptr ? &gp->gameObject() : nullptr;
    }
    BikeSwitch* roster = world.FindObjectOfType<BikeSwitch>();
    if (roster == nullptr) return nullptr;
    const int i = roster->currentBike;
    return i >= 0 && i < static_cast<int>(roster->Bikes.size())
               ? roster->Bikes[static_cast<std::size_t>(i)].get()
               : nullptr;
}

bool DemoMode::decided(World& world) const {
    if (points_) {
        const GamePlay* gp = world.FindObjectOfType<GamePlay>();
        return gp != nullptr &&
               (PointsAutopilot::completed(*gp) ||
                PointsAutopilot::failed(*gp, world.FindObjectOfType<DiaLogBoxesController>()));
    }
    const GamePlayController* gp = world.FindObjectOfType<GamePlayController>();
    return gp != nullptr && (gp->LevComplete || gp->LevFail);
}

void DemoMode::frameStart(World& world) {
    InputState& in = world.input();
    if (running_) {
        if (in.anyKeyDown() || in.pointerDown()) {
            // The key that ends the demo does nothing else, on the level or on the menu after it.
            in.swallow();
            stop(world);
        }
        // While the demo runs, the idle request below is not looked at, so stopping it cannot
        // start it again in the same frame.
        return;
    }
    if (const DemoIdle* idle = world.FindObjectOfType<DemoIdle>(); idle != nullptr && idle->asked)
        start(world);
}

void DemoMode::afterUpdate(World& world) {
    if (!running_) return;
    const double t = now(world);
    switch (phase_) {
    case Phase::Loading: {
        if (world.hasPendingSceneLoad()) return; // the old level is still the one on screen
        GameObject* b = bike(world);
        const bool ready = b != nullptr && b->activeInHierarchy() &&
                           (points_ || world.FindObjectOfType<GamePlayController>() != nullptr);
        if (!ready) {
            // loadLevel also resets phaseStart_, so the new attempt gets its own ten seconds.
            if (t - phaseStart_ > 10) loadLevel(world); // the load went wrong: try once more
            return;
        }
        if (!points_)
            if (const GamePlayController* gp = world.FindObjectOfType<GamePlayController>()) {
                int built = 0;
                for (int i = 0; i < static_cast<int>(gp->levelsList.size()); ++i)
                    if (gp->isBuiltLevel(i)) built = i + 1;
                // One past the last built place: with places 0 to 4 built, levels_ is 5. The
                // minimum of 1 keeps the remainder taken after a level from dividing by zero.
                levels_ = std::max(1, built);
            }
        if (points_)
            autoplay::attachPoints(world);
        else
            autoplay::attach(world);
        start_ = b->transform().position();
        log::info("demo: level " + std::to_string(level_));
        phase_ = Phase::Riding;
        phaseStart_ = t;
        return;
    }
    case Phase::Riding:
        // A level without an outcome is given up after levelSeconds and then treated like a
        // finished one.
        if (decided(world) || t - phaseStart_ > levelSeconds) {
            phase_ = Phase::Settling;
            phaseStart_ = t;
        }
        return;
    case Phase::Settling:
        dismissAds(world, t - phaseStart_);
        if (t - phaseStart_ < settleSeconds) return;
        // Both forms wrap round to the first level. With three levels, points go 1, 2, 3, 1 and
        // money goes 0, 1, 2, 0.
        level_ = points_ ? (level_ % levels_) + 1 : (level_ + 1) % levels_;
        loadLevel(world);
        return;
    }
}

std::string DemoMode::describe(World& world) const {
    if (!ran_) return {};
    std::string s =
        "demo: level " + std::to_string(level_) + " of the " + (points_ ? "points" : "money") + " chain, ";
    s += !running_                  ? "ended"
         : phase_ == Phase::Loading ? "loading"
         : phase_ == Phase::Riding  ? "riding"
                                    : "finished";
    // start_ is set when Loading ends, so a distance given earlier would be measured from the
    // previous level's start. It is the straight line to the bike, not the length ridden.
    if (running_ && phase_ != Phase::Loading)
        if (GameObject* b = bike(world))
            s += ", the bike " + fmt::num(glm::length(b->transform().position() - start_)) +
                 " m from its start";
    return s;
}

} // namespace rl::app
