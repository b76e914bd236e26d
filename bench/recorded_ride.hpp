#pragma once
// The autopilot's ride of money level 0, recorded in a fresh world as the program records it (with
// the pose track a ghost rides): what the replay and theatre benchmarks play.
#include <memory>

#include "app/autopilot_run.hpp"
#include "app/replay_run.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/replay/recording.hpp"
#include "platform/scene/scene_manager.hpp"
#include "riding/ghost.hpp"

namespace rl::bench {

inline replay::Recording rideLevel0() {
    World::resetStatics();
    replay::Recording out;
    {
        World world;
        world.makeCurrent();
        world.profileFrames = false;
        world.setPrefs(std::make_shared<PrefStore>());
        SceneManager::of(world).setChain("money");
        GhostRider& ghosts = GhostRider::attach(world, "");
        replay::RunRecorder& rec = replay::RunRecorder::attach(world, "");
        rec.beforeSave = [&ghosts](replay::Recording& r) { r.poses = ghosts.track(); };
        (void)autoplay::rideLevel(world, 0);
        rec.finish();
        if (!rec.finished.empty()) out = rec.finished.back();
    }
    World::resetStatics();
    return out;
}

} // namespace rl::bench
