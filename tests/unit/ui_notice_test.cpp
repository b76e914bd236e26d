// The screen notice: a message shown for a while in real time, replaced by the next one, and kept
// in a list for automation since its mark.
#include <gtest/gtest.h>

#include "platform/core/world.hpp"
#include "platform/ui/screen_notice.hpp"

using namespace rl;

TEST(ScreenNotice, ShowsForItsTimeThenGoes) {
    World w;
    w.makeCurrent();
    auto& n = w.service<ui::ScreenNotice>();
    EXPECT_TRUE(n.current().empty());
    n.show("No web browser", 1.0f);
    EXPECT_EQ(n.current(), "No web browser");
    for (int i = 0; i < 30; ++i)
        w.runFrame(1.0 / 60.0);
    EXPECT_EQ(n.current(), "No web browser");
    for (int i = 0; i < 40; ++i)
        w.runFrame(1.0 / 60.0);
    EXPECT_TRUE(n.current().empty());
}

TEST(ScreenNotice, TheNextReplacesItAndTheMarkListsBoth) {
    World w;
    w.makeCurrent();
    auto& n = w.service<ui::ScreenNotice>();
    n.show("first");
    n.mark();
    n.show("second");
    n.show("third");
    EXPECT_EQ(n.current(), "third");
    EXPECT_EQ(n.sinceMark(), (std::vector<std::string>{"second", "third"}));
    n.mark();
    EXPECT_TRUE(n.sinceMark().empty());
}
