// The scene manager on the test scene set: the order of a switch's callbacks and events, queued
// asynchronous loads, and the remembered scene set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/scene/scene_manager.hpp"

using namespace rl;

namespace {

// Log lines since `seq` that contain one of the words, in order.
std::vector<std::string> linesWith(std::uint64_t seq, const std::vector<std::string>& words) {
    // Order follows the log and not the order of `words`, so the result can be compared with an
    // expected sequence as it stands.
    std::vector<std::string> out;
    for (const LogLine& l : log::since(seq))
        for (const std::string& w : words)
            if (l.text.find(w) != std::string::npos) {
                out.push_back(l.text);
                // A line is taken once even when several words match it. Without the break it
                // would appear twice and spoil a comparison of whole lists.
                break;
            }
    return out;
}

TEST(SceneManager, OldObjectsAreGoneBeforeNewOnesWakeAndEventsComeBetween) {
    World w;
    w.makeCurrent();
    SceneManager& sm = SceneManager::of(w);
    ASSERT_TRUE(sm.setChain("test"));
    // The three handlers write to the same log as the probes' callbacks, which puts events and
    // callbacks into one sequence.
    sm.sceneUnloaded.push_back([](const std::string& n) { log::info("event unloaded " + n); });
    sm.activeSceneChanged.push_back(
        [](const std::string& a, const std::string& b) { log::info("event changed " + a + " " + b); });
    sm.sceneLoaded.push_back([](const std::string& n) { log::info("event loaded " + n); });
    ASSERT_TRUE(sm.LoadScene("Second"));
    w.runFrame(1.0 / 60);
    ASSERT_EQ(sm.activeScene(), "Second");

    // Marked only after Second is active, so that its own wake-up lines and load events stay out
    // of the comparison.
    const std::uint64_t mark = log::nextSeq();
    ASSERT_TRUE(sm.LoadScene("Probe"));
    EXPECT_EQ(sm.activeScene(), "Second"); // nothing happens until the next frame
    w.runFrame(1.0 / 60);
    const std::vector<std::string> got =
        linesWith(mark, {"event", "probe Other", "probe Main", "probe Crate"});
    // Awake and enable come in pairs, object by object, while the starts wait until both events
    // have gone out. All of it happens within the single frame run above.
    const std::vector<std::string> want = {
        "probe Other disable", "probe Other destroy", "event unloaded Second", "probe Main awake",
        "probe Main enable",   "probe Crate awake",   "probe Crate enable",    "event changed Second Probe",
        "event loaded Probe",  "probe Main start",    "probe Crate start",
    };
    EXPECT_EQ(got, want);
}

TEST(SceneManager, AsynchronousLoadsQueueBehindEachOther) {
    World w;
    w.makeCurrent();
    SceneManager& sm = SceneManager::of(w);
    ASSERT_TRUE(sm.setChain("test"));
    sm.LoadScene("Empty", SceneManager::Timing::Now);
    auto first = sm.LoadSceneAsync("Second");
    auto second = sm.LoadSceneAsync("Probe");
    // Holds the first load short of its switch. The second was asked for later and has to stay at
    // 0 for as long as this lasts.
    first->allowSceneActivation = false;
    std::vector<float> progress;
    for (int i = 0; i < 6; ++i) {
        w.runFrame(1.0 / 60);
        progress.push_back(first->progress());
        EXPECT_EQ(second->progress(), 0) << "a held load holds back the later ones";
    }
    // Each frame adds 0.3 up to 0.9, where the held load stays for frames four to six. The
    // comparison is exact: summing 0.3f three times ends one rounding step above 0.9f and would
    // not match.
    EXPECT_EQ(progress, (std::vector<float>{0.3f, 0.6f, 0.9f, 0.9f, 0.9f, 0.9f}));
    EXPECT_FALSE(first->isDone());
    EXPECT_EQ(sm.activeScene(), "Empty");
    first->allowSceneActivation = true;
    w.runFrame(1.0 / 60);
    EXPECT_TRUE(first->isDone());
    EXPECT_EQ(first->progress(), 1);
    EXPECT_EQ(sm.activeScene(), "Second");
    // At the first load's pace, three frames bring the second to 0.9 and the fourth makes the
    // switch.
    for (int i = 0; i < 4; ++i)
        w.runFrame(1.0 / 60);
    EXPECT_TRUE(second->isDone());
    EXPECT_EQ(sm.activeScene(), "Probe");
}

TEST(SceneManager, TheSetIsRememberedAndNamesResolveOnlyInIt) {
    World w;
    w.makeCurrent();
    SceneManager& sm = SceneManager::of(w);
    EXPECT_EQ(sm.chain(), "money"); // nothing chosen yet
    // Written past setChain on purpose: chain() has already answered "money" once and must still
    // notice the new preference.
    w.prefs().setString("redline.chain", "test");
    EXPECT_EQ(sm.chain(), "test"); // the remembered choice
    EXPECT_TRUE(sm.hasScene("Probe"));
    // A refused name leaves the earlier choice in force.
    EXPECT_FALSE(sm.setChain("../test"));
    EXPECT_EQ(sm.chain(), "test");
    ASSERT_TRUE(sm.setChain("points"));
    EXPECT_EQ(w.prefs().getString("redline.chain"), "points");
    EXPECT_FALSE(sm.hasScene("Probe"));
    EXPECT_FALSE(sm.LoadScene("Probe"));
    EXPECT_FALSE(sm.LoadScene("test/Probe.json")); // never a path
    EXPECT_FALSE(w.hasPendingSceneLoad());
    // An unknown name still yields an operation to ask. It reports failed() and not isDone(), so
    // code that waits on isDone() alone would not see the end of it.
    auto op = sm.LoadSceneAsync("Probe");
    EXPECT_TRUE(op->failed());
    EXPECT_FALSE(op->isDone());
}

TEST(SceneManager, AFrameThatAsksForALoadRunsToItsEnd) {
    World w;
    w.makeCurrent();
    SceneManager& sm = SceneManager::of(w);
    ASSERT_TRUE(sm.setChain("test"));
    sm.LoadScene("Second", SceneManager::Timing::Now);
    w.runFrame(1.0 / 60);
    const double before = w.time().time;
    sm.LoadScene("Probe");
    EXPECT_NE(w.FindComponentByTypeName("EngineProbe"), nullptr); // still there for the rest of the frame
    w.runFrame(1.0 / 60);
    EXPECT_EQ(sm.activeScene(), "Probe");
    EXPECT_GT(w.time().time, before);
    // The load time is that of the frame that made the switch, and the clock runs on across it
    // instead of starting again.
    EXPECT_EQ(w.time().levelLoadTime, w.time().time);
}

} // namespace

namespace {
// Loads a scene at once from a frame hook that runs after the scene manager's, as a UI click does.
struct LoadAtFrameStart : IFrameSystem {
    // Not owned; it must be set before `scene` is filled, since frameStart uses it unchecked.
    SceneManager* sm = nullptr;
    std::string scene;
    void frameStart(World&) override {
        if (!scene.empty()) sm->LoadScene(scene);
        // Makes the request good for one frame. Otherwise Probe would be asked for again in the
        // next frame, the one in which the test expects Second.
        scene.clear();
    }
};

TEST(SceneManager, AnAsynchronousSwitchPushedAsideByALoadAtOnceStillHappens) {
    World w;
    w.makeCurrent();
    SceneManager& sm = SceneManager::of(w);
    ASSERT_TRUE(sm.setChain("test"));
    sm.LoadScene("Empty", SceneManager::Timing::Now);
    LoadAtFrameStart hook;
    hook.sm = &sm;
    w.addSystem(&hook);
    auto op = sm.LoadSceneAsync("Second");
    // Three frames take the load to 0.9, which leaves the fourth as the one that would switch.
    for (int i = 0; i < 3; ++i)
        w.runFrame(1.0 / 60);
    ASSERT_EQ(op->progress(), 0.9f);
    hook.scene = "Probe"; // lands in the frame the asynchronous switch was queued for
    w.runFrame(1.0 / 60);
    EXPECT_EQ(sm.activeScene(), "Probe");
    EXPECT_FALSE(op->isDone());
    // The operation was put off, not dropped: one more frame completes it and Second replaces
    // Probe.
    w.runFrame(1.0 / 60);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(sm.activeScene(), "Second");
    // The hook is a local declared after the world and so is destroyed before it; it has to be
    // taken out while it still exists.
    w.removeSystem(&hook);
}
} // namespace
