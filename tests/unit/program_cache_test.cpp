// Kept GL programs: an entry is taken back only when it is whole and was made for the same driver
// and the same shader sources; anything else is refused, so the program is built from source.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/render/program_cache.hpp"

using namespace rl::render;

namespace {

// The length is passed because the bytes include a zero, where a plain C string would end. The 28
// counts the literal's 27 characters and its closing zero.
const std::string kBinary = std::string("\x01\x02\x03 linked program bytes \x00\xff", 28);

} // namespace

TEST(ProgramCache, KeyChangesWithTheDriverAndEitherSource) {
    const auto key = programcache::keyOf("Mesa\nllvmpipe\n4.5 (Core Profile) Mesa 22.3.6\n4.50", "vs", "fs");
    // The same three inputs must give the same key, or a kept entry could not be found again.
    EXPECT_EQ(key, programcache::keyOf("Mesa\nllvmpipe\n4.5 (Core Profile) Mesa 22.3.6\n4.50", "vs", "fs"));
    // Only the version inside the driver text differs here, 22.3.6 against 23.0.0.
    EXPECT_NE(key, programcache::keyOf("Mesa\nllvmpipe\n4.5 (Core Profile) Mesa 23.0.0\n4.50", "vs", "fs"));
    EXPECT_NE(key, programcache::keyOf("Mesa\nllvmpipe\n4.5 (Core Profile) Mesa 22.3.6\n4.50", "vs2", "fs"));
    EXPECT_NE(key, programcache::keyOf("Mesa\nllvmpipe\n4.5 (Core Profile) Mesa 22.3.6\n4.50", "vs", "fs2"));
    // Text moved from one source to the other is another program.
    EXPECT_NE(programcache::keyOf("d", "ab", "c"), programcache::keyOf("d", "a", "bc"));
    // The 64-bit key becomes the file's stem as 16 lower-case hex digits.
    EXPECT_EQ(programcache::fileName(0x1fdd08faf792292aull), "1fdd08faf792292a.glprog");
}

TEST(ProgramCache, AWholeEntryGivesItsFormatAndBytesBack) {
    const std::string entry = programcache::encode(42, 0x8741, kBinary);
    std::uint32_t format = 0;
    // A view owns no bytes, so the entry stays in a named variable until the comparisons are done.
    std::string_view binary;
    ASSERT_TRUE(programcache::decode(entry, 42, format, binary));
    EXPECT_EQ(format, 0x8741u);
    EXPECT_EQ(std::string(binary), kBinary);
}

TEST(ProgramCache, DamagedOrForeignEntriesAreRefused) {
    const std::string good = programcache::encode(42, 7, kBinary);
    struct Case {
        const char* what;
        std::string entry;
        std::uint64_t key;
    };
    std::string flipped = good;
    // XOR with 0x10 flips one bit, so the byte is sure to change while the length stays the same;
    // a length check alone would miss it.
    flipped.back() = static_cast<char>(flipped.back() ^ 0x10);
    std::string badMagic = good;
    // This case relies on a good entry not starting with 'X' already.
    badMagic[0] = 'X';
    std::string longer = good + "x";
    std::string emptyBinary = programcache::encode(42, 7, "");
    // The first case is an intact entry asked for under 43 instead of 42; the others keep the
    // right key and spoil the entry.
    const Case cases[] = {
        {"another program's key", good, 43},
        {"cut short", good.substr(0, good.size() - 1), 42},
        {"only the header", good.substr(0, good.size() - kBinary.size()), 42},
        {"empty", "", 42},
        {"a byte of the binary changed", flipped, 42},
        {"not an entry file", badMagic, 42},
        {"bytes after the end", longer, 42},
        {"no binary at all", emptyBinary, 42},
    };
    for (const Case& c : cases) {
        // 99 differs from the encoded 7, so a decode that stored the format before refusing would
        // be caught below.
        std::uint32_t format = 99;
        std::string_view binary;
        EXPECT_FALSE(programcache::decode(c.entry, c.key, format, binary)) << c.what;
        EXPECT_EQ(format, 99u) << c.what;
    }
}

TEST(ProgramCache, EntriesGoThroughTheirFolderWhole) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("redline-program-cache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // Clears what a run that stopped early left behind, which would otherwise upset the file
    // count.
    std::filesystem::remove_all(dir);
    const std::string entry = programcache::encode(5, 1, kBinary);
    // Neither the folder nor its parent exists at this point, so the write has to create both.
    ASSERT_TRUE(programcache::writeFile((dir / "programs").string(), programcache::fileName(5), entry));
    std::string back;
    ASSERT_TRUE(programcache::readFile((dir / "programs" / programcache::fileName(5)).string(), back));
    EXPECT_EQ(back, entry);
    // No temporary is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir / "programs"))
        ++files;
    EXPECT_EQ(files, 1);
    // Only the result is checked, as back still holds the entry read before.
    EXPECT_FALSE(programcache::readFile((dir / "programs" / "missing.glprog").string(), back));
    std::filesystem::remove_all(dir);
}
