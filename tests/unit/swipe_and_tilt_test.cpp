// Swipe and tilt steering: what each gesture or tilt leaves in the steering channels.
#include <gtest/gtest.h>

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/prefs.hpp"
#include "riding/swipe.hpp"
#include "riding/swipe_testing.hpp"
#include "riding/swipe_text.hpp"
#include "riding/tilt_control.hpp"

using namespace rl;

namespace {

// Gives each test its own current world and a log mark, so that counts leave out lines written by
// earlier tests.
class SteeringInput : public ::testing::Test {
protected:
    void SetUp() override {
        w.makeCurrent();
        mark = log::nextSeq();
    }
    void frame() { w.runFrame(1.0 / 60.0); }
    // -99 stands for a key that was not stored, which keeps it apart from a stored 0, the value
    // for straight steering.
    float pref(const char* k) { return w.prefs().getFloat(k, -99.0f); }
    std::size_t logged(const char* text) { return log::countContaining(text, mark); }
    World w;
    std::uint64_t mark = 0;
};

TEST_F(SteeringInput, TapInPlaceFlagsOneFrameAndStoresNoSteering) {
    Swipe& s = w.CreateGameObject("swipe").AddComponent<Swipe>();
    frame();
    w.input().touchBegin({400, 300});
    frame();
    EXPECT_TRUE(s.Tap());
    EXPECT_TRUE(s.isDraging);
    frame(); // finger held still
    EXPECT_FALSE(s.Tap());
    // Asked with hasKey because a held finger must write nothing at all, not even a 0.
    EXPECT_FALSE(w.prefs().hasKey("valueOfX"));
    w.input().touchEnd();
    frame();
    EXPECT_FALSE(s.isDraging);
    // The finger lifting is the area's pointer up: the steering is straight, no amount stored.
    EXPECT_EQ(pref("valueOfX"), 0.0f);
    EXPECT_FALSE(w.prefs().hasKey("steerAmount"));
}

// The amount is the raw horizontal distance in pixels, while valueOfX is only its sign, and is
// stored only when the horizontal part is the larger. So (120, 30) stores 120 and 1, but (50, 50)
// stores 50 and no direction.
TEST_F(SteeringInput, DragTable) {
    struct Case {
        Vec2 delta;
        float steerAmount; // -99: not stored
        float valueOfX;    // -99: not stored
        bool left, right;
    };
    const Case cases[] = {
        {{-1, 0}, -1, -1, true, false},       // one pixel is enough for full lock
        {{120, 30}, 120, 1, false, true},     // mostly horizontal
        {{50, 50}, 50, -99, false, false},    // the diagonal counts as vertical
        {{-10, -80}, -10, -99, false, false}, // mostly vertical: only the amount
    };
    for (const Case& c : cases) {
        // A fresh world for each case keeps stored steering from leaking: the third case expects
        // no valueOfX, though the second has just stored 1.
        World cw;
        cw.makeCurrent();
        Swipe& s = cw.CreateGameObject("swipe").AddComponent<Swipe>();
        cw.runFrame(1.0 / 60.0);
        cw.input().touchBegin({500, 400});
        cw.runFrame(1.0 / 60.0);
        cw.input().touchMove(Vec2(500, 400) + c.delta);
        cw.runFrame(1.0 / 60.0);
        SCOPED_TRACE(testing::Message() << "drag " << c.delta.x << "," << c.delta.y);
        EXPECT_EQ(cw.prefs().getFloat("steerAmount", -99), c.steerAmount);
        EXPECT_EQ(cw.prefs().getFloat("valueOfX", -99), c.valueOfX);
        EXPECT_EQ(s.SwipeLeft(), c.left);
        EXPECT_EQ(s.SwipeRight(), c.right);
        EXPECT_EQ(s.SwipeDelta(), c.delta);
    }
    // Each case made its own world current and that world is gone by now, so the fixture's takes
    // its place again.
    w.makeCurrent();
}

TEST_F(SteeringInput, SteeringOutlivesTheDragUntilTheFingerLifts) {
    Swipe& s = w.CreateGameObject("swipe").AddComponent<Swipe>();
    frame();
    w.input().touchBegin({500, 400});
    frame();
    w.input().touchMove({530, 400});
    frame();
    EXPECT_EQ(pref("valueOfX"), 1.0f);
    EXPECT_GE(logged("delta x value is = 30"), 1u);
    w.input().touchMove({530, 470}); // now mostly vertical: steering stays
    frame();
    EXPECT_EQ(pref("valueOfX"), 1.0f);
    frame(); // held still: the steering stays
    EXPECT_EQ(pref("valueOfX"), 1.0f);
    w.input().touchEnd();
    frame();
    EXPECT_EQ(pref("valueOfX"), 0.0f);
    // A further frame without a finger clears the delta and leaves the steering straight.
    frame();
    EXPECT_EQ(s.SwipeDelta(), Vec2(0, 0));
    EXPECT_EQ(pref("valueOfX"), 0.0f);
    // The methods a binding reaches do the same.
    w.prefs().setFloat("valueOfX", 1.0f);
    s.pointerDown();
    // The count runs from SetUp's mark and so takes in the earlier touch as well: touch and call
    // together may log this line only once.
    EXPECT_EQ(logged("Button Clicked"), 1u);
    s.pointerUp();
    EXPECT_EQ(pref("valueOfX"), 0.0f);
}

// Tilt gives full lock or nothing, so 0.1 and 0.7 both store 1. The limit itself already steers:
// 0.1 gives 1 and -0.1 gives -1, while -0.0999 is still in the dead zone and stores 0.
TEST_F(SteeringInput, TiltTable) {
    struct Case {
        float x;
        float valueOfX;
        bool deadZone;
    };
    const Case cases[] = {{0.05f, 0, true}, {0.1f, 1, false},    {-0.1f, -1, false}, {0, 0, true},
                          {0.7f, 1, false}, {-0.0999f, 0, true}, {-1, -1, false}};
    for (const Case& c : cases) {
        World cw;
        cw.makeCurrent();
        GameObject& go = cw.CreateGameObject("tilt");
        go.AddComponent<tiltControl>();
        cw.input().setAcceleration({c.x, 0, -1});
        // The log is shared by the worlds of all cases, so each case needs a mark of its own.
        const auto m = log::nextSeq();
        cw.runFrame(1.0 / 60.0);
        SCOPED_TRACE(testing::Message() << "tilt " << c.x);
        EXPECT_EQ(cw.prefs().getFloat("valueOfX", -99), c.valueOfX);
        // The static function must agree with what the component stored for the same tilt.
        EXPECT_EQ(tiltControl::steeringFor(c.x), c.valueOfX);
        EXPECT_EQ(log::countContaining("calling ", m), c.deadZone ? 1u : 0u);
        EXPECT_EQ(log::countContaining("value of x is ", m), 1u);
        // The slide takes the tilt as it is, even in the dead zone: 0.05 moves the object by 0.05
        // while the steering stays 0.
        EXPECT_FLOAT_EQ(go.transform().position().x, c.x); // slides along its own x axis
    }
    w.makeCurrent();
}

TEST_F(SteeringInput, GestureDiagnostics) {
    EXPECT_EQ(SwipeTesting::dragDistanceFor(1080), 162.0f);
    // The distance is 15 percent of the height in whole pixels: 1001 gives 150.15, which becomes
    // 150.
    EXPECT_EQ(SwipeTesting::dragDistanceFor(1001), 150.0f);
    struct Case {
        Vec2 from, to;
        const char* line;
    };
    // The longer axis decides, and y grows upwards. From (100, 100) to (120, 300) is 20 across and
    // 200 up, hence an up swipe; 50 by 50 stays under 108 both ways and counts as a tap.
    const Case cases[] = {{{100, 100}, {300, 120}, "Right Swipe"},
                          {{300, 100}, {100, 90}, "Left Swipe"},
                          {{100, 100}, {120, 300}, "Up Swipe"},
                          {{100, 300}, {100, 100}, "Down Swipe"},
                          {{100, 100}, {150, 150}, "Tap"}};
    // Set before the component's first frame. The height counts, not the width, which would give
    // 192.
    w.input().setScreenSize({1280, 720}); // 108 pixels make a swipe
    SwipeTesting& t = w.CreateGameObject("gestures").AddComponent<SwipeTesting>();
    frame();
    EXPECT_EQ(t.dragDistance, 108.0f);
    for (const Case& c : cases) {
        const auto m = log::nextSeq();
        w.input().touchBegin(c.from);
        frame();
        w.input().touchMove(c.to);
        frame();
        // One component serves all the cases, so each gesture has to be finished before the next
        // begins.
        w.input().touchEnd();
        frame();
        SCOPED_TRACE(c.line);
        EXPECT_EQ(log::countContaining(c.line, m), 1u);
        // The std::string makes this a comparison of the text, whatever kind of string classify
        // returns.
        EXPECT_EQ(SwipeTesting::classify(Vec3(c.from, 0), Vec3(c.to, 0), 108), std::string(c.line));
    }
}

TEST_F(SteeringInput, SwipeTextLogsTapsOfItsSwipeArea) {
    GameObject& go = w.CreateGameObject("swipe");
    Swipe& s = go.AddComponent<Swipe>();
    SwipeText& txt = w.CreateGameObject("text").AddComponent<SwipeText>();
    // The text component watches the area it is pointed at, here one on another object.
    txt.swipeControls = &s;
    frame();
    w.input().touchBegin({10, 10});
    frame();
    // The finger stays down for a second frame, in which the tap flag is off again, so the count
    // must remain at one.
    frame();
    EXPECT_EQ(logged("Tap"), 1u);
}

} // namespace
