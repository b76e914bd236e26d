// The soak mode finds what it is there to find (a number gone NaN, a negative balance, objects that
// pile up), names the frame, and plays the same from the same seed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/monkey.hpp"
#include "platform/core/component.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/scene/scene_manager.hpp"

using namespace rl;

namespace {

// Misbehaviours on cue, counted in frames.
struct Cue {
    int nanAt = -1;      // the bait's field turns NaN
    int negativeAt = -1; // the coin balance goes below zero
    int spawnFrom = -1;  // from this frame on, ten objects a frame that nobody removes
};

class MonkeyBait : public Component {
public:
    int nanAt = -1;
    int negativeAt = -1;
    int spawnFrom = -1;
    float value = 1;
    void Update() override {
        ++frames_;
        if (frames_ == nanAt) value = std::numeric_limits<float>::quiet_NaN();
        if (frames_ == negativeAt) world().prefs().setInt("totalMoney", -5);
        for (int i = 0; spawnFrom >= 0 && frames_ >= spawnFrom && i < 10; ++i)
            world().CreateGameObject("pile");
    }

private:
    int frames_ = 0;
};

const Registrar<MonkeyBait> reg("MonkeyBait",
                                [](TypeBuilder<MonkeyBait>& t) { t.field("value", &MonkeyBait::value); });

struct Played {
    app::MonkeyReport report;
    int coins = 0;
};

// A fresh game (as a new process would have it) with the bait kept across the monkey's scene loads.
Played play(const app::MonkeyOptions& o, Cue bait = {}) {
    World::resetStatics();
    World world;
    world.makeCurrent();
    SceneManager::of(world);
    GameObject& holder = world.CreateGameObject("Bait");
    world.DontDestroyOnLoad(holder);
    auto& b = holder.AddComponent<MonkeyBait>();
    b.nanAt = bait.nanAt;
    b.negativeAt = bait.negativeAt;
    b.spawnFrom = bait.spawnFrom;
    Played r;
    r.report = app::runMonkey(world, o);
    r.coins = world.prefs().getInt("totalMoney");
    return r;
}

app::MonkeyOptions options(const char* chain, double minutes, std::uint64_t seed = 1) {
    app::MonkeyOptions o;
    o.chain = chain;
    o.minutes = minutes;
    o.seed = seed;
    return o;
}

} // namespace

TEST(Monkey, NamesTheFrameAndWhatWentWrong) {
    struct Case {
        const char* name;
        Cue bait;
        double minutes;
        const char* says;
    };
    const Case cases[] = {
        {"NaN", Cue{.nanAt = 30}, 0.1,
         "frame 30, scene Empty (set test): MonkeyBait.value on \"Bait\" is not a finite number"},
        {"negative balance", Cue{.negativeAt = 10}, 0.1,
         "frame 10, scene Empty (set test): the balance totalMoney is -5"},
        // The screen's first minute (samples every 600 frames) is its own measure.
        {"objects pile up after the first minute", Cue{.spawnFrom = 3601}, 1.2,
         "frame 4200, scene Empty: objects grew from 1 to 6001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Played r = play(options("test", c.minutes), c.bait);
        ASSERT_TRUE(r.report.fault.has_value());
        EXPECT_NE(r.report.fault->find(c.says), std::string::npos) << *r.report.fault;
    }
    const Played clean = play(options("test", 0.1));
    EXPECT_FALSE(clean.report.fault.has_value()) << *clean.report.fault;
    EXPECT_EQ(clean.report.frames, 360u);
}

TEST(Monkey, TheSameSeedPlaysTheSameGame) {
    const Played a = play(options("money", 0.75, 9));
    const Played b = play(options("money", 0.75, 9));
    const Played other = play(options("money", 0.75, 10));
    ASSERT_FALSE(a.report.fault.has_value()) << *a.report.fault;
    EXPECT_GT(a.report.clicks, 0);
    EXPECT_GT(a.report.screens, 1) << a.report.screenList;
    EXPECT_EQ(a.report.screenList, b.report.screenList);
    EXPECT_EQ(a.report.clicks, b.report.clicks);
    EXPECT_EQ(a.report.keys, b.report.keys);
    EXPECT_EQ(a.report.touches, b.report.touches);
    EXPECT_EQ(a.report.adActions, b.report.adActions);
    EXPECT_EQ(a.coins, b.coins);
    EXPECT_NE(a.report.keys, other.report.keys);
}
