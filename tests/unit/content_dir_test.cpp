// Where a program finds the game's content: $REDLINE_CONTENT_DIR when it is set and not empty;
// else a program inside its build folder (as this test is) reads the source tree's content/. The
// installed program's lookup (share/redline beside its bin/ folder, and never the source tree) is
// checked on a real install by packaging/check_install.sh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/scene/assets.hpp"

namespace {

TEST(ContentDir, EnvironmentFirstThenTheSourceTreeFromABuild) {
    const std::filesystem::path source = std::filesystem::path(REDLINE_SOURCE_DIR) / "content";
    const struct {
        const char* env; // nullptr: unset
        std::string want;
    } cases[] = {
        {"/somewhere/else", "/somewhere/else"},
        {"", source.string()}, // empty counts as unset
        {nullptr, source.string()},
    };
    for (const auto& c : cases) {
        if (c.env)
            ::setenv("REDLINE_CONTENT_DIR", c.env, 1);
        else
            ::unsetenv("REDLINE_CONTENT_DIR");
        EXPECT_EQ(rl::assets::contentDir(), c.want) << (c.env ? c.env : "(unset)");
    }
    ::unsetenv("REDLINE_CONTENT_DIR");
    EXPECT_TRUE(std::filesystem::is_regular_file(rl::assets::contentDir() + "/scenes/catalogue.json"));
}

} // namespace
