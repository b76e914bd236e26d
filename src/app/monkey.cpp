/*
 * Plays the game with random input for a set number of simulated minutes and stops at the first
 * broken rule. Each frame act() changes the input, the world runs one frame, and check() looks at
 * the scene name, the balances and the numbers; every 600th frame sample() also compares memory
 * and object counts with what the screen used at first. A quit request or a long stay on one
 * screen leads to restart(). The findings gather in one MonkeyReport, which is filled in to the
 * end even after a fault in the loop and is then printed.
 */
#include "app/monkey.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string_view>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/sdk/ad_networks.hpp"
#include "platform/sdk/ad_overlay.hpp"
#include "platform/sdk/device.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"

namespace rl::app {
namespace {

// The step and the frames per minute belong together: 60 frames a second make 3600 a minute. The
// stuck limit, the sample spacing and the length of a run all count frames, not real time.
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr std::uint64_t kFramesPerMinute = 3600;
// A screen that keeps the monkey this long (a level it cannot finish, a panel with no way out that
// it finds) is left by starting the game again, as a player would.
constexpr std::uint64_t kStuckFrames = 5 * kFramesPerMinute;
// Memory and objects are measured this often. Each screen has its own number of objects and may load
// what it needs on its first visit: a screen's first minute of samples sets what it may use, and
// only after that does growth count.
constexpr std::uint64_t kSampleFrames = 600;
// Six samples 600 frames apart make up that first minute. They are counted over all visits, so a
// screen seen only briefly warms up over several of them.
constexpr int kWarmUpSamples = 6;
#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer holds freed memory back (256 MB unless told otherwise): not ours to judge.
constexpr double kMemoryGrowthMb = 64 + 256;
#else
constexpr double kMemoryGrowthMb = 64;
#endif

// Keys the game listens to, as docs/controls.md names them.
constexpr const char* kKeys[] = {"escape",      "g",     "e",  "page up", "page down", "left shift",
                                 "right shift", "space", "up", "down",    "left",      "right",
                                 "w",           "a",     "s",  "d",       "return"};
// act() picks from this list with between(0, 1), so a longer list needs a wider range there.
constexpr const char* kAxes[] = {"Horizontal", "Vertical"};
// Balances that must never go below zero.
constexpr const char* kBalances[] = {keys::totalMoney, keys::Points, keys::TotalEarnedCoins};
// Numbers of the store that drive the bike every frame.
constexpr const char* kChannels[] = {keys::accelarator, keys::valueOfX, keys::steerAmount};

// The second number in statm is the resident size in pages; the first is read only to get past it.
// With 4096-byte pages, 25600 of them give 100 MB. A file that cannot be read gives 0, which never
// counts as growth.
double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Each value type made of floats is tested part by part; a value of another type passes at the
// end, so a new float type needs its own line here.
bool finite(const Value& v) {
    if (const auto* f = std::get_if<float>(&v)) return std::isfinite(*f);
    if (const auto* a = std::get_if<Vec2>(&v)) return std::isfinite(a->x) && std::isfinite(a->y);
    if (const auto* b = std::get_if<Vec3>(&v))
        return std::isfinite(b->x) && std::isfinite(b->y) && std::isfinite(b->z);
    if (const auto* q = std::get_if<Quat>(&v))
        return std::isfinite(q->x) && std::isfinite(q->y) && std::isfinite(q->z) && std::isfinite(q->w);
    if (const auto* c = std::get_if<Color>(&v))
        return std::isfinite(c->r) && std::isfinite(c->g) && std::isfinite(c->b) && std::isfinite(c->a);
    return true;
}

// Finds the first number that is NaN or infinite: in every registered field (records and lists
// included) of every component, in every transform, in the class-wide fields and the store's
// driving channels.
class NumberCheck {
public:
    std::optional<std::string> run(World& world) {
        for (GameObject* root : world.roots())
            if (auto bad = object(*root)) return bad;
        // Class-wide fields are tested once per type here and skipped in object() and in records,
        // which saves testing them again for every instance. They need no instance, hence the null
        // address.
        for (const TypeInfo* t : TypeRegistry::instance().all())
            for (const FieldInfo* f : t->allFields())
                if (f->isStatic && !slot(f->ops, f->address(nullptr), 0))
                    return t->name + "." + f->name + " (class-wide) is not a finite number";
        for (const char* key : kChannels)
            if (!std::isfinite(world.prefs().getFloat(key)))
                return std::string("the store's ") + key + " is not finite";
        return std::nullopt;
    }

private:
    // Goes depth first: the object's own transform, then its components, then its children, and
    // returns the first fault it meets. The transform is tested by itself, apart from the
    // registered fields.
    std::optional<std::string> object(GameObject& go) {
        const Transform& t = go.transform();
        if (!finite(Value(t.position())) || !finite(Value(t.rotation())) || !finite(Value(t.localScale())))
            return "the transform of \"" + go.name + "\" is not finite";
        for (const auto& c : go.components()) {
            // Components that are no longer alive, have no registered type or give no instance
            // pointer are passed over, since their fields cannot be read through the registry.
            if (!c->alive()) continue;
            const TypeInfo* type = c->typeInfo();
            if (type == nullptr) continue;
            void* instance = instancePointer(*type, c.get());
            if (instance == nullptr) continue;
            for (const FieldInfo* f : type->allFields())
                if (!f->isStatic && !slot(f->ops, f->address(instance), 0))
                    return type->name + "." + f->name + " on \"" + go.name + "\" is not a finite number";
        }
        for (Transform* child : t.children())
            if (auto bad = object(child->gameObject())) return bad;
        return std::nullopt;
    }

    // True means "nothing wrong found", which is also the answer for a null address. Each step
    // into a record or a list element adds one to the depth, and below level 8 the search stops,
    // so records that hold each other cannot recurse without end.
    static bool slot(const SlotOps& ops, void* at, int depth) {
        if (at == nullptr || depth > 8) return true;
        switch (ops.kind) {
        case FieldKind::Float:
        case FieldKind::Vec2:
        case FieldKind::Vec3:
        case FieldKind::Quat:
        case FieldKind::Color:
            return !ops.get || finite(ops.get(at));
        case FieldKind::Record: {
            const TypeInfo* rt = ops.recordType();
            void* rec = ops.record ? ops.record(at) : nullptr;
            if (rt == nullptr || rec == nullptr) return true;
            for (const FieldInfo* f : rt->allFields())
                if (!f->isStatic && !slot(f->ops, f->address(rec), depth + 1)) return false;
            return true;
        }
        case FieldKind::List: {
            if (!ops.size || !ops.element || !ops.elementOps) return true;
            // This runs every frame, so a long list is tested only in its first 4096 elements.
            const std::size_t n = std::min<std::size_t>(ops.size(at), 4096);
            for (std::size_t i = 0; i < n; ++i)
                if (!slot(*ops.elementOps, ops.element(at, i), depth + 1)) return false;
            return true;
        }
        default:
            return true;
        }
    }
};

class Monkey {
public:
    // The options are copied, while the world and its scene manager are held by reference and must
    // outlive the monkey. The seed sets the only random source used here.
    Monkey(World& world, const MonkeyOptions& options)
        : world_(world), options_(options), rng_(options.seed), sm_(SceneManager::of(world)) {}

    MonkeyReport run() {
        world_.profileFrames = false;
        report_.rssStartMb = residentMb();
        // An empty set name keeps the one the world already has. An unknown one ends the run
        // before any frame.
        if (!options_.chain.empty() && !sm_.setChain(options_.chain)) {
            report_.fault = "no scene set \"" + options_.chain + "\"";
            return report_;
        }
        // The first launch is not counted as a restart. When it fails, restart() has already
        // written the fault.
        if (!restart(false)) return report_;
        // Rounded to whole frames: half a minute gives 1800, and 0 minutes give a run without
        // frames.
        const auto total = static_cast<std::uint64_t>(std::llround(options_.minutes * kFramesPerMinute));
        std::string lastScene;
        std::uint64_t sceneSince = 0;
        for (std::uint64_t frame = 1; frame <= total; ++frame) {
            // Input comes before the frame so that this very frame sees it, and the checks come
            // after it, so a fault is reported with the number of the frame that caused it.
            act();
            world_.runFrame(kFrameSeconds);
            report_.frames = frame;
            const std::string& scene = sm_.activeScene();
            // The stay is measured by the scene's name, so loading the same scene again does not
            // start it afresh.
            if (scene != lastScene) {
                lastScene = scene;
                sceneSince = frame;
                if (!scene.empty()) visited_.insert(sm_.chain() + "/" + scene);
            }
            if (auto bad = check(scene)) {
                report_.fault = "frame " + std::to_string(frame) + ", scene " + scene + " (set " +
                                sm_.chain() + "): " + *bad;
                break;
            }
            if (frame % kSampleFrames == 0) {
                if (auto bad = sample(sm_.chain() + "/" + scene)) {
                    report_.fault = "frame " + std::to_string(frame) + ", scene " + scene + ": " + *bad;
                    break;
                }
            }
            // The quit request is cleared, or it would bring a restart every frame. The stay is
            // reset by hand because the first scene may be the very one the monkey was stuck in;
            // its name would not change, and the limit would be passed again on the next frame.
            if (world_.quitRequested || frame - sceneSince > kStuckFrames) {
                world_.quitRequested = false;
                sceneSince = frame;
                if (!restart(true)) break;
            }
        }
        report_.rssEndMb = residentMb();
        // The peak is otherwise taken only at samples, so the last reading may lie above it.
        report_.rssPeakMb = std::max(report_.rssPeakMb, report_.rssEndMb);
        report_.screens = static_cast<int>(visited_.size());
        for (const std::string& s : visited_)
            report_.screenList += (report_.screenList.empty() ? "" : ", ") + s;
        return report_;
    }

private:
    // Asked every frame, chance(1.0 / 60) comes true about once a simulated second. All the
    // helpers draw from the same generator, so one more draw anywhere changes everything that
    // follows for a given seed.
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    float unit() { return std::uniform_real_distribution<float>(-1, 1)(rng_); }
    Vec2 screen() const { return world_.input().screenSize(); }
    Vec2 anywhere() {
        return Vec2(std::uniform_real_distribution<float>(0, screen().x)(rng_),
                    std::uniform_real_distribution<float>(0, screen().y)(rng_));
    }

    // Launches the game again on the set's first scene, all input let go. A set given on the command
    // line is chosen again (the game itself may have switched to the other one).
    bool restart(bool count) {
        // The result can be ignored: run() has already given up if this set was not accepted.
        if (!options_.chain.empty()) (void)sm_.setChain(options_.chain);
        // The input state and the monkey's own counters must be cleared together. A counter left
        // running would later let go of a button, finger or key that is no longer down.
        world_.input().releaseAll();
        pointerFrames_ = 0;
        touchFrames_ = 0;
        heldKeys_.clear();
        const std::string first = options_.firstScene.empty() ? sm_.firstScene() : options_.firstScene;
        if (first.empty() || !sm_.LoadScene(first)) {
            report_.fault =
                "the first scene \"" + first + "\" of the set \"" + sm_.chain() + "\" does not load";
            return false;
        }
        if (count) ++report_.restarts;
        return true;
    }

    // One frame of a player's hands.
    void act() {
        // Pointer, finger, keys, axes, tilt, network and ads are handled independently, so several
        // can be active in the same frame. A press is begun in one call and ended by a countdown
        // in later ones.
        InputState& in = world_.input();
        // The pointer: a click on a button on screen, now and then a press anywhere.
        if (pointerFrames_ > 0) {
            // The countdown runs before the next frame: a press set to 1 is down for exactly one
            // frame.
            if (--pointerFrames_ == 0) in.setMouseButton(0, false);
        } else if (chance(1.0 / 25)) {
            // When no button can be reached nothing is pressed in this frame; the press anywhere
            // belongs to another branch.
            if (auto at = buttonOnScreen()) {
                in.setMousePosition(*at);
                in.setMouseButton(0, true);
                pointerFrames_ = between(1, 6);
                ++report_.clicks;
            }
        } else if (chance(1.0 / 300)) {
            in.setMousePosition(anywhere());
            in.setMouseButton(0, true);
            pointerFrames_ = between(1, 30);
            ++report_.clicks;
        }
        // A finger: down, a swipe over a few frames, up or cancelled.
        if (touchFrames_ > 0) {
            // The swipe moves up to 40 pixels a frame along each axis and is held at the screen's
            // edge, so the finger never leaves the screen.
            touchAt_ = Vec2(std::clamp(touchAt_.x + touchStep_.x, 0.0f, screen().x),
                            std::clamp(touchAt_.y + touchStep_.y, 0.0f, screen().y));
            in.touchMove(touchAt_);
            if (--touchFrames_ == 0) in.touchEnd(chance(0.2));
        } else if (chance(1.0 / 150)) {
            touchAt_ = anywhere();
            touchStep_ = Vec2(unit() * 40, unit() * 40);
            touchFrames_ = between(1, 60);
            in.touchBegin(touchAt_);
            ++report_.touches;
        }
        // Keys: held for a moment or a while; escape (back, pause) more rarely than the others.
        for (auto& [name, left] : heldKeys_)
            if (--left == 0) in.setKey(name, false);
        // Entries are removed only after the loop, which holds references into the list. A key is
        // let go when its count reaches 0 and is dropped at once, so it is released a single time.
        std::erase_if(heldKeys_, [](const auto& k) { return k.second <= 0; });
        if (chance(1.0 / 15)) {
            const std::string name = kKeys[between(0, static_cast<int>(std::size(kKeys)) - 1)];
            // A key that is already down is not pressed again: a second entry for it would let it
            // go while the first was still counting.
            const bool held = std::any_of(heldKeys_.begin(), heldKeys_.end(),
                                          [&](const auto& k) { return k.first == name; });
            // About 240 picks a minute over 17 keys give each some 14; the extra 0.15 brings
            // escape down to about 2, so the game is not paused or left all the time.
            if (!held && (name != "escape" || chance(0.15))) {
                in.setKey(name, true);
                heldKeys_.emplace_back(name, between(1, 120));
                ++report_.keys;
            }
        }
        // An axis keeps its value until a later draw changes or clears it, so the bike may be
        // steered one way for seconds.
        if (chance(1.0 / 90)) {
            const char* axis = kAxes[between(0, 1)];
            if (chance(0.3))
                in.clearAxis(axis);
            else
                in.setAxis(axis, unit());
            ++report_.axes;
        }
        // There may be no device; tilts and network changes are then left out.
        sdk::Device* device = sdk::Device::current();
        if (device != nullptr && chance(1.0 / 90)) {
            // The third part is kept between -1 and 0, while the other two go both ways.
            device->setAcceleration(Vec3(unit(), unit(), -std::abs(unit())));
            ++report_.tilts;
        }
        if (device != nullptr && chance(1.0 / 3600)) {
            device->setNetworkOverride(!device->networkReachable());
            ++report_.networkFlips;
        }
        ads();
    }

    // The ad networks' fortunes change now and then; an ad on screen is watched, skipped or closed.
    void ads() {
        sdk::AdNetworks* n = sdk::AdNetworks::current();
        if (n == nullptr) return;
        // The numbers 0 to 2 are cast straight to the enums here and below, so both ranges must
        // follow any change in their values.
        if (chance(1.0 / 1200)) n->setFirstOutcome(static_cast<sdk::FirstFormat>(between(0, 2)), chance(0.8));
        if (chance(1.0 / 1200))
            n->setSecondReadiness(static_cast<sdk::SecondPlacement>(between(0, 2)),
                                  chance(0.8) ? sdk::Readiness::Ready : sdk::Readiness::Unready);
        if (sdk::adOverlayState(world_).fullscreen && chance(1.0 / 60)) {
            const int how = between(0, 2);
            // 0 finishes, 1 skips, 2 closes the ad. Only an action that reports success is
            // counted.
            if (how == 0 ? n->finish() : how == 1 ? n->skip() : n->close()) ++report_.adActions;
        }
    }

    // The middle of a random button that a finger there would reach, in screen pixels.
    std::optional<Vec2> buttonOnScreen() {
        const std::vector<ui::UiNode> nodes = ui::layout(world_, screen());
        std::vector<Vec2> targets;
        for (const ui::UiNode& n : nodes) {
            const Button* b = n.object->GetComponent<Button>();
            const Toggle* t = n.object->GetComponent<Toggle>();
            // Either a usable button or an active, interactable toggle will do; anything else is
            // no target.
            if (!(b != nullptr && b->usable()) &&
                !(t != nullptr && t->interactable && t->isActiveAndEnabled()))
                continue;
            // The box holds a corner in x and y and its size in z and w. A box of (10, 20, 100,
            // 40) has its middle at (60, 40); if toCanvas leaves that as it is, a scale of 2 makes
            // it pixel (120, 80).
            const Vec2 mid = n.toCanvas.apply(Vec2(n.box.x + n.box.z / 2, n.box.y + n.box.w / 2)) * n.scale;
            if (mid.x < 0 || mid.y < 0 || mid.x >= screen().x || mid.y >= screen().y) continue;
            // Covered by something else: a finger there would press that instead.
            GameObject* hit = ui::hitTarget(nodes, mid);
            if (hit != n.object) continue;
            targets.push_back(mid);
        }
        if (targets.empty()) return std::nullopt;
        return targets[static_cast<std::size_t>(between(0, static_cast<int>(targets.size()) - 1))];
    }

    // Runs after every frame, the cheap tests first and the walk through all objects last. An
    // empty scene name is let through. The answer is empty when nothing is wrong, otherwise the
    // words for the report.
    std::optional<std::string> check(const std::string& scene) {
        if (!scene.empty()) {
            const std::vector<std::string> names = sm_.sceneNames();
            if (std::find(names.begin(), names.end(), scene) == names.end())
                return "the active scene \"" + scene + "\" is not one of the set's scenes";
        }
        for (const char* key : kBalances)
            if (const int v = world_.prefs().getInt(key); v < 0)
                return std::string("the balance ") + key + " is " + std::to_string(v);
        return numbers_.run(world_);
    }

    // Memory and objects stay flat: no screen holds many more objects than in its first minute, and
    // the process no more memory than once every screen seen so far had its first minute.
    std::optional<std::string> sample(const std::string& screen) {
        const double rss = residentMb();
        const std::size_t objects = world_.objectCount();
        report_.rssPeakMb = std::max(report_.rssPeakMb, rss);
        report_.objectsPeak = std::max(report_.objectsPeak, objects);
        // The first visit creates the entry with zero samples, so a screen starts its warm-up
        // without being registered anywhere.
        Screen& s = screens_[screen];
        // During warm-up nothing is judged; the samples only raise the limits. The object count
        // belongs to this screen, but the memory baseline is shared, so a new screen raises it for
        // all.
        if (s.samples < kWarmUpSamples) {
            ++s.samples;
            s.objects = std::max(s.objects, objects);
            baselineRss_ = std::max(baselineRss_, rss);
            return std::nullopt;
        }
        // A screen that held 300 objects may hold 1100. The fixed 500 leaves room for screens that
        // start almost empty.
        if (objects > 2 * s.objects + 500)
            return "objects grew from " + std::to_string(s.objects) + " to " + std::to_string(objects);
        // The margin is the larger of the fixed one and half the baseline: with the 64 MB margin,
        // a baseline of 100 MB allows 164 MB and one of 200 MB allows 300 MB.
        if (rss > baselineRss_ + std::max(kMemoryGrowthMb, baselineRss_ / 2))
            return "memory grew from " + std::to_string(static_cast<int>(baselineRss_)) + " MB to " +
                   std::to_string(static_cast<int>(rss)) + " MB";
        return std::nullopt;
    }

    World& world_;
    MonkeyOptions options_;
    std::mt19937_64 rng_;
    SceneManager& sm_;
    MonkeyReport report_;
    NumberCheck numbers_;
    std::set<std::string> visited_;
    // Frames left until release; 0 means that the pointer, or below it the finger, is up.
    int pointerFrames_ = 0;
    int touchFrames_ = 0;
    Vec2 touchAt_{0, 0};
    Vec2 touchStep_{0, 0};
    // Key name and frames left. Between calls of act() each entry stands for a key held down and
    // has a count above 0.
    std::vector<std::pair<std::string, int>> heldKeys_;
    struct Screen {
        int samples = 0;
        std::size_t objects = 0; // the most seen in its first minute
    };
    // Keyed by set and scene, "set/scene", so scenes of the same name in two sets have limits of
    // their own.
    std::map<std::string, Screen> screens_;
    // Only warm-up samples raise it, and it never falls.
    double baselineRss_ = 0;
};

} // namespace

MonkeyReport runMonkey(World& world, const MonkeyOptions& options) {
    // Counters, baselines and the random source start anew with each call, but the world keeps
    // what the run did to it.
    Monkey m(world, options);
    return m.run();
}

void printMonkeyReport(std::FILE* out, const MonkeyOptions& o, const MonkeyReport& r) {
    const double minutes = static_cast<double>(r.frames) / kFramesPerMinute;
    // The seed is printed either way, so that a run can be repeated with it. The totals below
    // follow in both cases and, after a fault, cover the frames up to it.
    if (r.fault) {
        std::fprintf(out, "monkey: FAULT with seed %llu at %s\n", static_cast<unsigned long long>(o.seed),
                     r.fault->c_str());
    } else {
        std::fprintf(out, "monkey: seed %llu: %llu frames (%.1f simulated minutes) clean\n",
                     static_cast<unsigned long long>(o.seed), static_cast<unsigned long long>(r.frames),
                     minutes);
    }
    std::fprintf(out, "monkey: %d screens visited: %s; %d restarts\n", r.screens, r.screenList.c_str(),
                 r.restarts);
    std::fprintf(out,
                 "monkey: %d clicks, %d keys, %d axis moves, %d touches, %d tilts, %d network changes, "
                 "%d ad actions\n",
                 r.clicks, r.keys, r.axes, r.touches, r.tilts, r.networkFlips, r.adActions);
    std::fprintf(out, "monkey: memory %.1f MB at start, %.1f MB at end (peak %.1f MB); at most %zu objects\n",
                 r.rssStartMb, r.rssEndMb, r.rssPeakMb, r.objectsPeak);
}

} // namespace rl::app
