#include "app/store_notice.hpp"

#include "app/automation_ext.hpp"
#include "platform/core/game_object.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/ui/widgets.hpp"

namespace rl::app {
namespace {

// Seconds (of the clock that ignores the time scale) that a passing message stays up.
constexpr double kSetAsideSeconds = 10;
constexpr double kSavingAgainSeconds = 5;
// Above every screen of the game, pause panels and ad stand-ins included.
constexpr int kSortingOrder = 10000;

// The line as the player sees it: the text on the notice's object, when that is up.
const Text* shownText(World& world) {
    GameObject* line = world.Find(std::string(StoreNotice::kObjectName) + "/" + StoreNotice::kMessageName);
    const Text* t = line != nullptr ? line->GetComponent<Text>() : nullptr;
    return t != nullptr && t->enabled() && !t->text.empty() ? t : nullptr;
}

// Automation words: expect savenotice "TEXT" (the progress line on screen contains TEXT), expect
// nosavenotice. (`expect notice` is the screen's passing notices since `mark`.)
const bool registered = [] {
    automation::registerExpectation("savenotice", [](automation::Context& c) {
        if (c.args().size() != 1) return c.error("usage: expect savenotice \"TEXT\"");
        const Text* t = shownText(c.world());
        c.expectation(t != nullptr && t->text.find(c.args()[0]) != std::string::npos,
                      "a progress notice with \"" + c.args()[0] + "\"",
                      t != nullptr ? "\"" + t->text + "\"" : "no notice");
    });
    automation::registerExpectation("nosavenotice", [](automation::Context& c) {
        if (!c.args().empty()) return c.error("usage: expect nosavenotice");
        const Text* t = shownText(c.world());
        c.expectation(t == nullptr, "no progress notice", t != nullptr ? "\"" + t->text + "\"" : "none");
    });
    return true;
}();

} // namespace

StoreNotice::StoreNotice(World& world) : world_(world) {
    world_.addSystem(this);
}

// The world destroys its services after everything else; there is nothing left to detach from.
StoreNotice::~StoreNotice() = default;

StoreNotice& StoreNotice::install(World& world) {
    return world.service<StoreNotice>();
}

void StoreNotice::afterUpdate(World& world) {
    const PrefStore& store = world.prefs();
    const double now = world.time().realtimeSinceStartup;
    if (&store != store_ || store.healthVersion() != version_) {
        const bool freshStore = &store != store_;
        store_ = &store;
        version_ = store.healthVersion();
        const PrefHealth& h = store.health();
        problem_ = describeProblem(h);
        const bool failing = h.problem != PrefProblem::None;
        if (freshStore || h.setAside != setAside_) {
            setAside_ = h.setAside;
            passing_ = describeSetAside(h);
            passingUntil_ = now + kSetAsideSeconds;
        } else if (wasFailing_ && !failing) {
            passing_ = "Progress is being saved again.";
            passingUntil_ = now + kSavingAgainSeconds;
        }
        wasFailing_ = failing;
    }
    if (!passing_.empty() && now >= passingUntil_) passing_.clear();
    std::string text = problem_;
    if (!passing_.empty()) text += (text.empty() ? "" : "\n") + passing_;
    if (text != shown_ || (!text.empty() && !text_)) show(text);
}

void StoreNotice::show(const std::string& text) {
    shown_ = text;
    if (text.empty()) {
        if (GameObject* r = root_.get()) r->SetActive(false);
        return;
    }
    if (!text_) {
        GameObject& root = world_.CreateGameObject(kObjectName);
        world_.DontDestroyOnLoad(root);
        root.AddComponent<Canvas>().sortingOrder = kSortingOrder;
        GameObject& line = world_.CreateGameObject(kMessageName, &root.transform());
        auto& rt = line.AddComponent<RectTransform>();
        // A thin band along the bottom edge, below the screens' buttons (room for two lines).
        rt.anchorMin = Vec2(0, 0);
        rt.anchorMax = Vec2(1, 0);
        rt.pivot = Vec2(0.5f, 0);
        rt.sizeDelta = Vec2(-40, 46);
        rt.anchoredPosition = Vec2(0, 4);
        auto& back = line.AddComponent<Image>();
        back.color = Color{0.08f, 0.08f, 0.1f, 0.82f};
        back.shape = ImageShape::RoundedRect;
        back.raycastTarget = false; // the screens below keep every click
        auto& t = line.AddComponent<Text>();
        t.fontSize = 17;
        t.color = Color{1.0f, 0.86f, 0.35f, 1};
        t.alignment = TextAnchor::MiddleCenter;
        root_ = &root;
        text_ = &t;
    }
    text_->text = text;
    if (GameObject* r = root_.get()) r->SetActive(true);
}

} // namespace rl::app
