// The automation runner's log window sees every line since "mark", however many the game's log ring
// has dropped since, and fails an expectation it cannot answer instead of answering from what is left.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/automation.hpp"
#include "app/automation_ext.hpp"
#include "app/automation_log_window.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"

using namespace rl;

namespace {

// "logmany N TEXT": logs TEXT N times, as a level that logs every frame does; "logdistinct N": N
// different lines.
const bool registered = [] {
    // The text is read as a single argument, so a script quotes it when it holds spaces. Leaving
    // out the count or the text makes at() throw.
    automation::registerCommand("logmany", [](automation::Context& c) {
        for (int i = 0; i < std::stoi(c.args().at(0)); ++i)
            log::info(c.args().at(1));
    });
    automation::registerCommand("logdistinct", [](automation::Context& c) {
        for (int i = 0; i < std::stoi(c.args().at(0)); ++i)
            log::info("line " + std::to_string(i));
    });
    // The stored value has no use of its own. It lets the registrations run while the file's
    // statics are initialised, so the scripts below can name these commands.
    return true;
}();

// Keeps the runner's written report beside its counts, so that a failed check can print what the
// script said.
struct Outcome {
    automation::RunResult result;
    std::string report;
};

Outcome runText(const std::string& text) {
    World world;
    world.makeCurrent();
    std::ostringstream out;
    Outcome o;
    // The script name given here comes back in the report before the line number, as in
    // "window.auto:4:", which the tests search for. Adding a line to a script shifts those
    // numbers.
    o.result = automation::runScript(world, "window.auto", text, out);
    o.report = out.str();
    return o;
}

} // namespace

TEST(AutomationLogWindow, LinesDroppedByTheRingStillCount) {
    // The "level 7" line is followed by 30000 others. Only a ring smaller than that has dropped it
    // by then, which is what makes the window's own record matter.
    ASSERT_LT(log::ringCapacity(), 30000u) << "the test needs more lines than the ring holds";
    const Outcome o = runText("mark\n"
                              "logmany 1 \"level 7 is not built yet\"\n"
                              "logmany 30000 \"speed updated\"\n"
                              "expect nolog \"is not built yet\"\n"
                              "expect logcount \"is not built yet\" 1\n"
                              "expect logcount \"speed updated\" 30000\n"
                              "expect log \"is not built yet\"\n"
                              "mark\n"
                              "expect nolog \"is not built yet\"\n"
                              "expect logcount \"speed updated\" 0\n");
    EXPECT_EQ(o.result.errors, 0) << o.report;
    EXPECT_EQ(o.result.expectations, 6);
    EXPECT_EQ(o.result.failed, 1) << o.report;
    EXPECT_NE(o.report.find("window.auto:4: expected no log line with \"is not built yet\", got 1"),
              std::string::npos)
        << o.report;
}

TEST(AutomationLogWindow, AnOverflowedWindowFailsWhatNeedsItWhole) {
    const Outcome o = runText("mark\n"
                              "logdistinct " +
                              std::to_string(automation::LogWindow::kMaxDistinct + 1) + "\n" +
                              "expect nolog \"never logged\"\n"
                              "expect logcount \"line 5\" 1\n"
                              // A line still in the ring is seen all the same.
                              "expect log \"line " +
                              std::to_string(automation::LogWindow::kMaxDistinct) + "\"\n" +
                              "expect log \"never logged\"\n"
                              "mark\n"
                              "expect nolog \"never logged\"\n");
    EXPECT_EQ(o.result.errors, 0) << o.report;
    EXPECT_EQ(o.result.expectations, 5);
    EXPECT_EQ(o.result.failed, 3) << o.report;
    for (int line : {3, 4, 6})
        EXPECT_NE(o.report.find("window.auto:" + std::to_string(line) + ": expected "), std::string::npos)
            << o.report;
    // The figures are spelled out here, while the script takes them from kMaxDistinct, so a change
    // to that constant needs this text changed too.
    EXPECT_NE(
        o.report.find("got the log window overflowed: 100001 lines since mark, more than 100000 of them "
                      "different; put a mark closer to what is checked"),
        std::string::npos)
        << o.report;
}

TEST(AutomationLogWindow, ContextsWithoutAWindowOfTheirOwnAskTheRingAndKnowWhenItDropped) {
    // The default answer (for contexts other than the runner): from the ring, while it holds every line.
    struct RingOnly : automation::Context {
        World* w = nullptr;
        std::vector<std::string> a;
        std::uint64_t mark = 0;
        World& world() override { return *w; }
        const std::vector<std::string>& args() const override { return a; }
        void error(const std::string&) override {}
        void expectation(bool, const std::string&, const std::string&) override {}
        std::uint64_t markLogSeq() const override { return mark; }
        Component* component(const std::string&) override { return nullptr; }
        GameObject* object(const std::string&) override { return nullptr; }
        bool read(const std::string&, Value&) override { return false; }
    } c;
    World world;
    c.w = &world;
    // Taking the next sequence number before logging makes "ring line" the first line inside the
    // window.
    c.mark = log::nextSeq();
    log::info("ring line");
    ASSERT_TRUE(c.logLinesSinceMark("ring line").has_value());
    EXPECT_EQ(*c.logLinesSinceMark("ring line"), 1u);
    // With "ring line" there are now capacity + 1 lines since the mark, so exactly one has been
    // dropped, the number the message below gives.
    for (std::size_t i = 0; i < log::ringCapacity(); ++i)
        log::info("filler");
    // The answer is empty rather than 0, because a count taken from the remaining lines could be
    // too low.
    EXPECT_FALSE(c.logLinesSinceMark("ring line").has_value());
    EXPECT_NE(c.logWindowOverflow().find("the log window overflowed: 1 lines since mark were dropped"),
              std::string::npos)
        << c.logWindowOverflow();
}
