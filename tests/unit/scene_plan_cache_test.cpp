// Parsed scene files are kept for the process and reused while the file and the assets they point
// at are unchanged; an edited file, dropped assets or a refused file are read again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/scene/assets.hpp"
#include "platform/scene/scene_loader.hpp"

using namespace rl;

namespace {

class PlanCache : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("redline-plan-cache-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        scene::clearTemplateCache();
    }
    void TearDown() override {
        scene::clearTemplateCache();
        std::filesystem::remove_all(dir_);
    }
    std::string write(const std::string& name, const std::string& text) {
        const auto path = dir_ / name;
        std::ofstream(path) << text;
        return path.string();
    }
    static std::shared_ptr<const ScenePlan> parse(const std::string& path) {
        std::string error;
        auto plan = scene::parseFile(path, error);
        EXPECT_TRUE(plan || !error.empty());
        return plan;
    }
    static std::string objects(int n) {
        std::string t = R"({ "objects": [)";
        for (int i = 0; i < n; ++i)
            t += std::string(i ? "," : "") + R"({ "name": "O)" + std::to_string(i) + R"(" })";
        return t + "] }";
    }
    std::filesystem::path dir_;
};

TEST_F(PlanCache, AnUnchangedFileIsParsedOnce) {
    const std::string path = write("a.json", objects(3));
    auto first = parse(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(parse(path), first);
    EXPECT_EQ(scene::objectCount(*first), 3u);
}

// Each way the cached plan goes stale: the file's size changes, only its time changes (same size,
// other content), the assets are dropped, the template cache is cleared.
TEST_F(PlanCache, AStalePlanIsParsedAgain) {
    const std::string path = write("a.json", objects(2));
    auto plan = parse(path);
    ASSERT_NE(plan, nullptr);

    write("a.json", objects(4));
    auto grown = parse(path);
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, plan);
    EXPECT_EQ(scene::objectCount(*grown), 4u) << "size changed";

    std::string same = objects(4);
    same[same.find("O3")] = 'P'; // another name, the same length
    write("a.json", same);
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    auto renamed = parse(path);
    ASSERT_NE(renamed, nullptr);
    EXPECT_NE(renamed, grown) << "time changed";

    assets::clearCache();
    auto afterAssets = parse(path);
    EXPECT_NE(afterAssets, renamed) << "assets dropped";
    EXPECT_EQ(parse(path), afterAssets);

    scene::clearTemplateCache();
    EXPECT_NE(parse(path), afterAssets) << "templates dropped";
}

TEST_F(PlanCache, ARefusedFileIsNotKept) {
    const std::string path = write("bad.json", R"({ "objects": [ { "name": 5 } ] })");
    EXPECT_EQ(parse(path), nullptr);
    write("bad.json", objects(1));
    EXPECT_NE(parse(path), nullptr);
}

// A few plans are kept; the least recently used goes first.
TEST_F(PlanCache, TheLeastRecentlyUsedPlanMakesRoom) {
    std::vector<std::string> paths;
    std::vector<std::shared_ptr<const ScenePlan>> plans;
    for (int i = 0; i < 4; ++i) {
        paths.push_back(write("s" + std::to_string(i) + ".json", objects(i + 1)));
        plans.push_back(parse(paths.back()));
    }
    EXPECT_EQ(parse(paths[0]), plans[0]); // s1 is now the least recently used
    const std::string fifth = write("s4.json", objects(5));
    EXPECT_NE(parse(fifth), nullptr);
    EXPECT_EQ(parse(paths[0]), plans[0]);
    EXPECT_EQ(parse(paths[2]), plans[2]);
    EXPECT_EQ(parse(paths[3]), plans[3]);
    EXPECT_NE(parse(paths[1]), plans[1]);
}

} // namespace
