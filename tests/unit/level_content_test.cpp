// A level's content is built under its level the first time the level is shown, once, from its own
// file; a missing or refused file is logged and leaves the level as it was. The shipped money levels
// all build this way, and a level not played builds nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/engine_probe.hpp"
#include "gameplay/money/game_play_controller.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/transform.hpp"
#include "platform/core/world.hpp"
#include "platform/scene/assets.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/scene/scene_manager.hpp"
#include "world/level_content.hpp"

using namespace rl;

namespace {

int errorsSince(std::uint64_t seq, const std::string& words) {
    int n = 0;
    for (const LogLine& l : log::since(seq))
        if (l.level == LogLevel::Error && l.text.find(words) != std::string::npos) ++n;
    return n;
}

// A content folder of our own holding one level's content file.
class LevelContentFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("redline-level-content-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_ / "templates" / "levels");
        ::setenv("REDLINE_CONTENT_DIR", dir_.c_str(), 1);
        LevelContent::forgetFiles();
        writeContent("probe_level", R"({ "objects": [
            { "name": "Road0", "components": [ { "type": "EngineProbe", "fields": { "label": "road" } } ],
              "children": [ { "name": "Kerb" } ] },
            { "name": "Tree0", "position": [5, 0, 2] } ] })");
        w_.makeCurrent();
    }
    void TearDown() override {
        ::unsetenv("REDLINE_CONTENT_DIR");
        LevelContent::forgetFiles();
        std::filesystem::remove_all(dir_);
    }
    void writeContent(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "templates" / "levels" / (name + ".json")) << text;
    }
    // An inactive level at x = 100 whose content file is `content`.
    GameObject& level(const std::string& content) {
        std::string error;
        auto plan =
            scene::parseText(R"({ "objects": [ { "name": "Level", "active": false, "position": [100, 0, 0],
            "components": [ { "type": "LevelContent", "fields": { "content": ")" +
                                 content + R"(" } } ], "children": [ { "name": "Finish" } ] } ] })",
                             "level.json", error);
        EXPECT_NE(plan, nullptr) << error;
        return *scene::instantiate(w_, *plan).front();
    }
    static int childrenNamed(GameObject& g, const std::string& name) {
        int n = 0;
        for (Transform* c : g.transform().children())
            n += c->gameObject().name == name;
        return n;
    }

    World w_;
    std::filesystem::path dir_;
};

TEST_F(LevelContentFiles, NothingIsBuiltUntilTheLevelIsShownThenItStandsUnderTheLevelOnce) {
    GameObject& lv = level("probe_level");
    LevelContent* lc = lv.GetComponent<LevelContent>();
    ASSERT_NE(lc, nullptr);
    w_.runFrame(1.0 / 60);
    EXPECT_FALSE(lc->built);
    EXPECT_EQ(lv.transform().Find("Road0"), nullptr);

    const std::uint64_t mark = log::nextSeq();
    lv.SetActive(true);
    EXPECT_TRUE(lc->built);
    Transform* road = lv.transform().Find("Road0");
    ASSERT_NE(road, nullptr);
    EXPECT_TRUE(road->gameObject().activeInHierarchy());
    ASSERT_NE(road->Find("Kerb"), nullptr);
    // Placed in the level's space, beside the level's own children.
    Transform* tree = lv.transform().Find("Tree0");
    ASSERT_NE(tree, nullptr);
    EXPECT_FLOAT_EQ(tree->position().x, 105);
    EXPECT_NE(lv.transform().Find("Finish"), nullptr);
    // Woken with the level; started with the next frame, as any object made during play.
    EngineProbe* probe = road->gameObject().GetComponent<EngineProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->awakeCount, 1);
    w_.runFrame(1.0 / 60);
    bool started = false;
    for (const LogLine& l : log::since(mark))
        started = started || l.text == "probe Road0 start";
    EXPECT_TRUE(started);

    // Hidden and shown again (a replayed mission, a tool): still one copy.
    lv.SetActive(false);
    lv.SetActive(true);
    EXPECT_EQ(childrenNamed(lv, "Road0"), 1);
    EXPECT_TRUE(lc->build());
    EXPECT_EQ(childrenNamed(lv, "Road0"), 1);
}

TEST_F(LevelContentFiles, AMissingOrBadFileIsLoggedAndTheLevelStaysAsItWas) {
    struct Case {
        std::string content, logged;
    };
    writeContent("broken",
                 R"({ "objects": [ { "name": "Road0", "components": [ { "type": "NoSuchType" } ] } ] })");
    for (const Case& c : {Case{"nowhere", "nowhere.json"}, Case{"../probe_level", "bad content name"},
                          Case{"broken", "NoSuchType"}}) {
        SCOPED_TRACE(c.content);
        const std::uint64_t mark = log::nextSeq();
        GameObject& lv = level(c.content);
        lv.SetActive(true);
        w_.runFrame(1.0 / 60);
        EXPECT_FALSE(lv.GetComponent<LevelContent>()->built);
        EXPECT_EQ(lv.transform().Find("Road0"), nullptr);
        EXPECT_NE(lv.transform().Find("Finish"), nullptr);
        EXPECT_EQ(errorsSince(mark, c.logged), 1);
    }
}

TEST_F(LevelContentFiles, AFileIsReadOnceARunUntilForgotten) {
    GameObject& first = level("probe_level");
    first.SetActive(true);
    writeContent("probe_level", R"({ "objects": [ { "name": "Bridge" } ] })");
    GameObject& second = level("probe_level");
    second.SetActive(true);
    EXPECT_NE(second.transform().Find("Road0"), nullptr); // the kept reading
    LevelContent::forgetFiles();
    GameObject& third = level("probe_level");
    third.SetActive(true);
    EXPECT_NE(third.transform().Find("Bridge"), nullptr);
    EXPECT_EQ(third.transform().Find("Road0"), nullptr);
}

// The money "GamePlay" as shipped: loading it builds no level's content; showing a level builds all
// of its content (roads, dressing, the pick-ups the missions hide) without an error.
TEST(ShippedLevelContent, EachMoneyLevelBuildsItsContentWhenShown) {
    LevelContent::forgetFiles();
    World w;
    w.makeCurrent();
    SceneManager& sm = SceneManager::of(w);
    ASSERT_TRUE(sm.setChain("money"));
    ASSERT_TRUE(sm.LoadScene("GamePlay"));
    w.runFrame(1.0 / 60);
    GamePlayController* gp = w.FindObjectOfType<GamePlayController>();
    ASSERT_NE(gp, nullptr);
    int built = 0;
    for (const Ref<GameObject>& ref : gp->levelsList) {
        GameObject* lv = ref.get();
        if (!lv) continue;
        SCOPED_TRACE(lv->name);
        for (LevelContent* lc :
             {lv->GetComponent<LevelContent>(),
              lv->transform().Find("CoinsAndClocks")->gameObject().GetComponent<LevelContent>()}) {
            ASSERT_NE(lc, nullptr);
            EXPECT_FALSE(lc->built);
        }
        EXPECT_EQ(lv->transform().Find("Road0"), nullptr);
        const std::size_t before = w.objectCount();
        const std::uint64_t mark = log::nextSeq();
        lv->SetActive(true);
        EXPECT_EQ(errorsSince(mark, "level content"), 0);
        EXPECT_NE(lv->transform().Find("Road0"), nullptr);
        EXPECT_NE(lv->transform().Find("Tree0"), nullptr);
        EXPECT_NE(lv->transform().Find("Kerb0L"), nullptr);
        EXPECT_NE(lv->transform().Find("CoinsAndClocks/Coin"), nullptr);
        EXPECT_GT(w.objectCount(), before + 100);
        lv->SetActive(false);
        ++built;
    }
    EXPECT_EQ(built, 20);
}

} // namespace
