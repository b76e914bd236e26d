// UI widgets headless: rect layout, canvas scaling, pointer hit-testing and the button's press,
// release and click events, as the player (or the automation runner) produces them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/button_shortcut.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/widgets.hpp"

using namespace rl;

namespace {

// What a button's bindings call.
struct UiEventLog : Component {
    // Calls are kept in the order they arrive, and the tests compare the whole list, so a
    // repeated, missing or misplaced event fails as surely as a wrong one.
    std::vector<std::string> events;
    void Hit(std::string what) { events.push_back(std::move(what)); }
};
// The bindings in this file name the component and its method by the strings "UiEventLog" and
// "Hit", so a rename here has to be made in them too.
const Registrar<UiEventLog> regLog("UiEventLog",
                                   [](TypeBuilder<UiEventLog>& t) { t.method("Hit", &UiEventLog::Hit); });

// Gives each test a new world with one canvas and one log. Tests build widgets through the
// helpers, feed raw input to the world, call frame() so that the input is handled, and then
// compare events().
class Ui : public ::testing::Test {
protected:
    // The canvas and the log have to exist before a test builds a widget: widget() falls back on
    // the canvas as parent, and button() binds its events to the log's object.
    void SetUp() override {
        w.makeCurrent();
        canvas = &w.CreateGameObject("Canvas");
        canvas->AddComponent<Canvas>();
        logger = &w.CreateGameObject("Log").AddComponent<UiEventLog>();
    }
    World w;
    GameObject* canvas = nullptr;
    UiEventLog* logger = nullptr;

    // The four anchors are packed as min x, min y, max x, max y. Equal min and max pin the widget
    // to a point, so size is its full size; where they differ, size is added to the stretched
    // span. A null parent means the canvas.
    RectTransform& widget(const std::string& name, Vec4 anchors, Vec2 pivot, Vec2 pos, Vec2 size,
                          Transform* parent = nullptr) {
        GameObject& go = w.CreateGameObject(name, parent ? parent : &canvas->transform());
        auto& rt = go.AddComponent<RectTransform>();
        rt.anchorMin = {anchors.x, anchors.y};
        rt.anchorMax = {anchors.z, anchors.w};
        rt.pivot = pivot;
        rt.anchoredPosition = pos;
        rt.sizeDelta = size;
        return rt;
    }
    // Both anchors sit at the canvas's bottom-left corner and the pivot is the middle, so centre
    // is simply the canvas position of the button's middle. At {200, 300} with the default size it
    // covers x 150 to 250 and y 275 to 325.
    Button& button(const std::string& name, Vec2 centre, Vec2 size = {100, 50}) {
        RectTransform& rt = widget(name, {0, 0, 0, 0}, {0.5f, 0.5f}, centre, size);
        rt.gameObject().AddComponent<Image>();
        Button& b = rt.gameObject().AddComponent<Button>();
        // Binds the three events to Hit with the text to log, such as "Left press". Only the first
        // element spells out std::pair: the list's type is deduced from it, and the bare braces
        // after it convert to that type.
        for (auto [list, what] :
             {std::pair{&b.onPress, "press"}, {&b.onRelease, "release"}, {&b.onClick, "click"}})
            list->push_back(
                EventBinding{Ref<GameObject>(&logger->gameObject()), "UiEventLog", "Hit", name + " " + what});
        return b;
    }
    void frame() { w.runFrame(1.0 / 60.0); }
    // The frame after touchBegin lets the press be handled at p. The move and the lift then arrive
    // together in the second frame, so it is releaseAt that decides whether the release also
    // clicks.
    void tapAt(Vec2 p, Vec2 releaseAt) {
        w.input().touchBegin(p);
        frame();
        w.input().touchMove(releaseAt);
        w.input().touchEnd();
        frame();
    }
    std::vector<std::string>& events() { return logger->events; }
};

// Builds the expected vector from literals. The parentheses of the call also keep its commas from
// splitting the arguments of EXPECT_EQ, which bare braces would not.
std::vector<std::string> list(std::initializer_list<const char*> l) {
    return {l.begin(), l.end()};
}

} // namespace

// Size is the anchor span plus sizeDelta, and the pivot point lies at the matching point of the
// anchor span plus the offset. For "stretch with margins" the size is 1280 - 40 by 720 - 20 = 1240
// x 700, centred on (640, 360), so the corner is at (20, 10).
TEST_F(Ui, RectLayoutFromAnchorsPivotSizeAndOffset) {
    struct Case {
        const char* what;
        Vec4 anchors;
        Vec2 pivot, pos, size;
        Vec4 expect; // x, y, w, h on a 1280x720 canvas, origin bottom-left
    };
    const Case cases[] = {
        {"centred", {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {590, 335, 100, 50}},
        {"top-left corner, pivot top-left", {0, 1, 0, 1}, {0, 1}, {20, -20}, {300, 80}, {20, 620, 300, 80}},
        {"bottom-right, pivot bottom-right", {1, 0, 1, 0}, {1, 0}, {-30, 30}, {220, 80}, {1030, 30, 220, 80}},
        {"full stretch", {0, 0, 1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1280, 720}},
        {"stretch with margins", {0, 0, 1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10, 1240, 700}},
        {"left half bar", {0, 0, 0.5f, 0}, {0, 0}, {30, 40}, {0, 28}, {30, 40, 640, 28}},
        {"offset pivot moves the rect",
         {0.5f, 0.5f, 0.5f, 0.5f},
         {0, 0},
         {10, 10},
         {100, 100},
         {650, 370, 100, 100}},
    };
    for (const Case& c : cases) {
        RectTransform& rt = widget(c.what, c.anchors, c.pivot, c.pos, c.size);
        // The rect comes back in a Vec4, with the width in z and the height in w.
        Vec4 r = rt.canvasRect();
        EXPECT_NEAR(r.x, c.expect.x, 1e-3) << c.what;
        EXPECT_NEAR(r.y, c.expect.y, 1e-3) << c.what;
        EXPECT_NEAR(r.z, c.expect.z, 1e-3) << c.what;
        EXPECT_NEAR(r.w, c.expect.w, 1e-3) << c.what;
    }
}

// The anchors work on the parent's rect, not the canvas. Inner is the 400 x 200 panel less 20 each
// way, 380 x 180 at (110, 110). Corner hangs by its top-right pivot from Inner's top-right point
// (490, 290), which puts its origin at (440, 240).
TEST_F(Ui, NestedRectsLayOutInTheirParent) {
    RectTransform& panel = widget("Panel", {0, 0, 0, 0}, {0, 0}, {100, 100}, {400, 200});
    RectTransform& inner =
        widget("Inner", {0, 0, 1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, &panel.transform());
    RectTransform& corner = widget("Corner", {1, 1, 1, 1}, {1, 1}, {0, 0}, {50, 50}, &inner.transform());
    EXPECT_EQ(inner.canvasRect(), Vec4(110, 110, 380, 180));
    EXPECT_EQ(corner.canvasRect(), Vec4(440, 240, 50, 50));
}

TEST_F(Ui, CanvasScalesTheReferenceResolutionToTheScreen) {
    const Canvas& c = *canvas->GetComponent<Canvas>();
    EXPECT_FLOAT_EQ(ui::canvasScale(c, {1280, 720}), 1.0f);
    EXPECT_FLOAT_EQ(ui::canvasScale(c, {2560, 1440}), 2.0f);
    // A 4:3 screen blends width and height matching: the canvas grows taller than 720.
    Vec2 size = ui::canvasSize(c, {1024, 768});
    // Width alone would give a scale of 1024 / 1280 = 0.8 and height alone 768 / 720 = 1.067. The
    // two inequalities below hold only for a scale strictly between them, and the product checks
    // that size and scale agree.
    EXPECT_NEAR(size.x * ui::canvasScale(c, {1024, 768}), 1024, 1e-2);
    EXPECT_GT(size.y, 720);
    EXPECT_LT(size.x, 1280);
    // The layout follows: a full-stretch rect covers the scaled canvas.
    w.input().setScreenSize({2560, 1440});
    // canvasRect answers in canvas units, not pixels: 2560 x 1440 at a scale of 2 is 1280 x 720
    // again.
    EXPECT_EQ(widget("Full", {0, 0, 1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}).canvasRect(), Vec4(0, 0, 1280, 720));
}

TEST_F(Ui, ButtonEventsByState) {
    // Direct calls, as the automation runner makes them.
    struct Case {
        const char* what;
        bool interactable, active, enabled;
        std::vector<std::string> expect;
    };
    const Case cases[] = {
        {"usable", true, true, true, list({"B press", "B release", "B click"})},
        {"not interactable", false, true, true, {}},
        {"inactive object", true, false, true, {}},
        {"disabled component", true, true, false, {}},
    };
    // The state is set before tap(), so each row asks whether the whole sequence of press, release
    // and click is let through or held back, with nothing half done in between.
    for (const Case& c : cases) {
        events().clear();
        Button& b = button("B", {500, 500});
        b.interactable = c.interactable;
        b.setEnabled(c.enabled);
        b.gameObject().SetActive(c.active);
        b.tap();
        EXPECT_EQ(events(), c.expect) << c.what;
        EXPECT_FALSE(b.isPressed()) << c.what;
        // Each row makes its own button at the same spot, so the old one is removed and a frame is
        // run before the next row.
        w.Destroy(&b.gameObject());
        frame();
    }
}

TEST_F(Ui, PressAndReleaseForHeldControls) {
    Button& b = button("Throttle", {500, 500});
    b.press();
    b.press(); // a second press while held is not a new press
    EXPECT_TRUE(b.isPressed());
    // It stops being interactable while held (the nitro runs out): the release still arrives,
    // so the held control never sticks.
    b.interactable = false;
    // The first release has to get through although the button is no longer interactable; the
    // second finds nothing held and must log nothing.
    b.release();
    b.release();
    EXPECT_EQ(events(), list({"Throttle press", "Throttle release"}));
    EXPECT_EQ(b.currentTint(), b.colors.disabledColor);
}

// A held button that a panel hides, or that is switched off, releases at once: the finger or key
// on it can no longer let go of it (the throttle at the pump stop would stay open). Lifting the
// finger or the key afterwards sends nothing more, and no click.
TEST_F(Ui, HiddenOrDisabledHeldButtonReleases) {
    // Hold says what presses the button and Gone what takes it away. A shortcut switched off is
    // paired only with a key, as a finger does not go through the shortcut.
    enum class Hold { Finger, Key };
    enum class Gone { ObjectHidden, ParentHidden, ButtonDisabled, ShortcutDisabled };
    struct Case {
        const char* what;
        Hold hold;
        Gone gone;
    };
    const Case cases[] = {
        {"finger, button hidden", Hold::Finger, Gone::ObjectHidden},
        {"finger, its panel hidden", Hold::Finger, Gone::ParentHidden},
        {"finger, button disabled", Hold::Finger, Gone::ButtonDisabled},
        {"key, button hidden", Hold::Key, Gone::ObjectHidden},
        {"key, its panel hidden", Hold::Key, Gone::ParentHidden},
        {"key, button disabled", Hold::Key, Gone::ButtonDisabled},
        {"key, shortcut disabled", Hold::Key, Gone::ShortcutDisabled},
    };
    for (const Case& c : cases) {
        events().clear();
        // The panel stretches over the whole canvas, so the button's position inside it is also
        // its canvas position, and the touch at (300, 300) lands on it. The panel has no Image of
        // its own.
        RectTransform& panel = widget("Panel", {0, 0, 1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        RectTransform& rt =
            widget("Throttle", {0, 0, 0, 0}, {0.5f, 0.5f}, {300, 300}, {100, 50}, &panel.transform());
        rt.gameObject().AddComponent<Image>();
        Button& b = rt.gameObject().AddComponent<Button>();
        for (auto [list, what] :
             {std::pair{&b.onPress, "press"}, {&b.onRelease, "release"}, {&b.onClick, "click"}})
            list->push_back(EventBinding{Ref<GameObject>(&logger->gameObject()), "UiEventLog", "Hit",
                                         std::string("Throttle ") + what});
        auto& keys = rt.gameObject().AddComponent<ButtonShortcut>();
        keys.keys = {"up"};
        if (c.hold == Hold::Finger)
            w.input().touchBegin({300, 300});
        else
            w.input().setKey("up", true);
        frame();
        // An ASSERT, because the rest of the row means nothing unless the button is held at this
        // point.
        ASSERT_EQ(events(), list({"Throttle press"})) << c.what;
        switch (c.gone) {
        case Gone::ObjectHidden:
            b.gameObject().SetActive(false);
            break;
        case Gone::ParentHidden:
            panel.gameObject().SetActive(false);
            break;
        case Gone::ButtonDisabled:
            b.setEnabled(false);
            break;
        case Gone::ShortcutDisabled:
            keys.setEnabled(false);
            break;
        }
        // No frame has run since the switch above, so the release has to come out of the SetActive
        // or setEnabled call itself. Moving it to the next update would fail here.
        EXPECT_EQ(events(), list({"Throttle press", "Throttle release"})) << c.what;
        EXPECT_FALSE(b.isPressed()) << c.what;
        // The finger or key is still down during this frame, which would show up a button that
        // presses itself again after the forced release.
        frame();
        if (c.hold == Hold::Finger)
            w.input().touchEnd();
        else
            w.input().setKey("up", false);
        frame();
        frame();
        EXPECT_EQ(events(), list({"Throttle press", "Throttle release"})) << c.what;
        w.Destroy(&panel.gameObject());
        frame();
    }
}

// Follows the tint through normal, highlighted and pressed. The pointer stays over the button
// while it is pressed, so the pressed colour has to win over the highlighted one.
TEST_F(Ui, LooksFollowTheState) {
    Button& b = button("B", {200, 200});
    EXPECT_EQ(b.currentTint(), b.colors.normalColor);
    w.input().setMousePosition({200, 200});
    w.headless = false; // hovering needs a mouse
    frame();
    EXPECT_TRUE(b.isHovered());
    EXPECT_EQ(b.currentTint(), b.colors.highlightedColor);
    b.press();
    EXPECT_EQ(b.currentTint(), b.colors.pressedColor);
    b.release();
    w.input().setMousePosition({900, 600});
    frame();
    EXPECT_FALSE(b.isHovered());
}

// Right covers x 550 to 650 and y 275 to 325, so both points of the first tap lie on it though
// they differ. In the second, (400, 300) lies between the two buttons, beyond Left's edge at x
// 250.
TEST_F(Ui, PointerClicksTheButtonUnderIt) {
    button("Left", {200, 300});
    button("Right", {600, 300});
    // Down and up on the same button: press, release, click.
    tapAt({610, 310}, {620, 300});
    EXPECT_EQ(events(), list({"Right press", "Right release", "Right click"}));
    events().clear();
    // Dragged off before letting go: release without a click.
    tapAt({200, 300}, {400, 300});
    EXPECT_EQ(events(), list({"Left press", "Left release"}));
    events().clear();
    // Down and up between two frames still counts as a click.
    w.input().touchBegin({200, 300});
    w.input().touchEnd();
    frame();
    EXPECT_EQ(events(), list({"Left press", "Left release", "Left click"}));
    events().clear();
    // Nothing there.
    tapAt({1000, 100}, {1000, 100});
    EXPECT_TRUE(events().empty());
}

TEST_F(Ui, MouseButtonActsAsThePointerWithoutATouch) {
    button("B", {300, 300});
    w.input().setMousePosition({300, 300});
    w.input().setMouseButton(0, true);
    frame();
    EXPECT_EQ(events(), list({"B press"}));
    w.input().setMouseButton(0, false);
    frame();
    EXPECT_EQ(events(), list({"B press", "B release", "B click"}));
}

// Under covers x 300 to 500 and Over x 400 to 500, so the tap at (460, 400) falls on both. The
// panel, made last, covers x 250 to 550 and so lies over both of them.
TEST_F(Ui, TopmostTargetWinsAndBlocks) {
    button("Under", {400, 400}, {200, 200});
    button("Over", {450, 400}, {100, 100}); // created later: drawn on top
    tapAt({460, 400}, {460, 400});
    EXPECT_EQ(events(), list({"Over press", "Over release", "Over click"}));
    events().clear();

    // A panel image over both blocks them; one that is not a raycast target lets the pointer through.
    RectTransform& panel = widget("Panel", {0, 0, 0, 0}, {0.5f, 0.5f}, {400, 400}, {300, 300});
    Image& img = panel.gameObject().AddComponent<Image>();
    tapAt({460, 400}, {460, 400});
    EXPECT_TRUE(events().empty());
    img.raycastTarget = false;
    tapAt({460, 400}, {460, 400});
    EXPECT_EQ(events(), list({"Over press", "Over release", "Over click"}));
}

// The label stretches over its parent, so the pointer meets the child's Image first. The press has
// to be passed up to the Button on the parent.
TEST_F(Ui, ChildrenOfAButtonActOnIt) {
    Button& b = button("Play", {640, 100}, {200, 80});
    RectTransform& label = widget("Label", {0, 0, 1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, &b.transform());
    label.gameObject().AddComponent<Image>(); // an icon over the button
    tapAt({640, 100}, {640, 100});
    EXPECT_EQ(events(), list({"Play press", "Play release", "Play click"}));
}

TEST_F(Ui, NonInteractableButtonsSwallowThePointer) {
    Button& b = button("Locked", {300, 300});
    b.interactable = false;
    tapAt({300, 300}, {300, 300});
    EXPECT_TRUE(events().empty());
    EXPECT_FALSE(b.isPressed());
}

// Unturned, the needle covers x 540 to 740 and y 350 to 370. After the quarter turn it covers x
// 630 to 650 and y 260 to 460, so (640, 440) hits and (720, 360) misses. At half scale it reaches
// only x 590 to 690: 720 misses and 680 hits.
TEST_F(Ui, HitTestingFollowsRotationAndScale) {
    Button& b = button("Needle", {640, 360}, {200, 20});
    // Turned a quarter: the long side now runs up and down.
    b.transform().setLocalRotation(math::Euler(0, 0, 90));
    tapAt({640, 440}, {640, 440});
    // Three events stand for a full press, release and click.
    EXPECT_EQ(events().size(), 3u);
    events().clear();
    tapAt({720, 360}, {720, 360});
    EXPECT_TRUE(events().empty());
    // Scaled to half: the ends are out of reach.
    b.transform().setLocalRotation(math::Identity());
    b.transform().setLocalScale(Vec3(0.5f, 0.5f, 1));
    tapAt({720, 360}, {720, 360});
    EXPECT_TRUE(events().empty());
    tapAt({680, 360}, {680, 360});
    EXPECT_EQ(events().size(), 3u);
}

// At a scale of 2 the canvas point (200, 300) is the pixel (400, 600). Read as canvas units, that
// pixel would miss the button, so the test fails if the conversion is left out.
TEST_F(Ui, ScreenPixelsMapThroughTheCanvasScale) {
    w.input().setScreenSize({2560, 1440});
    button("B", {200, 300}); // canvas units: at twice the size on this screen
    tapAt({400, 600}, {400, 600});
    EXPECT_EQ(events().size(), 3u);
}

TEST_F(Ui, InactiveWidgetsAreNotHit) {
    Button& b = button("Gone", {300, 300});
    b.gameObject().SetActive(false);
    tapAt({300, 300}, {300, 300});
    EXPECT_TRUE(events().empty());
}

// The keys share one hold: it starts with the first key down and ends when the last is up.
// clickOnRelease is left at its default here, and the release brings no click.
TEST_F(Ui, KeysPressAndReleaseTheirButton) {
    Button& b = button("Throttle", {300, 300});
    auto& keys = b.gameObject().AddComponent<ButtonShortcut>();
    keys.keys = {"up", "w"};
    w.input().setKey("up", true);
    frame();
    w.input().setKey("w", true); // a second key of the same button: still one press
    frame();
    EXPECT_EQ(events(), list({"Throttle press"}));
    w.input().setKey("up", false);
    frame();
    EXPECT_EQ(events(), list({"Throttle press"}));
    w.input().setKey("w", false);
    frame();
    EXPECT_EQ(events(), list({"Throttle press", "Throttle release"}));
}

// A new toggle starts on, which is why a single tap leaves it off. The one "changed" comes from
// that tap, since setIsOn is then given the value it already has.
TEST_F(Ui, ToggleFlipsOnClickAndReportsChanges) {
    RectTransform& rt = widget("Sound", {0, 0, 0, 0}, {0.5f, 0.5f}, {100, 100}, {60, 60});
    rt.gameObject().AddComponent<Image>();
    Toggle& t = rt.gameObject().AddComponent<Toggle>();
    t.onValueChanged.push_back(
        EventBinding{Ref<GameObject>(&logger->gameObject()), "UiEventLog", "Hit", "changed"});
    tapAt({100, 100}, {100, 100});
    EXPECT_FALSE(t.isOn);
    t.setIsOn(false); // no change, no event
    EXPECT_EQ(events(), list({"changed"}));
}

TEST_F(Ui, SliderShowsTheValueInItsRange) {
    Slider& s = widget("Bar", {0, 0, 1, 0}, {0.5f, 0}, {0, 0}, {0, 20}).gameObject().AddComponent<Slider>();
    s.minValue = 10;
    s.maxValue = 20;
    s.value = 15;
    EXPECT_FLOAT_EQ(s.normalizedValue(), 0.5f);
    s.value = 25;
    EXPECT_FLOAT_EQ(s.normalizedValue(), 1.0f);
    s.maxValue = 10; // an empty range shows empty, never NaN
    EXPECT_FLOAT_EQ(s.normalizedValue(), 0.0f);
}
