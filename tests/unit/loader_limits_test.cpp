// Every loader of files that someone else may have made (scenes, templates, settings, the scene
// catalogue, automation files) is bounded: nesting, size and kind of file. A file past a bound is
// refused with a message naming the file and the bound; nothing reads without end, blocks on a pipe
// or runs out of stack, and no message prints a value it was given whole.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/automation.hpp"
#include "platform/core/bounded_file.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/scene/assets.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/scene/scene_manager.hpp"

using namespace rl;
namespace fs = std::filesystem;

namespace {

// Far above the 1024 levels the refusals name, yet a deep list takes only 200000 bytes, well under
// the 1 MiB and 16 MiB bounds. The nesting is therefore the bound it breaks, not the size.
constexpr int kDeep = 100000;

// A flat list, so only its item count is large: longList(3) gives [1,1,1]. The first item is
// written before the loop, so 0 or less still gives [1].
std::string longList(int items) {
    std::string s = "[1";
    for (int i = 1; i < items; ++i)
        s += ",1";
    return s + "]";
}

// Every bracket is closed, which leaves the depth as the only thing wrong with the text.
std::string deepList() {
    return std::string(kDeep, '[') + std::string(kDeep, ']');
}

// A content folder of our own for the test's lifetime.
class LoaderLimits : public ::testing::Test {
public:
    // Public and static because the lambdas in badKinds call it from outside the fixture, with no
    // test object at hand. An existing file is emptied first.
    static void write(const fs::path& p, const std::string& text) {
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f << text;
    }

protected:
    void SetUp() override {
        // The process id and the test name keep apart test processes that run at the same time and
        // tests that run one after another.
        dir_ = fs::temp_directory_path() / ("redline-limits-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        for (const char* sub : {"templates", "settings", "scenes"})
            fs::create_directories(dir_ / sub);
        ::setenv("REDLINE_CONTENT_DIR", dir_.c_str(), 1);
        // Comes after the variable is set, so whatever is loaded next is looked up in this folder
        // and not answered from an earlier test's cache.
        fresh();
    }
    // The order matters: the variable goes first, then the caches and the catalogue are renewed,
    // so that later tests in this process no longer depend on the folder about to be deleted.
    void TearDown() override {
        ::unsetenv("REDLINE_CONTENT_DIR");
        fresh();
        SceneManager::reloadCatalogue();
        std::error_code ec;
        // The overload with an error code does not throw on a file system error, so a failed
        // clean-up does not fail the test.
        fs::remove_all(dir_, ec);
    }
    // The loops below load the same name again and again with different contents. Without this, a
    // result kept from one round could stand in for reading the next file.
    static void fresh() {
        assets::clearCache();
        scene::clearTemplateCache();
    }
    fs::path dir_;
};

// One way for a file to be unacceptable. The path given to make must be free: mkfifo and
// create_symlink fail if something already stands there, which is why the loops remove the old
// file first.
struct Kind {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* says; // the telling part of the refusal
};

// The order is part of the contract: callers replace or erase the nesting entry at index 0 and the
// size entry at index 1 by position. The text is copied into the closure, so the list may outlive
// the argument.
std::vector<Kind> badKinds(const std::string& deepText) {
    return {
        {"nested 100k deep", [=](const fs::path& p) { LoaderLimits::write(p, deepText); },
         "nested deeper than 1024 levels"},
        // Sparse: the size is what counts, and it is known before a byte is read.
        {"larger than the limit",
         [](const fs::path& p) {
             // resize_file needs an existing file, hence the empty write. The new size is 16777216
             // + 1 bytes, the smallest that breaks a 16 MiB bound.
             LoaderLimits::write(p, "");
             fs::resize_file(p, (std::size_t{16} << 20) + 1);
         },
         "larger than the 16 MiB"},
        // Nobody writes to it: a reader that opened it plainly would wait forever.
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
        {"a device without end", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "not a regular file"},
        {"a folder", [](const fs::path& p) { fs::create_directories(p); }, "not a regular file"},
    };
}

} // namespace

TEST_F(LoaderLimits, ScenesTemplatesAndSettingsRefuseFilesPastTheirBounds) {
    struct Loader {
        const char* name;
        fs::path file;
        // Runs the loader, expects a null result and hands back the error text, so that one loop
        // can check loaders with different signatures.
        std::function<std::string()> load; // the refusal
    };
    const Loader loaders[] = {
        {"scene", dir_ / "scenes" / "bad.json",
         [&] {
             std::string error;
             EXPECT_EQ(scene::parseFile((dir_ / "scenes" / "bad.json").string(), error), nullptr);
             return error;
         }},
        {"template asset", dir_ / "templates" / "bad.json",
         [] {
             std::string error;
             EXPECT_EQ(assets::load("Template", "bad", error), nullptr);
             return error;
         }},
        {"template in a scene", dir_ / "templates" / "bad.json",
         [] {
             std::string error;
             // The scene text itself is fine; only the template it refers to is bad. The loop
             // expects the error to name the template's file, so the refusal must pass through the
             // scene parser with that path intact.
             EXPECT_EQ(scene::parseText(R"({ "objects": [ { "template": "bad" } ] })", "uses.json", error),
                       nullptr);
             return error;
         }},
        {"settings", dir_ / "settings" / "bad.json",
         [] {
             std::string error;
             EXPECT_EQ(assets::load("Settings", "bad", error), nullptr);
             return error;
         }},
    };
    for (const Loader& l : loaders) {
        // The deep list sits inside an otherwise ordinary document of the kind each loader reads.
        // The scene loader gets the same object wrapped in an objects list.
        const std::string deep =
            std::string(l.name) == "settings"
                ? R"({ "type": "TestSettings", "fields": { "retries": )" + deepList() + " } }"
                : R"({ "name": "n", "components": [ { "type": "Text", "fields": { "fontSize": )" +
                      deepList() + " } } ] }";
        const std::string sceneDeep = R"({ "objects": [ )" + deep + " ] }";
        for (const Kind& k : badKinds(std::string(l.name) == "scene" ? sceneDeep : deep)) {
            SCOPED_TRACE(std::string(l.name) + ", " + k.name);
            fresh();
            // remove_all copes with each kind the previous round may have left, a folder included.
            // For the symlink it removes the link and not the device.
            fs::remove_all(l.file);
            k.make(l.file);
            const std::string error = l.load();
            EXPECT_NE(error.find(l.file.string()), std::string::npos) << "names the file: " << error;
            EXPECT_NE(error.find(k.says), std::string::npos) << error;
            // The deep text is over 200000 characters long, so a message this short cannot be
            // quoting it.
            EXPECT_LT(error.size(), 400u) << error;
        }
    }
}

TEST_F(LoaderLimits, TheCatalogueRefusesFilesPastItsBounds) {
    const fs::path file = dir_ / "scenes" / "catalogue.json";
    std::vector<Kind> kinds = badKinds(R"({ "sets": )" + deepList() + " }");
    // The catalogue has a smaller bound than the other files, so the size entry is swapped for one
    // of 1048576 + 1 bytes. The deep text still fits under it and is refused for its depth.
    kinds[1] = {"larger than the limit",
                [](const fs::path& p) {
                    write(p, "");
                    fs::resize_file(p, (std::size_t{1} << 20) + 1);
                },
                "larger than the 1 MiB"};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        fs::remove_all(file);
        k.make(file);
        // Taken before the reload, so that a matching line logged in an earlier round cannot
        // satisfy this one.
        const auto mark = log::nextSeq();
        SceneManager::reloadCatalogue();
        // The reload hands no error back here, so the refusal is observed in two ways: no sets
        // remain, and one log line holds both the path and the reason.
        EXPECT_TRUE(SceneManager::sets().empty());
        bool said = false;
        for (const LogLine& line : log::since(mark))
            said = said || (line.text.find(file.string()) != std::string::npos &&
                            line.text.find(k.says) != std::string::npos);
        EXPECT_TRUE(said) << "no log line naming the file and \"" << k.says << "\"";
    }
}

TEST_F(LoaderLimits, AutomationFilesPastTheirBoundsAreOneErrorNamingTheFile) {
    const fs::path file = dir_ / "bad.auto";
    std::vector<Kind> kinds = badKinds("frames 1\n");
    kinds.erase(kinds.begin()); // nesting means nothing to a line-by-line language
    // After the erase the size entry has moved from index 1 to index 0.
    kinds[0] = {"larger than the limit",
                [](const fs::path& p) {
                    write(p, "");
                    fs::resize_file(p, automation::kMaxFileBytes + 1);
                },
                "larger than the 4 MiB"};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        fs::remove_all(file);
        k.make(file);
        World world;
        world.makeCurrent();
        std::ostringstream out;
        const automation::RunResult r = automation::runFile(world, file.string(), out);
        EXPECT_EQ(r.errors, 1);
        EXPECT_EQ(r.expectations, 0);
        EXPECT_NE(out.str().find(file.string() + ":0: error: cannot read the automation file: "),
                  std::string::npos)
            << out.str();
        EXPECT_NE(out.str().find(k.says), std::string::npos) << out.str();
    }
}

TEST_F(LoaderLimits, WrongValuesAreShownShortNeverWhole) {
    struct Case {
        const char* what;
        std::string value;
        const char* shown;
    };
    // The deep list has 1000 levels and the scene around it adds 6, which stays below 1024. It
    // therefore parses, and the complaint is about the kind of value. Only the outermost list is
    // counted, and it holds one item.
    const Case cases[] = {
        {"a deep list", std::string(1000, '[') + std::string(1000, ']'), "got a list [...] (1 item)"},
        {"a long list", longList(50000), "got a list [...] (50000 items)"},
        {"an object", R"({ "a": 1, "b": [ [ [ 2 ] ] ] })", "got an object {...} (2 keys)"},
        {"a long text", "\"" + std::string(100000, 'x') + "\"", "got a text \"xxxx"},
        {"a number", "3.5", "got a number 3.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text =
            R"({ "objects": [ { "name": "A", "components": [ { "type": "Text", "fields": { "bold": )" +
            c.value + " } } ] } ] }";
        std::string error;
        EXPECT_EQ(scene::parseText(text, "t.json", error), nullptr);
        EXPECT_NE(error.find("field \"bold\": wrong kind of value: expected a bool"), std::string::npos)
            << error;
        EXPECT_NE(error.find(c.shown), std::string::npos) << error;
        // For the long text the table checks just the first few characters; this bound is what
        // proves that the rest was cut.
        EXPECT_LT(error.size(), 200u) << error;
    }
}

TEST(BoundedFile, ReadsRegularFilesWithinTheLimitWhole) {
    const fs::path p = fs::temp_directory_path() / ("redline-bounded-" + std::to_string(::getpid()));
    {
        std::ofstream f(p, std::ios::binary);
        // 70000 + 1 + 3 = 70004 bytes. The zero byte in the middle shows whether the reader treats
        // the content as bytes or stops at it like a C string.
        f << std::string(70000, 'a') << '\0' << "end";
    }
    std::string out;
    // A file of exactly the limit is accepted; with a limit one byte lower the same file is
    // TooLarge.
    ASSERT_TRUE(files::readRegularFile(p.string(), 70004, out).ok());
    EXPECT_EQ(out.size(), 70004u);
    // The length is passed because a string built from the bare literal would end at the zero byte
    // and be empty.
    EXPECT_EQ(out.substr(70000), std::string("\0end", 4));
    const files::ReadResult tight = files::readRegularFile(p.string(), 70003, out);
    EXPECT_EQ(tight.status, files::ReadStatus::TooLarge);
    // out still held the 70004 bytes of the successful read, so a refusal has to clear it and not
    // just leave it alone.
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(files::readRegularFile((p.string() + "-none"), 10, out).status, files::ReadStatus::Missing);
    fs::remove(p);
    EXPECT_EQ(files::sizeText(std::size_t{16} << 20), "16 MiB");
    EXPECT_EQ(files::sizeText(4096), "4 KiB");
    EXPECT_EQ(files::sizeText(300), "300 bytes");
}
