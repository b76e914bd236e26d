// Ghosts: a run's pose track survives its file, a recording of the layout before pose tracks reads
// as a run without a ghost (and still verifies), a run ridden beside a ghost is the same run as one
// ridden without (the same state every second), and the ghost is where the best run was at each
// moment of the level's clock, whatever the player does meanwhile.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/automation.hpp"
#include "app/replay_run.hpp"
#include "frontend/game_options.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/render/mesh_builder.hpp"
#include "platform/render/render_components.hpp"
#include "platform/replay/recording.hpp"
#include "platform/scene/scene_manager.hpp"
#include "riding/bike_control.hpp"
#include "riding/ghost.hpp"

namespace {

using namespace rl;
using replay::PartPose;
using replay::PoseTrack;
using replay::Recording;

struct TempFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("redline-ghost-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempFolder() { std::filesystem::create_directories(path); }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Three parts: a bike moving and turning, a wheel spinning fast on it, a rider sitting still.
PoseTrack movingTrack(std::size_t samples) {
    PoseTrack t;
    t.parts = 3;
    t.parents = {0, 0, 0};
    t.pieces.push_back({0, 1, "", {0.2f, 0.3f, 0.4f, 1}, {1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0.5f, -0.7f}});
    t.pieces.push_back({1, 3, "", {0.1f, 0.1f, 0.1f, 1}, {0.6f, 0, 0, 0, 0.1f, 0, 0, 0, 0.6f, 0, 0, 0}});
    t.pieces.push_back({2, 0, "rider_mesh", {1, 1, 1, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0}});
    for (std::size_t s = 0; s < samples; ++s) {
        const float time = static_cast<float>(s) / PoseTrack::kRate;
        const float yaw = 0.3f * time, spin = 90 * time;
        PartPose bike, wheel, rider;
        bike.position[0] = 20 * time, bike.position[1] = 0.5f + 0.1f * std::sin(time),
        bike.position[2] = -300;
        bike.rotation[1] = std::sin(yaw / 2), bike.rotation[3] = std::cos(yaw / 2);
        wheel.position[2] = 0.7f;
        wheel.rotation[0] = std::sin(spin / 2), wheel.rotation[3] = std::cos(spin / 2);
        rider.position[1] = 0.9f;
        const PartPose poses[] = {bike, wheel, rider};
        t.add(poses);
    }
    return t;
}

// The same rotation, whichever sign it is kept with.
float rotationGap(const PartPose& a, const PartPose& b) {
    float dot = 0, na = 0, nb = 0;
    for (int k = 0; k < 4; ++k) {
        dot += a.rotation[k] * b.rotation[k];
        na += a.rotation[k] * a.rotation[k];
        nb += b.rotation[k] * b.rotation[k];
    }
    return 1 - std::fabs(dot) / std::sqrt(na * nb);
}

TEST(PoseTrack, SurvivesItsFileToTheMillimetre) {
    Recording r;
    r.buildId = "b";
    r.chain = "money";
    r.scene = "GamePlay";
    r.poses = movingTrack(300);
    r.poses.rideStart = 1.5123456789; // the ride started between two samples
    std::string error;
    Recording back;
    ASSERT_TRUE(replay::deserialize(replay::serialize(r), back, error)) << error;
    const PoseTrack& t = back.poses;
    ASSERT_EQ(t.samples(), 300u);
    EXPECT_EQ(t.rideStart, r.poses.rideStart);
    EXPECT_EQ(t.parents, r.poses.parents);
    EXPECT_EQ(t.positions, r.poses.positions);
    EXPECT_EQ(t.rotations, r.poses.rotations);
    ASSERT_EQ(t.pieces.size(), 3u);
    EXPECT_EQ(t.pieces[2].mesh, "rider_mesh");
    EXPECT_EQ(t.pieces[1].builtin, 3);
    EXPECT_FLOAT_EQ(t.pieces[0].local[10], 0.5f);
    // What was quantised reads back as what was added, within its step.
    const PoseTrack exact = movingTrack(300);
    for (std::size_t s : {0u, 1u, 77u, 299u}) {
        const float time = static_cast<float>(s) / PoseTrack::kRate;
        const PartPose bike = t.pose(s, 0), wheel = t.pose(s, 1);
        EXPECT_NEAR(bike.position[0], 20 * time, 0.0006) << s;
        EXPECT_NEAR(bike.position[2], -300, 0.0006) << s;
        EXPECT_NEAR(t.pose(s, 2).position[1], 0.9f, 0.0006) << s;
        PartPose want;
        want.rotation[0] = std::sin(45 * time), want.rotation[3] = std::cos(45 * time);
        EXPECT_LT(rotationGap(wheel, want), 1e-6) << s;
        EXPECT_LT(rotationGap(bike, exact.pose(s, 0)), 1e-9) << s;
    }
    // Kept on one side, so the blend between neighbours turns the short way.
    for (std::size_t s = 1; s < t.samples(); ++s) {
        float dot = 0;
        for (int k = 0; k < 4; ++k)
            dot += t.pose(s, 1).rotation[k] * t.pose(s - 1, 1).rotation[k];
        EXPECT_GE(dot, 0) << s;
    }
}

// A long ride's track holds little more than its samples: growing by doubling would leave up to as
// much again unused, for the whole ride and in every run kept.
TEST(PoseTrack, ALongRideHoldsLittleMoreThanItsSamples) {
    for (std::size_t samples : {1u, 31u, 900u, 5400u, 12345u}) { // up to seven minutes at 30 a second
        SCOPED_TRACE(samples);
        const PoseTrack t = movingTrack(samples);
        ASSERT_EQ(t.samples(), samples);
        EXPECT_LE(t.positions.capacity(), t.positions.size() + t.positions.size() / 4 + 3 * t.parts);
        EXPECT_LE(t.rotations.capacity(), t.rotations.size() + t.rotations.size() / 4 + 4 * t.parts);
    }
}

TEST(PoseTrack, DamagedTracksAreRefused) {
    const auto bytesOf = [](PoseTrack t) {
        Recording r;
        r.poses = std::move(t);
        return replay::serialize(r);
    };
    PoseTrack selfParent = movingTrack(10), lateParent = movingTrack(10), strayPiece = movingTrack(10);
    selfParent.parents[1] = 1;
    lateParent.parents[1] = 2;
    strayPiece.pieces[0].part = 3;
    PoseTrack rideBeforeTrack = movingTrack(10), rideAtNoTime = movingTrack(10);
    rideBeforeTrack.rideStart = -0.5;
    rideAtNoTime.rideStart = std::nan("");
    PoseTrack manyParts;
    manyParts.parts = 65;
    manyParts.parents.assign(65, 0);
    manyParts.positions.assign(65 * 3, 0);
    manyParts.rotations.assign(65 * 4, 0);
    const std::string good = bytesOf(movingTrack(10));
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a part on itself", bytesOf(selfParent)},
        {"a part on a later one", bytesOf(lateParent)},
        {"a piece on no part", bytesOf(strayPiece)},
        {"too many parts", bytesOf(manyParts)},
        {"cut short", good.substr(0, good.size() - 3)},
        {"stray bytes", good + "z"},
        {"a ride before its track", bytesOf(rideBeforeTrack)},
        {"a ride at no time", bytesOf(rideAtNoTime)},
    };
    for (const auto& c : cases) {
        Recording r;
        std::string error;
        EXPECT_FALSE(replay::deserialize(c.bytes, r, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    Recording r;
    std::string error;
    EXPECT_TRUE(replay::deserialize(good, r, error)) << error;
}

// Watches the ghost in every frame, after the ghost has been posed.
struct GhostWatch : IFrameSystem {
    struct Seen {
        bool started, shown;
        float seconds, distanceToBike;
        Vec3 position;
    };
    std::vector<Seen> frames;
    std::size_t framesWithout = 0;
    // The space the ghost's pieces and the ridden bike's fill, once, when the two are one place.
    bool measured = false;
    Vec3 ghostLow{1e9f}, ghostHigh{-1e9f}, bikeLow{1e9f}, bikeHigh{-1e9f};
    void frameEnd(World& world) override {
        const GhostRider* rider = GhostRider::of(world);
        const Ghost* g = rider ? rider->ghost() : nullptr;
        if (g == nullptr) {
            ++framesWithout;
            return;
        }
        frames.push_back({g->started, g->shown, g->seconds, g->distanceToBike, g->position});
        if (!measured && g->seconds > 3 && g->distanceToBike >= 0 && g->distanceToBike < 0.002f) {
            measured = true;
            fill(g->gameObject().transform(), ghostLow, ghostHigh);
            fill(world.FindObjectOfType<BikeControl>()->transform(), bikeLow, bikeHigh);
        }
    }
    static void fill(Transform& t, Vec3& low, Vec3& high) {
        if (!t.gameObject().activeInHierarchy()) return;
        if (const auto* r = t.gameObject().GetComponent<MeshRenderer>(); r && r->enabled()) {
            const Mesh* m = r->builtin == BuiltinMesh::None ? r->mesh.get() : meshes::builtin(r->builtin);
            const glm::mat4 world = t.localToWorld();
            for (const Vec3& v : m ? m->vertices : std::vector<Vec3>{}) {
                const Vec3 w = Vec3(world * glm::vec4(v, 1));
                low = glm::min(low, w);
                high = glm::max(high, w);
            }
        }
        for (Transform* c : t.children())
            fill(*c, low, high);
    }
};

struct Ride {
    Recording run;
    GhostWatch watch;
};

const std::string& keyboardScript() {
    static const std::string text = [] {
        std::ifstream f(REDLINE_TEST_DIR "/scenarios/replay/keyboard_level0.auto");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }();
    return text;
}

// Rides `script` in a world of its own as the program does: the recorder and the ghosts wired
// together, best runs read from `folder`. `more` frames run after it with no input.
void ride(Ride& out, const std::string& folder, const std::string& script, int more = 0) {
    World::resetStatics();
    {
        World world;
        world.makeCurrent();
        world.headless = true;
        world.setPrefs(std::make_shared<PrefStore>());
        SceneManager::of(world);
        GhostRider& ghosts = GhostRider::attach(world, folder);
        replay::RunRecorder& rec = replay::RunRecorder::attach(world, "");
        rec.beforeSave = [&ghosts](Recording& r) { r.poses = ghosts.track(); };
        world.addSystem(&out.watch);
        std::ostringstream log;
        const automation::RunResult res = automation::runScript(world, "ride.auto", script, log);
        EXPECT_TRUE(res.ok()) << log.str();
        for (int i = 0; i < more; ++i)
            world.runFrame(1.0 / 60);
        rec.finish();
        world.removeSystem(&out.watch);
        EXPECT_EQ(rec.finished.size(), 1u);
        if (!rec.finished.empty()) out.run = rec.finished.back();
    }
    World::resetStatics();
}

// The keyboard ride of level 0 with no best run to show: the best run of the tests below.
const Recording& firstRide() {
    static const Recording run = [] {
        Ride r;
        ride(r, "", keyboardScript());
        EXPECT_GT(r.watch.framesWithout, 600u);
        EXPECT_TRUE(r.watch.frames.empty()); // nothing to show yet
        return r.run;
    }();
    return run;
}

// A folder whose best run of money level 0 is the first ride.
void keepAsBest(const TempFolder& dir) {
    std::string error;
    ASSERT_TRUE(replay::save(firstRide(), replay::Library{dir.path.string()}.bestPath("money", 0), error))
        << error;
}

TEST(Ghost, TheRunRecordsItsPoseTrack) {
    const Recording& r = firstRide();
    const PoseTrack& t = r.poses;
    ASSERT_FALSE(t.empty());
    // The bike, its body, both axles and wheels, the handlebar, the rider and its five limbs.
    EXPECT_EQ(t.parts, 13u);
    EXPECT_GT(t.pieces.size(), 60u);
    // A sample every thirtieth of a second of the run.
    EXPECT_NEAR(static_cast<double>(t.samples()) / PoseTrack::kRate, r.seconds, 2.0 / PoseTrack::kRate);
    // The ride started when the objective was closed: it shows 1.5 s in and slows the clock to a
    // hundredth while it is read (the track's clock starts up to a step before the scene's).
    EXPECT_GT(t.rideStart, 1.5);
    EXPECT_LT(t.rideStart, 1.5 + 0.01 + 0.02);
    // The bike went somewhere.
    const PartPose a = t.pose(0, 0), b = t.pose(t.samples() - 1, 0);
    EXPECT_GT(std::hypot(a.position[0] - b.position[0], a.position[2] - b.position[2]), 20);
}

// The ghost never changes a run: ridden beside the first ride's ghost, the second ride (the same
// keys) reaches the same state in every second as the first did without one, verifies, and the
// ghost stays on the bike all the way. Switched off in the options, the same.
TEST(Ghost, ARunBesideAGhostIsTheSameRun) {
    TempFolder dir;
    keepAsBest(dir);
    std::string ghostOff = keyboardScript();
    const std::string clear = "prefs clear\n";
    ghostOff.insert(ghostOff.find(clear) + clear.size(),
                    std::string("prefs set int ") + options::kGhost + " 0\n");
    const struct {
        const char* what;
        std::string script;
        bool shown;
    } cases[] = {{"shown", keyboardScript(), true}, {"switched off", ghostOff, false}};
    const Recording& first = firstRide();
    for (const auto& c : cases) {
        Ride second;
        ride(second, dir.path.string(), c.script);
        ASSERT_EQ(second.run.samples.size(), first.samples.size()) << c.what;
        for (std::size_t i = 0; i < first.samples.size(); ++i) {
            const replay::StateSample &a = first.samples[i], &b = second.run.samples[i];
            EXPECT_EQ(a.bodies, b.bodies) << c.what << ", second " << a.second;
            EXPECT_EQ(a.transforms, b.transforms) << c.what << ", second " << a.second;
            EXPECT_EQ(a.timer, b.timer) << c.what << ", second " << a.second;
            EXPECT_EQ(a.score, b.score) << c.what << ", second " << a.second;
            EXPECT_EQ(a.outcome, b.outcome) << c.what << ", second " << a.second;
        }
        const replay::ReplayResult res = replay::replayRun(second.run);
        EXPECT_TRUE(res.verified()) << c.what << ": " << res.error
                                    << (res.mismatch ? res.mismatch->what : "");
        // The ghost rode the whole ride on the bike (the same keys), drawn unless switched off. Between
        // its samples it moves straight on: only where the bike was jolted (a kerb, a landing) can it
        // be a hand's width off for a frame or two. Before the ride it stood still at the start, while
        // the bike settled on its wheels there.
        ASSERT_GT(second.watch.frames.size(), 600u) << c.what;
        std::size_t shown = 0, off = 0, waited = 0;
        float farthest = 0;
        const Vec3 standing = second.watch.frames.front().position;
        for (const GhostWatch::Seen& s : second.watch.frames) {
            shown += s.shown ? 1 : 0;
            if (!s.started) {
                ++waited;
                EXPECT_EQ(s.seconds, 0) << c.what;
                EXPECT_LT(glm::length(s.position - standing), 1e-6f) << c.what;
                continue;
            }
            off += s.distanceToBike > 0.02f ? 1 : 0;
            farthest = std::max(farthest, s.distanceToBike);
        }
        EXPECT_GT(waited, 80u) << c.what; // 1.5 s until the objective shows, then it is closed
        EXPECT_LE(off, second.watch.frames.size() / 100) << c.what;
        // Its bike and rider fill the space the ridden ones do: same shapes, same sizes.
        ASSERT_TRUE(second.watch.measured) << c.what;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(second.watch.ghostLow[k], second.watch.bikeLow[k], 0.03f) << c.what << ", axis " << k;
            EXPECT_NEAR(second.watch.ghostHigh[k], second.watch.bikeHigh[k], 0.03f)
                << c.what << ", axis " << k;
        }
        EXPECT_LT(farthest, 0.3f) << c.what;
        if (c.shown)
            EXPECT_GT(shown, second.watch.frames.size() * 9 / 10) << c.what;
        else
            EXPECT_EQ(shown, 0u) << c.what;
    }
}

// A player who does not set off: the ghost rides away from the waiting bike, at every moment of the
// ride where the first ride's bike was at that moment of its own ride.
TEST(Ghost, RidesWhereTheBestRunWasAtEachMoment) {
    const Recording& first = firstRide();
    struct At {
        double elapsed;
        Vec3 bike;
    };
    std::vector<At> best;
    (void)replay::replayRun(first, [&](World& w) {
        if (const auto* bike = w.FindObjectOfType<BikeControl>())
            best.push_back({w.time().fixedTime - first.clock.fixedTime, bike->transform().position()});
    });
    ASSERT_GT(best.size(), 600u);
    TempFolder dir;
    keepAsBest(dir);
    Ride waiting;
    // The keyboard ride's start (its objective closed, which starts the level's clock), and no keys.
    const std::string& keys = keyboardScript();
    const std::string closed = "expect active GamePlayController.objectivePanel false\n";
    ride(waiting, dir.path.string(), keys.substr(0, keys.find(closed) + closed.size()), 8 * 60);
    ASSERT_GT(waiting.watch.frames.size(), 8u * 60);
    std::size_t compared = 0, off = 0;
    float farthestFromBike = 0;
    for (const GhostWatch::Seen& s : waiting.watch.frames) {
        farthestFromBike = std::max(farthestFromBike, s.distanceToBike);
        for (const At& a : best)
            if (s.started && std::fabs(a.elapsed - (first.poses.rideStart + s.seconds)) < 1e-4) {
                const float d = glm::length(a.bike - s.position);
                EXPECT_LT(d, 0.3f) << "at " << s.seconds << " s";
                off += d > 0.02f ? 1 : 0;
                ++compared;
                break;
            }
    }
    EXPECT_GT(compared, 8u * 60 - 5);
    EXPECT_LE(off, compared / 100);
    EXPECT_GT(farthestFromBike, 20); // it did not wait with the player
}

// A recording of layout 1, from before pose tracks were kept: read as a run without a ghost, and
// its inputs still replay and verify.
TEST(Ghost, TheLayoutBeforePoseTracksReadsAsNoGhost) {
    Recording r = firstRide();
    r.poses = PoseTrack{};
    std::string bytes = replay::serialize(r);
    // Layout 2 ends with the track: here two zero counts (no parts, no pieces).
    ASSERT_EQ(bytes.substr(bytes.size() - 8), std::string(8, '\0'));
    bytes.resize(bytes.size() - 8);
    bytes[4] = 1; // the layout number, after the magic
    Recording old;
    std::string error;
    ASSERT_TRUE(replay::deserialize(bytes, old, error)) << error;
    EXPECT_TRUE(old.poses.empty());
    EXPECT_EQ(old.frames(), r.frames());
    const replay::ReplayResult res = replay::replayRun(old);
    EXPECT_TRUE(res.verified()) << res.error << (res.mismatch ? res.mismatch->what : "");
    // Kept as the best run, it shows no ghost; the level is ridden as ever.
    TempFolder dir;
    ASSERT_TRUE(replay::save(old, replay::Library{dir.path.string()}.bestPath("money", 0), error)) << error;
    Ride second;
    ride(second, dir.path.string(), keyboardScript());
    EXPECT_TRUE(second.watch.frames.empty());
    EXPECT_FALSE(second.run.poses.empty()); // its own track is kept all the same
    // A layout this build does not know is refused, naming it.
    bytes[4] = 3;
    EXPECT_FALSE(replay::deserialize(bytes, old, error));
    EXPECT_NE(error.find("layout 3"), std::string::npos) << error;
}

} // namespace
