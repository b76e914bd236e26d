#pragma once
// Level runs recorded from an automation file, in a world of its own, as the program records them.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "app/automation.hpp"
#include "app/replay_run.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/replay/recording.hpp"
#include "platform/scene/scene_manager.hpp"

namespace rl::test {

inline std::vector<replay::Recording> recordRuns(const char* file) {
    World::resetStatics();
    std::vector<replay::Recording> out;
    {
        World world;
        world.makeCurrent();
        world.headless = true;
        world.setPrefs(std::make_shared<PrefStore>());
        SceneManager::of(world);
        replay::RunRecorder& rec = replay::RunRecorder::attach(world, "");
        std::ostringstream log;
        const automation::RunResult res = automation::runFile(world, file, log);
        EXPECT_TRUE(res.ok()) << log.str();
        rec.finish();
        out = rec.finished;
    }
    World::resetStatics();
    return out;
}

} // namespace rl::test
