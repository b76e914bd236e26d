/*
 * Puts an autopilot on the bike in whichever level is loaded and takes it off for good at the
 * first riding key. The start function picks the chain and level, starts it, then creates one
 * object that outlives scene loads. That object's per-frame update looks at the scene afresh, so
 * it needs no signal when a level changes.
 */
#include "app/window_autoplay.hpp"

#include <array>
#include <cstdio>
#include <string>

#include "app/autopilot.hpp"
#include "app/autopilot_run.hpp"
#include "app/level_start.hpp"
#include "app/options.hpp"
#include "app/points_autopilot.hpp"
#include "app/points_autopilot_run.hpp"
#include "gameplay/money/game_play_controller.hpp"
#include "gameplay/points/game_play.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/scene/scene_manager.hpp"

namespace rl::app {

namespace {
// The keys a rider reaches for: any of them hands the bike to the player.
constexpr std::array<const char*, 9> kRidingKeys = {"up", "down", "left", "right", "w",
                                                    "a",  "s",    "d",    "space"};
} // namespace

void WindowAutoplay::Update() {
    if (handedOver) return;
    World& w = world();
    for (const char* k : kRidingKeys)
        if (w.input().GetKeyDown(k)) {
            // Set before the return and checked first on each later frame; otherwise the attach
            // step below would put a new rider on the next frame.
            handedOver = true;
            if (PointsAutopilot* p = FindObjectOfType<PointsAutopilot>()) w.Destroy(&p->gameObject());
            if (Autopilot* a = FindObjectOfType<Autopilot>()) w.Destroy(&a->gameObject());
            return;
        }
    // Each level scene gets its rider once it is up.
    if (FindObjectOfType<GamePlay>()) {
        // Runs each frame, so the search for an existing rider is what stops a second one being
        // attached.
        if (!FindObjectOfType<PointsAutopilot>()) autoplay::attachPoints(w);
    } else if (FindObjectOfType<GamePlayController>()) {
        if (!FindObjectOfType<Autopilot>()) autoplay::attach(w);
    }
}

bool startWindowAutoplay(World& world, const AppOptions& o) {
    SceneManager& sm = SceneManager::of(world);
    if (!o.chain.empty() && !sm.setChain(o.chain)) {
        std::fprintf(stderr, "redline: no scene set \"%s\"\n", o.chain.c_str());
        return false;
    }
    const std::optional<LevelRange> range = levelRange(sm.chain());
    // With a range starting at 5, no --level gives 5 and --level 7 gives 7; a chain without a
    // range gives 0.
    const int level = o.level.value_or(range ? range->first : 0);
    std::string error;
    if (!startLevel(world, level, error)) {
        std::fprintf(stderr, "redline: --autoplay: %s\n", error.c_str());
        return false;
    }
    GameObject& keeper = world.CreateGameObject("WindowAutoplay");
    keeper.AddComponent<WindowAutoplay>();
    // Without this the next scene load would destroy the keeper, and later levels would get no
    // rider.
    world.DontDestroyOnLoad(keeper);
    return true;
}

static const Registrar<WindowAutoplay> reg("WindowAutoplay", [](TypeBuilder<WindowAutoplay>& t) {
    t.kept("handedOver", &WindowAutoplay::handedOver);
});

} // namespace rl::app
