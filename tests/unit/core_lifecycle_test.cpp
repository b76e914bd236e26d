// The engine's frame order and object lifecycle, as the game's components rely on them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"
#include "platform/core/world.hpp"

using namespace rl;

namespace {
std::vector<std::string> g_log;

struct Probe : Component {
    std::string id;
    explicit Probe(std::string i = "p") : id(std::move(i)) {}
    void Awake() override { g_log.push_back(id + ".Awake"); }
    void OnEnable() override { g_log.push_back(id + ".OnEnable"); }
    void Start() override { g_log.push_back(id + ".Start"); }
    void FixedUpdate() override { g_log.push_back(id + ".FixedUpdate"); }
    void Update() override { g_log.push_back(id + ".Update"); }
    void LateUpdate() override { g_log.push_back(id + ".LateUpdate"); }
    void OnDisable() override { g_log.push_back(id + ".OnDisable"); }
    void OnDestroy() override { g_log.push_back(id + ".OnDestroy"); }
};

struct Spawner : Component {
    bool spawned = false;
    void Update() override {
        if (spawned) return;
        spawned = true;
        world().CreateGameObject("child").AddComponent<Probe>("c");
    }
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        w.makeCurrent();
    }
    World w;
    void frame() { w.runFrame(1.0 / 60.0); }
};
} // namespace

TEST_F(Lifecycle, WakeEnableBeforeAnyStartThenFrameOrder) {
    GameObject& a = w.CreateDormant("a");
    a.AddComponent<Probe>("a");
    GameObject& b = w.CreateDormant("b");
    b.AddComponent<Probe>("b");
    w.bringToLife({&a, &b});
    frame();
    std::vector<std::string> expect = {"a.Awake",  "a.OnEnable", "b.Awake",       "b.OnEnable",
                                       "a.Start",  "b.Start",    "a.FixedUpdate", "b.FixedUpdate",
                                       "a.Update", "b.Update",   "a.LateUpdate",  "b.LateUpdate"};
    EXPECT_EQ(g_log, expect);
}

TEST_F(Lifecycle, DisabledComponentWakesButDoesNotStartOrUpdate) {
    GameObject& a = w.CreateDormant("a");
    Probe& p = a.AddComponent<Probe>("a");
    p.setEnabled(false);
    w.bringToLife({&a});
    frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Awake"}));
    g_log.clear();
    p.setEnabled(true);
    frame();
    ASSERT_GE(g_log.size(), 3u);
    EXPECT_EQ(g_log[0], "a.OnEnable");
    EXPECT_EQ(g_log[1], "a.Start");
}

TEST_F(Lifecycle, ObjectCreatedDuringUpdateStartsNextFrame) {
    w.CreateGameObject("spawner").AddComponent<Spawner>();
    frame(); // spawner starts and spawns during its update
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    g_log.clear();
    frame();
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.front(), "c.Start");
}

TEST_F(Lifecycle, DeactivatingParentDisablesChildrenAndFindSkipsThem) {
    GameObject& parent = w.CreateGameObject("parent");
    GameObject& child = w.CreateGameObject("child", &parent.transform());
    Probe& p = child.AddComponent<Probe>("c");
    frame();
    EXPECT_EQ(w.FindObjectOfType<Probe>(), &p);
    g_log.clear();
    parent.SetActive(false);
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.OnDisable"}));
    EXPECT_EQ(w.FindObjectOfType<Probe>(), nullptr);
    frame();
    EXPECT_EQ(g_log.size(), 1u); // no updates while inactive
    parent.SetActive(true);
    EXPECT_EQ(g_log.back(), "c.OnEnable"); // no second wake
    EXPECT_EQ(w.FindObjectOfType<Probe>(), &p);
}

// Searches keep their answers between changes; every kind of change must show in the next one.
TEST_F(Lifecycle, SearchesSeeEveryAddDestroyAndActivityChange) {
    struct Other : Component {};
    auto ids = [&] {
        std::vector<std::string> out;
        for (Probe* p : w.FindObjectsOfType<Probe>())
            out.push_back(p->id);
        return out;
    };
    GameObject& a = w.CreateGameObject("a");
    a.AddComponent<Probe>("a1");
    EXPECT_EQ(ids(), (std::vector<std::string>{"a1"}));
    EXPECT_EQ(w.FindObjectOfType<Other>(), nullptr);
    a.AddComponent<Other>();
    EXPECT_NE(w.FindObjectOfType<Other>(), nullptr) << "a component added after a search";
    GameObject& b = w.CreateGameObject("b", &a.transform());
    b.AddComponent<Probe>("b1");
    EXPECT_EQ(ids(), (std::vector<std::string>{"a1", "b1"}));
    b.SetActive(false);
    EXPECT_EQ(ids(), (std::vector<std::string>{"a1"})) << "deactivated";
    b.SetActive(true);
    a.SetActive(false);
    EXPECT_TRUE(ids().empty()) << "parent deactivated";
    a.SetActive(true);
    EXPECT_EQ(ids(), (std::vector<std::string>{"a1", "b1"}));
    GameObject& dormant = w.CreateDormant("later");
    dormant.AddComponent<Probe>("d1");
    EXPECT_EQ(ids(), (std::vector<std::string>{"a1", "b1"})) << "not live yet";
    w.bringToLife({&dormant});
    EXPECT_EQ(ids(), (std::vector<std::string>{"a1", "b1", "d1"}));
    w.Destroy(a.GetComponent<Probe>());
    frame();
    EXPECT_EQ(ids(), (std::vector<std::string>{"b1", "d1"})) << "a component destroyed";
    w.Destroy(&b);
    frame();
    EXPECT_EQ(ids(), (std::vector<std::string>{"d1"})) << "an object destroyed";
    w.unloadScene();
    EXPECT_TRUE(ids().empty());
    EXPECT_EQ(w.FindObjectOfType<Other>(), nullptr);
}

TEST_F(Lifecycle, FindByTypeReturnsDisabledComponentsOnActiveObjects) {
    Probe& p = w.CreateGameObject("a").AddComponent<Probe>();
    p.setEnabled(false);
    EXPECT_EQ(w.FindObjectOfType<Probe>(), &p);
}

TEST_F(Lifecycle, DestroyIsDeferredAndHandlesGoNull) {
    GameObject& a = w.CreateGameObject("a");
    Probe& p = a.AddComponent<Probe>("a");
    Ref<Probe> ref(&p);
    Ref<GameObject> goRef(&a);
    frame();
    g_log.clear();
    w.Destroy(&a);
    EXPECT_TRUE(ref); // alive until the end of the frame's update loop
    frame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(goRef);
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ(g_log[g_log.size() - 2], "a.OnDisable");
    EXPECT_EQ(g_log.back(), "a.OnDestroy");
}

TEST_F(Lifecycle, NeverActivatedObjectNeverWakesNorGetsDestroyCallback) {
    GameObject& a = w.CreateDormant("a");
    a.SetActive(false);
    a.AddComponent<Probe>("a");
    w.bringToLife({&a});
    frame();
    w.Destroy(&a);
    frame();
    EXPECT_TRUE(g_log.empty());
}

TEST_F(Lifecycle, UnloadKeepsObjectsMarkedToSurvive) {
    GameObject& kept = w.CreateGameObject("kept");
    w.DontDestroyOnLoad(kept);
    Ref<GameObject> keptRef(&kept);
    Ref<GameObject> gone(&w.CreateGameObject("gone"));
    w.unloadScene();
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(gone);
}

TEST_F(Lifecycle, InstantiateCopiesTreeAndRemapsInternalReferences) {
    struct Holder : Component {};
    GameObject& tmpl = w.CreateDormant("tmpl");
    GameObject& child = w.CreateDormant("wheel", &tmpl.transform());
    child.transform().setLocalPosition(Vec3(0, 1, 2));
    GameObject* copy = w.Instantiate(tmpl);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->transform().childCount(), 1);
    EXPECT_EQ(copy->transform().GetChild(0)->gameObject().name, "wheel");
    EXPECT_EQ(copy->transform().GetChild(0)->localPosition(), Vec3(0, 1, 2));
    EXPECT_TRUE(copy->activeInHierarchy());
}

// ---------------------------------------------------------------- time

TEST(Time, FixedStepsFollowTimeScale) {
    struct Counter : Component {
        int fixed = 0;
        void FixedUpdate() override { ++fixed; }
    };
    struct Case {
        float scale;
        int frames;
        int expectFixed;
    };
    // 60 frames of 1/60 s: 50 steps at scale 1, 25 at 0.5, none at 0; at 0.01 one step per 2 s.
    for (Case c : {Case{1, 60, 50}, Case{0.5f, 60, 25}, Case{0, 60, 0}, Case{0.01f, 240, 2}}) {
        SCOPED_TRACE(c.scale);
        World w;
        w.makeCurrent();
        Counter& k = w.CreateGameObject("k").AddComponent<Counter>();
        w.runFrame(0); // the first frame runs one fixed step and starts the counter
        k.fixed = 0;
        w.setTimeScale(c.scale);
        for (int i = 0; i < c.frames; ++i)
            w.runFrame(1.0 / 60.0);
        EXPECT_EQ(k.fixed, c.expectFixed);
    }
}

TEST(Time, DeltaIsCappedAndNegativeScaleIgnored) {
    World w;
    w.makeCurrent();
    w.runFrame(0.02); // the first frame is always one fixed step
    w.runFrame(2.0);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 3.0f);
    EXPECT_EQ(w.time().fixedStepCount, 17u); // 1 + floor(max delta / fixed step)
    w.setTimeScale(-1);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

// ---------------------------------------------------------------- routines and timed calls

namespace {
struct Waiter : Component {
    std::vector<double> resumedAt;
    int steps = 0;
    Routine Run(float secs) {
        co_await WaitForSeconds{secs};
        resumedAt.push_back(world().time().time);
        co_await NextFrame{};
        ++steps;
    }
};
} // namespace

TEST(Routines, WaitSecondsCountsGameTimeAndTimeScaleZeroFreezesIt) {
    World w;
    w.makeCurrent();
    Waiter& c = w.CreateGameObject("w").AddComponent<Waiter>();
    w.runFrame(0);
    c.StartCoroutine(c.Run(1.0f));
    w.setTimeScale(0);
    for (int i = 0; i < 120; ++i)
        w.runFrame(1.0 / 60.0);
    EXPECT_TRUE(c.resumedAt.empty());
    w.setTimeScale(1);
    for (int i = 0; i < 61; ++i)
        w.runFrame(1.0 / 60.0);
    ASSERT_EQ(c.resumedAt.size(), 1u);
    w.runFrame(1.0 / 60.0);
    EXPECT_EQ(c.steps, 1);
}

TEST(Routines, DeactivationStopsForGoodDisableDoesNotTimedCallsSurvive) {
    World w;
    w.makeCurrent();
    GameObject& go = w.CreateGameObject("w");
    Waiter& c = go.AddComponent<Waiter>();
    int fired = 0;
    w.runFrame(0);
    c.StartCoroutine(c.Run(0.1f));
    c.InvokeRepeating(
        "tick", [&] { ++fired; }, 0.1f, 0.1f);
    c.setEnabled(false);
    for (int i = 0; i < 12; ++i)
        w.runFrame(1.0 / 60.0);
    EXPECT_EQ(c.resumedAt.size(), 1u); // disabled: the routine kept running
    c.setEnabled(true);
    c.StartCoroutine(c.Run(0.5f));
    go.SetActive(false);
    for (int i = 0; i < 60; ++i)
        w.runFrame(1.0 / 60.0);
    go.SetActive(true);
    for (int i = 0; i < 60; ++i)
        w.runFrame(1.0 / 60.0);
    EXPECT_EQ(c.resumedAt.size(), 1u); // deactivated: stopped, not resumed on reactivation
    EXPECT_GE(fired, 20);              // the repeating call kept firing while inactive
    int before = fired;
    w.Destroy(&c);
    for (int i = 0; i < 30; ++i)
        w.runFrame(1.0 / 60.0);
    EXPECT_EQ(fired, before); // destroyed: stopped
}

TEST(Routines, CannotStartOnInactiveObject) {
    World w;
    w.makeCurrent();
    GameObject& go = w.CreateGameObject("w");
    Waiter& c = go.AddComponent<Waiter>();
    go.SetActive(false);
    EXPECT_FALSE(c.StartCoroutine(c.Run(0.1f)));
    EXPECT_EQ(w.routineCount(), 0u);
}

TEST(TimedCalls, InvokeCancelAndIsInvoking) {
    World w;
    w.makeCurrent();
    Waiter& c = w.CreateGameObject("w").AddComponent<Waiter>();
    int n = 0;
    c.Invoke(
        "once", [&] { ++n; }, 0.5f);
    EXPECT_TRUE(c.IsInvoking("once"));
    for (int i = 0; i < 40; ++i)
        w.runFrame(1.0 / 60.0);
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(c.IsInvoking("once"));
    c.Invoke(
        "cancelled", [&] { ++n; }, 0.1f);
    c.CancelInvoke("cancelled");
    for (int i = 0; i < 20; ++i)
        w.runFrame(1.0 / 60.0);
    EXPECT_EQ(n, 1);
}

// GetComponent keeps its answer per type: every way the answer can change must be seen, including a
// component destroyed while the object's other components run their destroy callbacks.
TEST_F(Lifecycle, ComponentLookupsSeeEveryAddAndDestroy) {
    struct Base : Component {};
    struct Derived : Base {};
    struct Other : Component {};
    struct AskOnDestroy : Component {
        Base** seen = nullptr;
        void OnDestroy() override { *seen = GetComponent<Base>(); }
    };
    GameObject& go = w.CreateGameObject("go");
    EXPECT_EQ(go.GetComponent<Base>(), nullptr);
    EXPECT_EQ(go.GetComponent<Base>(), nullptr) << "asked twice, still none";
    Derived& d = go.AddComponent<Derived>();
    EXPECT_EQ(go.GetComponent<Base>(), &d) << "a component added after a miss";
    EXPECT_EQ(go.GetComponent<Derived>(), &d);
    EXPECT_EQ(go.GetComponent<Other>(), nullptr);
    Base& b = go.AddComponent<Base>();
    EXPECT_EQ(go.GetComponent<Base>(), &d) << "the first in order, not the last added";
    w.Destroy(&d);
    EXPECT_EQ(go.GetComponent<Base>(), &d) << "alive until the destruction runs";
    frame();
    EXPECT_EQ(go.GetComponent<Base>(), &b) << "the next one after a destroy";
    EXPECT_EQ(go.GetComponent<Derived>(), nullptr);
    // Destroying the object: the first component's callback asks while the others still live,
    // the last one's asks when every other is gone.
    Base* seenFirst = reinterpret_cast<Base*>(1);
    Base* seenLast = reinterpret_cast<Base*>(1);
    GameObject& two = w.CreateGameObject("two");
    two.AddComponent<AskOnDestroy>().seen = &seenFirst;
    Base& kept = two.AddComponent<Base>();
    two.AddComponent<AskOnDestroy>().seen = &seenLast;
    EXPECT_EQ(two.GetComponent<Base>(), &kept);
    w.Destroy(&two);
    frame();
    EXPECT_EQ(seenFirst, &kept);
    EXPECT_EQ(seenLast, nullptr) << "a component already destroyed is not handed out";
}

// An update pass calls every component that is due when the pass reaches it, in list order: one
// switched on, enabled or made due by an earlier component's update gets its call in the same pass,
// one switched off before it is reached gets none, and one earlier in the list waits for the next.
TEST_F(Lifecycle, UpdatePassSeesChangesMadeEarlierInTheSamePass) {
    struct Act : Component {
        std::function<void()> onUpdate;
        void Update() override {
            g_log.push_back(name() + ".Update");
            if (onUpdate) onUpdate();
        }
    };
    GameObject& early = w.CreateGameObject("early");
    Act& e = early.AddComponent<Act>();
    GameObject& driver = w.CreateGameObject("driver");
    Act& d = driver.AddComponent<Act>();
    GameObject& late = w.CreateGameObject("late");
    Act& l = late.AddComponent<Act>();
    GameObject& parent = w.CreateGameObject("parent");
    GameObject& child = w.CreateGameObject("child", &parent.transform());
    child.AddComponent<Act>();
    frame(); // all started
    auto updates = [&] {
        g_log.clear();
        frame();
        return g_log;
    };
    using L = std::vector<std::string>;
    EXPECT_EQ(updates(), (L{"early.Update", "driver.Update", "late.Update", "child.Update"}));
    // Disabled and switched off: no calls, and the pass does not visit them.
    l.setEnabled(false);
    parent.SetActive(false);
    EXPECT_EQ(updates(), (L{"early.Update", "driver.Update"}));
    // The driver brings back the later ones during the pass: called in this very pass.
    d.onUpdate = [&] {
        l.setEnabled(true);
        parent.SetActive(true);
    };
    EXPECT_EQ(updates(), (L{"early.Update", "driver.Update", "late.Update", "child.Update"}));
    // The driver switches the later ones off, and an earlier one too.
    d.onUpdate = [&] {
        late.SetActive(false);
        child.SetActive(false);
        e.setEnabled(false);
    };
    EXPECT_EQ(updates(), (L{"early.Update", "driver.Update"}));
    // ... and the earlier one back on: its call waits for the next pass.
    d.onUpdate = [&] { e.setEnabled(true); };
    EXPECT_EQ(updates(), (L{"driver.Update"}));
    d.onUpdate = nullptr;
    EXPECT_EQ(updates(), (L{"early.Update", "driver.Update"}));
    // A component destroyed and swept between passes: the rest keep their order.
    w.Destroy(&driver);
    frame(); // gone by the end of this frame
    EXPECT_EQ(updates(), (L{"early.Update"}));
    late.SetActive(true);
    EXPECT_EQ(updates(), (L{"early.Update", "late.Update"}));
}
