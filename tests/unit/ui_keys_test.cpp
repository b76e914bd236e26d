// Keys the UI takes: a key an open panel answered is invisible to the game until it is let go, and
// while a panel holds the keys the button shortcuts outside it let go, as a finger cannot reach
// what the panel covers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/button_shortcut.hpp"
#include "platform/ui/ui_events.hpp"
#include "platform/ui/widgets.hpp"

using namespace rl;

namespace {

// A key taker that holds `panel` while it is active and takes "return" when it goes down.
struct PanelHolder : Component, ui::KeyTaker {
    Ref<GameObject> panel;
    int answered = 0;
    void Awake() override {
        ui::ensureEvents(world());
        world().service<ui::UiEventSystem>().addKeyTaker(*this, *this);
    }
    void takeKeys(World& w) override {
        if (keyPanel() != nullptr && w.input().GetKeyDown("return")) {
            w.input().takeKey("return");
            ++answered;
        }
    }
    [[nodiscard]] GameObject* keyPanel() const override {
        return panel && panel->activeInHierarchy() ? panel.get() : nullptr;
    }
};
const Registrar<PanelHolder> regHolder("TestPanelHolder", [](TypeBuilder<PanelHolder>&) {});

// Counts what a button's bindings call.
struct ShortcutLog : Component {
    std::vector<std::string> events;
    void Hit(std::string what) { events.push_back(std::move(what)); }
};
const Registrar<ShortcutLog> regLog("TestShortcutLog",
                                    [](TypeBuilder<ShortcutLog>& t) { t.method("Hit", &ShortcutLog::Hit); });

TEST(TakenKeys, ReadUpUntilLetGo) {
    InputState in;
    in.setKey("escape", true);
    ASSERT_TRUE(in.GetKeyDown("escape"));
    in.takeKey("escape");
    EXPECT_FALSE(in.GetKey("escape"));
    EXPECT_FALSE(in.GetKeyDown("escape"));
    EXPECT_TRUE(in.isTaken("escape"));
    in.endFrame();
    // A producer that repeats "down" while the key is held (a stick past half way) changes nothing.
    in.setKey("escape", true);
    EXPECT_FALSE(in.GetKey("escape"));
    EXPECT_FALSE(in.GetKeyDown("escape"));
    // Let go: no up edge for a press the game never saw; the next press is a press again.
    in.setKey("escape", false);
    EXPECT_FALSE(in.GetKeyUp("escape"));
    EXPECT_FALSE(in.isTaken("escape"));
    in.endFrame();
    in.setKey("escape", true);
    EXPECT_TRUE(in.GetKeyDown("escape"));
    EXPECT_TRUE(in.GetKey("escape"));
}

TEST(TakenKeys, ATapBetweenFramesLosesBothEdgesAndNothingSticks) {
    InputState in;
    in.setKey("return", true);
    in.setKey("return", false);
    in.takeKey("return");
    EXPECT_FALSE(in.GetKeyDown("return"));
    EXPECT_FALSE(in.GetKeyUp("return"));
    EXPECT_FALSE(in.isTaken("return")); // it is up already: the next tap must count
    in.endFrame();
    in.setKey("return", true);
    EXPECT_TRUE(in.GetKeyDown("return"));
}

TEST(TakenKeys, TakenArrowsSteerNothingAndReleaseAllForgetsThem) {
    InputState in;
    in.setKey("left", true);
    in.takeKey("left");
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 0.0f);
    in.releaseAll();
    EXPECT_FALSE(in.isTaken("left"));
    in.endFrame();
    in.setKey("left", true);
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), -1.0f);
}

class PanelKeys : public ::testing::Test {
protected:
    void SetUp() override {
        w.makeCurrent();
        GameObject& canvas = w.CreateGameObject("Canvas");
        canvas.AddComponent<Canvas>();
        log = &w.CreateGameObject("Log").AddComponent<ShortcutLog>();
        panel = &w.CreateGameObject("Panel", &canvas.transform());
        gas = &shortcutButton("Gas", canvas.transform(), {"up"});
        ok = &shortcutButton("Ok", panel->transform(), {"o"});
        panel->SetActive(false);
        holder = &w.CreateGameObject("Keys").AddComponent<PanelHolder>();
        holder->panel = panel;
    }
    Button& shortcutButton(const std::string& name, Transform& parent, std::vector<std::string> keys) {
        GameObject& go = w.CreateGameObject(name, &parent);
        go.AddComponent<RectTransform>();
        Button& b = go.AddComponent<Button>();
        for (auto [list, what] :
             {std::pair{&b.onPress, "press"}, {&b.onRelease, "release"}, {&b.onClick, "click"}})
            list->push_back(EventBinding{Ref<GameObject>(&log->gameObject()), "TestShortcutLog", "Hit",
                                         name + " " + what});
        auto& s = go.AddComponent<ButtonShortcut>();
        s.keys = std::move(keys);
        s.clickOnRelease = true;
        return b;
    }
    void frame() { w.runFrame(1.0 / 60.0); }
    World w;
    ShortcutLog* log = nullptr;
    GameObject* panel = nullptr;
    Button* gas = nullptr;
    Button* ok = nullptr;
    PanelHolder* holder = nullptr;
};

TEST_F(PanelKeys, AnOpenPanelLetsGoOfTheShortcutsItCovers) {
    w.input().setKey("up", true);
    frame();
    ASSERT_TRUE(gas->isPressed());
    panel->SetActive(true);
    frame();
    // Released without a click, though its key is still held and its shortcut clicks on release.
    EXPECT_FALSE(gas->isPressed());
    EXPECT_EQ(log->events, (std::vector<std::string>{"Gas press", "Gas release"}));
    w.input().setKey("up", false);
    w.input().setKey("up", true);
    frame();
    EXPECT_FALSE(gas->isPressed());
    // The panel's own shortcuts still work.
    w.input().setKey("o", true);
    frame();
    w.input().setKey("o", false);
    frame();
    EXPECT_EQ(log->events,
              (std::vector<std::string>{"Gas press", "Gas release", "Ok press", "Ok release", "Ok click"}));
    // Closed, the held key presses its button again.
    panel->SetActive(false);
    frame();
    EXPECT_TRUE(gas->isPressed());
}

TEST_F(PanelKeys, AKeyThePanelAnsweredNeverReachesTheGame) {
    panel->SetActive(true);
    w.input().setKey("return", true);
    frame();
    EXPECT_EQ(holder->answered, 1);
    EXPECT_FALSE(w.input().GetKey("return"));
    // The panel closes while the key is still held: the game still does not see it.
    panel->SetActive(false);
    frame();
    EXPECT_FALSE(w.input().GetKey("return"));
    EXPECT_EQ(holder->answered, 1);
    w.input().setKey("return", false);
    frame();
    w.input().setKey("return", true);
    EXPECT_TRUE(w.input().GetKeyDown("return"));
}

} // namespace
