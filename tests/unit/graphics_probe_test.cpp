// The first run's choice of graphics preset: from the highest down, the first whose median frame
// holds 60 frames a second, judged after each change has settled; and when the probe runs at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/game_options.hpp"
#include "platform/prefs/prefs.hpp"

using rl::options::PresetProbe;

namespace {

// Feeds the probe until it decides, the frames of each preset from `frameMs(preset)`; returns the
// presets it drew with, in order.
template <class F> std::vector<std::string> run(PresetProbe& p, F frameMs) {
    std::vector<std::string> drawn{p.preset()};
    for (int i = 0; i < 10000 && !p.done(); ++i)
        if (p.addFrame(frameMs(std::string(p.preset()), i)) && !p.done()) drawn.emplace_back(p.preset());
    return drawn;
}

TEST(GraphicsProbe, KeepsTheHighestPresetThatHolds60Fps) {
    struct Case {
        double high, medium, low;
        std::vector<std::string> drawn;
        const char* chosen;
    };
    const Case cases[] = {
        {8, 5, 3, {"high"}, "high"},                    // a fast machine stays on high
        {16.6, 9, 5, {"high"}, "high"},                 // just inside a 60 Hz frame
        {25, 14, 8, {"high", "medium"}, "medium"},      // high too slow, medium holds
        {40, 30, 17, {"high", "medium", "low"}, "low"}, // only low holds
        {90, 60, 35, {"high", "medium", "low"}, "low"}, // nothing holds: the lowest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.high << " / " << c.medium << " / " << c.low << " ms");
        PresetProbe p;
        const auto drawn = run(p, [&](const std::string& preset, int) {
            return preset == "high" ? c.high : preset == "medium" ? c.medium : c.low;
        });
        EXPECT_TRUE(p.done());
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_STREQ(p.preset(), c.chosen);
    }
}

TEST(GraphicsProbe, SettlingFramesAndSpikesDoNotDecide) {
    // Each preset's first frames are slow (its programs link, the scene loads), and one frame in
    // ten hitches: the median of the settled frames still holds.
    PresetProbe p;
    int sinceChange = 0;
    std::string last = p.preset();
    const auto drawn = run(p, [&](const std::string& preset, int i) {
        if (preset != last) sinceChange = 0, last = preset;
        const int n = sinceChange++;
        if (n < PresetProbe::kSettleFrames) return 400.0;
        return i % 10 == 0 ? 80.0 : 12.0;
    });
    EXPECT_EQ(drawn, std::vector<std::string>{"high"});
    EXPECT_STREQ(p.preset(), "high");
    EXPECT_DOUBLE_EQ(p.medianMs(), 12.0);
}

TEST(GraphicsProbe, DecidesAfterTheSettledFramesAndThenIgnoresFrames) {
    PresetProbe p;
    int calls = 0;
    while (!p.addFrame(30.0))
        ++calls;
    EXPECT_EQ(calls + 1, PresetProbe::kSettleFrames + PresetProbe::kMeasuredFrames);
    EXPECT_FALSE(p.done());
    EXPECT_STREQ(p.preset(), "medium");
    PresetProbe fast;
    while (!fast.addFrame(5.0)) {
    }
    ASSERT_TRUE(fast.done());
    EXPECT_FALSE(fast.addFrame(100.0)); // decided: later frames change nothing
    EXPECT_STREQ(fast.preset(), "high");
}

TEST(GraphicsProbe, RunsOnlyOnARealTimeRunWithNothingChosen) {
    rl::PrefStore empty, chosen;
    chosen.setString(rl::options::kPreset, "low");
    EXPECT_TRUE(rl::options::shouldProbePreset(empty, false, false));
    EXPECT_FALSE(rl::options::shouldProbePreset(empty, true, false));   // --graphics holds for the run
    EXPECT_FALSE(rl::options::shouldProbePreset(empty, false, true));   // a fixed frame count repeats
    EXPECT_FALSE(rl::options::shouldProbePreset(chosen, false, false)); // stored: never again
}

} // namespace
