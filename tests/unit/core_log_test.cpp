// The log's in-memory ring: once full, each new line takes the oldest one's place, and queries
// still see the lines oldest first, across a wrap and across a change of capacity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.hpp"

using namespace rl;

namespace {

class LogRing : public ::testing::Test {
protected:
    void SetUp() override {
        log::setConsole(false);
        log::clearRing();
        before = log::ringCapacity();
    }
    void TearDown() override {
        log::setRingCapacity(before);
        log::clearRing();
    }
    static std::vector<std::string> texts(std::uint64_t since = 0) {
        std::vector<std::string> out;
        for (const LogLine& l : log::since(since))
            out.push_back(l.text);
        return out;
    }
    static void write(int from, int to) {
        for (int i = from; i < to; ++i)
            log::info("line " + std::to_string(i) + (i % 2 ? " with a text too long to fit in place" : ""));
    }
    static std::vector<std::string> expected(int from, int to) {
        std::vector<std::string> out;
        for (int i = from; i < to; ++i)
            out.push_back("line " + std::to_string(i) +
                          (i % 2 ? " with a text too long to fit in place" : ""));
        return out;
    }
    std::size_t before = 0;
};

TEST_F(LogRing, KeepsTheNewestLinesInOrderAcrossWraps) {
    log::setRingCapacity(5);
    const std::uint64_t first = log::nextSeq();
    EXPECT_EQ(log::oldestSeq(), first) << "an empty ring";
    write(0, 3);
    EXPECT_EQ(texts(), expected(0, 3));
    write(3, 12); // wraps once and a half
    EXPECT_EQ(texts(), expected(7, 12));
    EXPECT_EQ(log::oldestSeq(), first + 7);
    EXPECT_EQ(texts(first + 9), expected(9, 12)) << "a query from a mark";
    EXPECT_EQ(log::countContaining("too long", first), 3u) << "lines 7, 9 and 11";
    EXPECT_EQ(log::countContaining("line"), 5u);
}

TEST_F(LogRing, ACapacityChangeKeepsTheOrder) {
    log::setRingCapacity(4);
    const std::uint64_t first = log::nextSeq();
    write(0, 6); // full, wrapped: 2..5
    log::setRingCapacity(6);
    write(6, 9); // grows to 6 lines, then wraps again
    EXPECT_EQ(texts(), expected(3, 9));
    log::setRingCapacity(2); // lowered: keeps the lines it has, newest replacing oldest
    write(9, 11);
    EXPECT_EQ(texts(), expected(5, 11));
    EXPECT_EQ(log::oldestSeq(), first + 5);
    log::clearRing();
    EXPECT_TRUE(texts().empty());
    write(11, 13);
    EXPECT_EQ(texts(), expected(11, 13));
}

TEST_F(LogRing, ListenersSeeEachLineAsWritten) {
    log::setRingCapacity(2);
    std::vector<std::string> heard;
    const auto id = log::addListener(
        [](void* ctx, const LogLine& l) { static_cast<std::vector<std::string>*>(ctx)->push_back(l.text); },
        &heard);
    write(0, 5);
    log::removeListener(id);
    EXPECT_EQ(heard, expected(0, 5));
}

} // namespace
