// Every registered type knows the .cpp that registered it, relative to the source root, so the
// components index (docs/components.md) can say where a type lives and which chain it serves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/reflect/registry.hpp"

using namespace rl;

namespace {

struct SourceFileRecord {
    int n = 0;
};
const Registrar<SourceFileRecord> reg("SourceFileRecord", [](TypeBuilder<SourceFileRecord>& t) {
    t.field("n", &SourceFileRecord::n);
});

TEST(RegistrySource, KnownTypesNameTheirFile) {
    const struct {
        const char* type;
        const char* file;
    } cases[] = {
        {"Turntable", "garage/money/turntable.cpp"}, // a money chain component
        {"ModelBikesRotation", "garage/points/model_bikes_rotation.cpp"},
        {"CoinsRotation", "world/coins_rotation.cpp"},               // beside the chain folders
        {"BikeSetting", "riding/bike_control.cpp"},                  // a record, several types in one file
        {"Collider", "platform/physics/collider.cpp"},               // an abstract base
        {"IKGoal", "platform/anim/animator.cpp"},                    // a nested class
        {"Autopilot", "app/autopilot.cpp"},                          // the program's own
        {"SourceFileRecord", "tests/unit/registry_source_test.cpp"}, // outside src/: from the project root
    };
    for (const auto& c : cases) {
        const TypeInfo* t = TypeRegistry::instance().find(c.type);
        ASSERT_NE(t, nullptr) << c.type;
        EXPECT_EQ(t->sourceFile, c.file) << c.type;
    }
}

TEST(RegistrySource, EveryTypeNamesAnExistingFile) {
    const std::filesystem::path root = REDLINE_SOURCE_DIR;
    for (const TypeInfo* t : TypeRegistry::instance().all()) {
        const std::filesystem::path p = t->sourceFile;
        ASSERT_FALSE(p.empty()) << t->name;
        EXPECT_TRUE(p.is_relative()) << t->name << ": " << t->sourceFile;
        EXPECT_TRUE(std::filesystem::is_regular_file(root / "src" / p) ||
                    std::filesystem::is_regular_file(root / p))
            << t->name << ": " << t->sourceFile;
    }
}

TEST(RegistrySource, PathsAreCutAtTheSourceRoot) {
    const std::string root = REDLINE_SOURCE_DIR;
    const struct {
        std::string given;
        const char* want;
    } cases[] = {
        {root + "/src/world/coins_rotation.cpp", "world/coins_rotation.cpp"},
        {root + "/tests/unit/a_test.cpp", "tests/unit/a_test.cpp"},
        {root + "-copy/src/riding/swipe.cpp", "riding/swipe.cpp"}, // a sibling folder is not the root
        {"/elsewhere/redline/src/riding/swipe.cpp", "riding/swipe.cpp"},
        {"/home/src/redline/src/riding/swipe.cpp", "riding/swipe.cpp"}, // the innermost src/
        {"src/garage/money/turntable.cpp", "garage/money/turntable.cpp"},
        {"/opt/mysrc/lib/x.cpp", "/opt/mysrc/lib/x.cpp"}, // no src/ folder: as given
        {"x.cpp", "x.cpp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sourcePathFromRoot(c.given), c.want) << c.given;
}

} // namespace
