// Every scene the catalogue names, in every set, is a file the loader accepts: a typo in content
// fails here, not when a player reaches the screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/world.hpp"
#include "platform/scene/assets.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/scene/scene_manager.hpp"

using namespace rl;

namespace {

TEST(SceneCatalogue, EverySceneOfEverySetLoads) {
    World w;
    w.makeCurrent();
    SceneManager& sm = SceneManager::of(w);
    const std::vector<std::string> sets = SceneManager::sets();
    ASSERT_FALSE(sets.empty());
    for (const char* wanted : {"money", "points", "test"})
        EXPECT_NE(std::find(sets.begin(), sets.end(), wanted), sets.end()) << "no set " << wanted;
    for (const std::string& set : sets) {
        ASSERT_TRUE(sm.setChain(set));
        if (const std::string first = sm.firstScene(); !first.empty()) {
            EXPECT_TRUE(sm.hasScene(first)) << set;
        }
        for (const std::string& name : sm.sceneNames()) {
            if (name == "BadJson" || name == "Dangling") continue; // refused on purpose, by the load tests
            const bool loaded = sm.LoadScene(name, SceneManager::Timing::Now);
            EXPECT_TRUE(loaded) << set << "/" << name << " was refused (see the log line above)";
            if (loaded) w.runFrame(1.0 / 60);
        }
    }
}

} // namespace
