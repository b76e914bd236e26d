/*
 * Records level runs and plays them back to check that the game repeats them exactly. The recorder
 * listens to scene changes and frame events: it keeps the store, the level timer and the clock
 * from just before the level scene, then each frame's duration and input, and a state sample for
 * every second of game time. A replay builds a fresh headless world from that start, feeds it the
 * same frames and takes samples by the same rule. Samples are then compared in order, and the
 * first difference is reported. Both sides share sampleState(), so a change there affects
 * recordings already saved.
 */
#include "app/replay_run.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "app/autopilot.hpp"
#include "app/autopilot_run.hpp"
#include "app/points_autopilot.hpp"
#include "app/points_autopilot_run.hpp"
#include "app/replay_telemetry.hpp"
#include "gameplay/money/game_play_controller.hpp"
#include "gameplay/points/dia_log_boxes_controller.hpp"
#include "gameplay/points/game_play.hpp"
#include "platform/core/format.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/transform.hpp"
#include "platform/input/input_tape.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/scene/scene_manager.hpp"
#include "progress/keys.hpp"

namespace rl::replay {

namespace {

// The scene both chains play their levels in.
constexpr const char* kLevelScene = "GamePlay";

// A running 64-bit hash that mixes in one byte at a time, so the order of the calls matters.
// Floats go in by their bits: even a difference in the last bit, or 0 against −0, gives another
// value. Vectors are fed one component at a time, which keeps padding bytes out.
struct Hash {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    }
    void f(float v) { bytes(&v, sizeof v); }
    void v3(const Vec3& v) { f(v.x), f(v.y), f(v.z); }
    void q(const Quat& v) { f(v.x), f(v.y), f(v.z), f(v.w); }
};

// Objects kept across scene loads (the menus' music, the ad bridge) belong to the session, not to
// the run: a replay starts without them.
bool keptAcrossLoads(Transform& t) {
    // The flag is read on the root, so a child of a kept object is left out along with it.
    return t.root()->gameObject().keptAcrossLoads();
}

// An inactive object is skipped with its whole subtree, so hiding something changes the result as
// moving it does. Children are visited in their stored order, which a replay must reproduce too.
void hashTree(Hash& h, Transform& t) {
    if (!t.gameObject().activeInHierarchy()) return;
    h.v3(t.position());
    h.q(t.rotation());
    for (Transform* c : t.children())
        hashTree(h, *c);
}

struct Level {
    Outcome outcome = Outcome::Running;
    float timer = 0;
    int score = 0;
};

// The points level's manager sits on the ridden bike, which the finish hides: the level's dialogs
// still know it, so a finished run is recorded as finished.
GamePlay* pointsLevel(World& world) {
    if (auto* pg = world.FindObjectOfType<GamePlay>()) return pg;
    const auto* dialogs = world.FindObjectOfType<DiaLogBoxesController>();
    return dialogs ? dialogs->gamePlay.get() : nullptr;
}

// Looks for the money level's controller first, then the points level's manager. With neither
// present the result stays at running, timer 0 and score 0. Completion wins when both outcomes are
// set.
Level levelState(World& world) {
    Level l;
    if (auto* gp = world.FindObjectOfType<GamePlayController>()) {
        l.outcome = gp->LevComplete ? Outcome::Complete : gp->LevFail ? Outcome::Failed : Outcome::Running;
        l.timer = GamePlayController::timerVar;
        l.score = world.prefs().getInt(keys::totalMoney);
    } else if (auto* pg = pointsLevel(world)) {
        const auto* dialogs = world.FindObjectOfType<DiaLogBoxesController>();
        l.outcome = PointsAutopilot::completed(*pg)         ? Outcome::Complete
                    : PointsAutopilot::failed(*pg, dialogs) ? Outcome::Failed
                                                            : Outcome::Running;
        l.timer = PointsAutopilot::secondsLeft(dialogs);
        l.score = world.prefs().getInt(keys::Points);
    }
    return l;
}

Clock clockOf(const TimeState& t) {
    Clock c;
    c.time = t.time;
    c.fixedTime = t.fixedTime;
    c.levelLoadTime = t.levelLoadTime;
    c.realtimeSinceStartup = t.realtimeSinceStartup;
    c.fixedDeltaTime = t.fixedDeltaTime;
    c.maximumDeltaTime = t.maximumDeltaTime;
    c.timeScale = t.timeScale;
    c.frameCount = t.frameCount;
    c.fixedStepCount = t.fixedStepCount;
    return c;
}

// The mirror of clockOf(): a field added to one must be added to the other, or a replay starts
// with a different clock from the recorded run.
void restoreClock(TimeState& t, const Clock& c) {
    t.time = c.time;
    t.fixedTime = c.fixedTime;
    t.levelLoadTime = c.levelLoadTime;
    t.realtimeSinceStartup = c.realtimeSinceStartup;
    t.fixedDeltaTime = c.fixedDeltaTime;
    t.maximumDeltaTime = c.maximumDeltaTime;
    t.timeScale = c.timeScale;
    t.frameCount = c.frameCount;
    t.fixedStepCount = c.fixedStepCount;
}

// The time is UTC, so it does not depend on the machine's time zone.
std::string wallClock() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char b[32];
    std::strftime(b, sizeof b, "%Y-%m-%d %H:%M:%S", &tm);
    return b;
}

// Who rides, when it is not the recorded inputs alone.
// The rider style follows the driver's name unless it is the demo's own: "autopilot accept keyboard".
std::string driverOf(World& world) {
    const auto styled = [](std::string name, const AutopilotRider& a) {
        return a.style == AutopilotRider::styles().front().name ? name : name + " " + a.style;
    };
    if (auto* a = world.FindObjectOfType<Autopilot>())
        return styled(a->acceptMissions ? "autopilot accept" : "autopilot", *a);
    if (auto* p = world.FindObjectOfType<PointsAutopilot>()) return styled("points autopilot", *p);
    return {};
}

// The style a recorded driver rode in: the last word of its name when that names one.
const RiderStyle* styleOfDriver(const std::string& driver) {
    // "autopilot accept keyboard" yields "keyboard". A plain "autopilot" has no space and yields
    // null, which leaves the rider in its default style.
    const std::size_t space = driver.rfind(' ');
    return space == std::string::npos ? nullptr : AutopilotRider::styleNamed(driver.substr(space + 1));
}

std::vector<StoreEntry> storeOf(World& world) {
    std::vector<StoreEntry> out;
    // The float argument is ignored because a float entry is rebuilt from `i`: replayWorld()
    // copies the bits of that integer back into a float.
    world.prefs().forEachEntry(
        [&out](std::string_view key, PrefKind kind, int i, float, const std::string& s) {
            out.push_back(StoreEntry{std::string(key), static_cast<std::uint8_t>(kind), i, s});
        });
    // Kept in one order, so equal stores make equal files.
    std::sort(out.begin(), out.end(), [](const StoreEntry& a, const StoreEntry& b) { return a.key < b.key; });
    return out;
}

} // namespace

// Bodies and object poses get separate hashes so that a mismatch can tell physics from the rest of
// the scene. The body hash also covers both velocities, which can differ while the poses still
// agree.
StateSample sampleState(World& world, std::uint32_t second) {
    StateSample s;
    s.second = second;
    Hash bodies;
    for (Rigidbody* rb : world.FindObjectsOfType<Rigidbody>()) {
        if (keptAcrossLoads(rb->transform())) continue;
        bodies.v3(rb->transform().position());
        bodies.q(rb->transform().rotation());
        bodies.v3(rb->velocity());
        bodies.v3(rb->angularVelocity());
    }
    s.bodies = bodies.h;
    Hash all;
    for (GameObject* root : world.roots())
        if (!root->keptAcrossLoads()) hashTree(all, root->transform());
    s.transforms = all.h;
    const Level l = levelState(world);
    s.timer = l.timer;
    s.score = l.score;
    s.outcome = l.outcome;
    return s;
}

RunRecorder::RunRecorder(World& world) : world_(world) {
    // The handlers below capture `this`, so the recorder has to stay at one address for as long as
    // they can be called.
    SceneManager& sm = SceneManager::of(world);
    // The old scene's objects are gone and the new ones not yet awake: the store and the clock are
    // what a replay starts from.
    sm.sceneUnloaded.push_back([this](const std::string&) {
        // A run still open ends with its scene. It is closed before the start state of the next
        // run is taken, so restarting a level gives two recordings.
        if (active_) finish();
        store_ = storeOf(world_);
        timer_ = GamePlayController::timerVar;
        storeTaken_ = true;
    });
    sm.activeSceneChanged.push_back([this](const std::string&, const std::string& now) {
        if (now == kLevelScene) begin();
    });
}

RunRecorder::~RunRecorder() {
    // The world is going: what was recorded is kept, without asking the world for anything more.
    close(false);
}

RunRecorder& RunRecorder::attach(World& world, std::string folder) {
    // This lookup has to come before service(), after which the recorder would be found every
    // time.
    const bool joined = world.findService<RunRecorder>() != nullptr;
    RunRecorder& r = world.service<RunRecorder>();
    r.library.folder = std::move(folder);
    if (!joined) world.addSystem(&r); // once: a second attach only moves the folder
    return r;
}

RunRecorder* RunRecorder::of(World& world) {
    return world.findService<RunRecorder>();
}

void RunRecorder::begin() {
    run_ = Recording{};
    run_.buildId = std::string(buildIdentity());
    run_.chain = SceneManager::of(world_).chain();
    run_.scene = kLevelScene;
    // The two chains keep the chosen level and bike under different store keys.
    const bool money = run_.chain == "money";
    run_.level = world_.prefs().getInt(money ? keys::selectLeveNo : keys::LevelNo);
    run_.bike = world_.prefs().getInt(money ? keys::BikeSelect : keys::Bike);
    run_.startedAt = wallClock();
    // The store as the level scene found it: taken before the switch, after the old scene's objects
    // were gone. The level's objects wake after this, in the replay too.
    // A scene switched in between frames (a tool's load at once) with nothing unloaded first: the
    // store as it is now is the nearest there is.
    if (!storeTaken_) {
        store_ = storeOf(world_);
        timer_ = GamePlayController::timerVar;
    }
    run_.store = std::move(store_);
    run_.levelTimer = timer_;
    // This is the clock at the end of the previous frame. Inside a frame the world's clock may
    // already have moved on, and the replay runs that first frame itself, so it must start from
    // before it.
    run_.clock = before_;
    start_ = before_.time;
    // Switched in inside a frame: that frame is the run's first. Between frames: the next one is.
    if (inFrame_) run_.addFrame(dt_, input_);
    // The first sample is due one second of game time after the start, not at the start.
    nextSecond_ = 1;
    decidedAt_.reset();
    // Zero makes the next frameStart() see a changed object count and look for an autopilot.
    objects_ = 0;
    active_ = true;
}

void RunRecorder::frameStart(World& world) {
    // Every frame, recorded or not: a run begins inside a frame, and that frame's input is its first.
    dt_ = world.time().unscaledDeltaTime;
    InputTape::encode(world.input(), input_);
    inFrame_ = true;
    // With a load waiting, the state is taken now, in case the switch unloads no scene. If
    // sceneUnloaded does fire later in the frame, it takes the state again and replaces this one.
    if (world.hasPendingSceneLoad()) {
        store_ = storeOf(world);
        timer_ = GamePlayController::timerVar;
        storeTaken_ = true;
    }
    if (!active_) return;
    // When a run begins later in this frame, begin() adds the frame itself. If another run was
    // open until then, the frame belongs to both: it is the last of the old run and the first of
    // the new.
    run_.addFrame(dt_, input_);
    // An autopilot that joined between frames rides from this frame on; the replay seats one too.
    if (run_.driver == "player" && world.objectCount() != objects_) {
        objects_ = world.objectCount();
        if (std::string d = driverOf(world); !d.empty()) {
            run_.driver = d;
            // The current frame was added just above, so its index is the count less one: a driver
            // first seen on the third frame gets 2.
            run_.driverFrame = static_cast<std::uint32_t>(run_.frames() - 1);
        }
    }
}

void RunRecorder::frameEnd(World& world) {
    inFrame_ = false;
    storeTaken_ = false;
    // Kept up to date between runs as well, since begin() needs the clock from before a run
    // exists.
    before_ = clockOf(world.time());
    if (!active_) return;
    const double elapsed = world.time().time - start_;
    // A frame may cross more than one second. If `elapsed` goes from 1.9 to 3.1, samples 2 and 3
    // are both taken from this frame, and the replay does the same.
    while (elapsed >= nextSecond_)
        run_.samples.push_back(sampleState(world, nextSecond_++));
    // Outcome, time left and score are fixed at the first frame that shows a decision. Recording
    // then goes on for `tail` seconds of game time, so the samples also cover what follows the
    // finish.
    if (!decidedAt_) {
        const Level l = levelState(world);
        if (l.outcome != Outcome::Running) {
            decidedAt_ = elapsed;
            run_.outcome = l.outcome;
            run_.timeLeft = l.timer;
            run_.score = l.score;
        }
    } else if (elapsed - *decidedAt_ >= tail) {
        finish();
    }
}

void RunRecorder::finish() {
    close(true);
}

// Closes the open run, if there is one, and stores it. `worldAlive` is false from the destructor,
// where the level must not be searched for its score.
void RunRecorder::close(bool worldAlive) {
    if (!active_) return;
    // Cleared first, so a later call for the same run, from a scene unload or the destructor,
    // returns at once.
    active_ = false;
    // Measured to the last completed frame: a run cut off by a scene switch does not count the
    // time of the frame it was cut in.
    run_.seconds = before_.time - start_;
    if (run_.outcome == Outcome::Running && worldAlive) run_.score = levelState(world_).score;
    // The hook sees the recording before it is written to the library and moved into `finished`.
    if (beforeSave) beforeSave(run_);
    std::string path;
    if (!library.folder.empty()) {
        std::string error;
        path = library.add(run_, error);
        if (path.empty()) log::warning("replay: the run was not saved: " + error);
    }
    finished.push_back(std::move(run_));
    // An empty path is pushed too when nothing was saved, so that `finished` and `savedPaths` keep
    // matching indexes.
    savedPaths.push_back(path);
    // Only the last few stay in memory: a long session rides many levels.
    if (finished.size() > 4) {
        finished.erase(finished.begin());
        savedPaths.erase(savedPaths.begin());
    }
    run_ = Recording{};
}

namespace {

// Lists everything that differs between two samples; an empty string means they agree.
std::string describeMismatch(const StateSample& want, const StateSample& got) {
    std::string what;
    auto add = [&](const std::string& s) { what += (what.empty() ? "" : "; ") + s; };
    if (want.bodies != got.bodies) add("bodies (poses, speeds)");
    if (want.transforms != got.transforms) add("object poses (wheels, rider, camera)");
    // Compared by bits, as the hashes are: a NaN matches the same NaN, while 0 and −0 count as
    // different.
    if (std::memcmp(&want.timer, &got.timer, sizeof want.timer) != 0)
        add("timer " + fmt::num(want.timer) + " recorded, " + fmt::num(got.timer) + " replayed");
    if (want.score != got.score)
        add("score " + std::to_string(want.score) + " recorded, " + std::to_string(got.score) + " replayed");
    if (want.outcome != got.outcome)
        add("outcome " + std::to_string(static_cast<int>(want.outcome)) + " recorded, " +
            std::to_string(static_cast<int>(got.outcome)) + " replayed");
    return what;
}

} // namespace

// An empty string means the recording may be replayed. The build is compared first, so a recording
// from another build gets that reason even if it also holds no level run.
std::string replayRefusal(const Recording& r) {
    if (r.buildId != buildIdentity())
        return "recorded by another build (\"" + r.buildId + "\"; this is \"" + std::string(buildIdentity()) +
               "\"): a different build may simulate differently, so it is not replayed";
    if (r.frames() == 0 || r.scene != kLevelScene) return "the recording holds no level run";
    return {};
}

// Builds the world a recording starts from, with the level scene requested but no frame run yet.
// On success the new world is left as the current one, so the caller has to restore the previous
// world afterwards, as replayRun() does. On failure the result is null and `error` says why.
std::unique_ptr<World> replayWorld(const Recording& r, std::string& error) {
    error = replayRefusal(r);
    if (!error.empty()) return nullptr;
    // The statics are reset before the recorded level timer is set, so that the reset cannot undo
    // it.
    World::resetStatics();
    GamePlayController::timerVar = r.levelTimer;
    auto world = std::make_unique<World>();
    world->makeCurrent();
    world->headless = true;
    world->profileFrames = false;
    auto store = std::make_shared<PrefStore>();
    for (const StoreEntry& e : r.store) {
        switch (static_cast<PrefKind>(e.kind)) {
        case PrefKind::Int:
            store->setInt(e.key, e.i);
            break;
        case PrefKind::Float: {
            float f = 0;
            // The entry holds the float's bit pattern in its integer, so it is copied, not
            // converted. The value comes back exactly, where a trip through text or a cast could
            // change it.
            std::memcpy(&f, &e.i, sizeof f);
            store->setFloat(e.key, f);
            break;
        }
        case PrefKind::String:
            store->setString(e.key, e.s);
            break;
        }
    }
    world->setPrefs(store);
    SceneManager& sm = SceneManager::of(*world);
    if (!sm.setChain(r.chain) || !sm.LoadScene(r.scene)) {
        error = "the scene set \"" + r.chain + "\" has no level scene here";
        world.reset();
        World::resetStatics();
        return nullptr;
    }
    // Done last, after the world has been set up and the scene requested, so the first replayed
    // frame starts from the recorded clock.
    restoreClock(world->time(), r.clock);
    return world;
}

// Plays recorded frame `i`. Frames have to be played once each, in order from 0, because each
// starts from the state the last one left and the driver is seated at one particular index.
void replayFrame(World& world, const Recording& r, std::size_t i) {
    if (i == r.driverFrame && r.driver != "player") {
        const RiderStyle* style = styleOfDriver(r.driver);
        // rfind with position 0 is a test for a prefix, so a style name at the end of the driver's
        // name does not matter here.
        if (r.driver.rfind("points autopilot", 0) == 0)
            autoplay::attachPoints(world, style);
        else
            autoplay::attach(world, r.driver.rfind("autopilot accept", 0) == 0, style);
    }
    // Input and frame time both come from the recording, never from the devices or the real clock,
    // and the input must be in place before the frame runs.
    InputTape::decode(world.input(), r.inputOf(i));
    world.runFrame(r.frameTimes[i]);
}

// Plays the whole recording and compares afterwards, so `eachFrame` sees all the frames even when
// an early second differs. `refused` means that nothing was played, with the reason in `error`; a
// difference found after playing goes into `mismatch`.
ReplayResult replayRun(const Recording& r, const std::function<void(World&)>& eachFrame) {
    ReplayResult out;
    out.error = replayRefusal(r);
    if (!out.error.empty()) {
        out.refused = true;
        return out;
    }
    World* previous = World::current();
    {
        std::unique_ptr<World> world = replayWorld(r, out.error);
        if (!world) {
            out.refused = true;
        } else {
            const double start = r.clock.time;
            std::uint32_t next = 1;
            const auto wall = std::chrono::steady_clock::now();
            for (std::size_t i = 0; i < r.frames(); ++i) {
                replayFrame(*world, r, i);
                ++out.frames;
                const double elapsed = world->time().time - start;
                // No more samples are taken than the recording has, since later ones would have
                // nothing to be compared with.
                while (elapsed >= next && out.samples.size() < r.samples.size())
                    out.samples.push_back(sampleState(*world, next++));
                if (eachFrame) eachFrame(*world);
            }
            out.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
            for (std::size_t i = 0; i < r.samples.size() && !out.mismatch; ++i) {
                // A recorded second without a replayed one counts as a mismatch, so a replay that
                // falls short cannot pass.
                if (i >= out.samples.size()) {
                    out.mismatch = Mismatch{r.samples[i].second, "the replay ended before this second"};
                    break;
                }
                const std::string what = describeMismatch(r.samples[i], out.samples[i]);
                if (!what.empty()) out.mismatch = Mismatch{r.samples[i].second, what};
            }
        }
    }
    World::resetStatics();
    if (previous) previous->makeCurrent();
    return out;
}

// Replays the ride twice in the same process: the second pass shows whether anything left behind
// by the first changes the result. An empty string means that both matched.
std::string checkReplay(const Recording& r) {
    if (r.frames() == 0) return "the ride was not recorded";
    for (int pass = 1; pass <= 2; ++pass) {
        const ReplayResult res = replayRun(r);
        if (res.refused) return "its recording was not replayed: " + res.error;
        if (res.mismatch)
            return std::string(pass == 1 ? "its replay" : "its second replay") + " differs at second " +
                   std::to_string(res.mismatch->second) + ": " + res.mismatch->what;
        if (res.samples.size() != r.samples.size()) return "its replay has fewer seconds than the ride";
    }
    return {};
}

// Returns the exit status: 0 when every pass matches, 1 at the first difference, 2 when the
// recording cannot be read or the CSV cannot be written, and 3 when the replay is refused.
int verifyFile(const std::string& path, int times, const std::string& telemetry) {
    Recording r;
    std::string error;
    if (!load(path, r, error)) {
        std::fprintf(stderr, "redline: --replay: %s\n", error.c_str());
        return 2;
    }
    std::unique_ptr<Telemetry> csv;
    if (!telemetry.empty()) {
        csv = std::make_unique<Telemetry>();
        if (!csv->open(telemetry)) {
            std::fprintf(stderr, "redline: --telemetry: cannot write %s\n", telemetry.c_str());
            return 2;
        }
    }
    for (int t = 0; t < times; ++t) {
        std::function<void(World&)> eachFrame;
        // Rows are written on the first pass only; further passes would append the same ride
        // again.
        if (csv && t == 0) eachFrame = [&csv](World& w) { csv->row(w); };
        const ReplayResult res = replayRun(r, eachFrame);
        if (res.refused) {
            std::fprintf(stderr, "redline: %s: %s\n", path.c_str(), res.error.c_str());
            return 3;
        }
        if (res.mismatch) {
            std::printf("%s: differs at second %u: %s\n", path.c_str(), res.mismatch->second,
                        res.mismatch->what.c_str());
            return 1;
        }
        std::printf(
            "%s: verified: %zu frames, %zu seconds match (%s chain, level %d, %s), %s s of game in %s s\n",
            path.c_str(), res.frames, res.samples.size(), r.chain.c_str(), r.level, r.driver.c_str(),
            fmt::num(static_cast<float>(r.seconds)).c_str(),
            fmt::num(static_cast<float>(res.wallSeconds)).c_str());
    }
    return 0;
}

} // namespace rl::replay
