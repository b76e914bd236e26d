#pragma once
// A recorded level run: what the run started from (build, scene set, level, bike, the store's
// values), what it read each frame (the frame's wall time and the whole input state), and the state
// it reached at every whole second of game time, so a replay can show it was the same run.
// Files are small: the input state is kept only when it changes, and the file is zstd-compressed.
// A run also carries how its bike and rider moved (a pose track), so a later run can show it as a
// ghost; poses do not depend on the build, so a ghost may come from any build.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rl::replay {

// The identity of this build (version, commit, compiler, build type). A recording made by another
// build is not replayed: a different build may simulate differently.
[[nodiscard]] std::string_view buildIdentity();

struct StoreEntry {
    std::string key;
    std::uint8_t kind = 0; // PrefKind
    std::int32_t i = 0;    // Int, or a Float's bits
    std::string s;         // String
};

enum class Outcome : std::uint8_t { Running = 0, Complete = 1, Failed = 2 };

// The run's state at a whole second of game time since its start. Fields that differ between a
// run and its replay are named by verification; the scalar ones are kept as values so a mismatch
// can say what they were.
struct StateSample {
    std::uint32_t second = 0;
    std::uint64_t bodies = 0;     // every rigid body: position, rotation, velocity, spin
    std::uint64_t transforms = 0; // every live object's position and rotation (wheels, rider, camera)
    float timer = 0;              // the level's clock
    std::int32_t score = 0;       // coins (money) or points (points)
    Outcome outcome = Outcome::Running;
};

// The world's clock just before the run's first frame, so a replay's frames advance game time and
// fixed steps exactly as the recorded ones did.
struct Clock {
    double time = 0, fixedTime = 0, levelLoadTime = 0, realtimeSinceStartup = 0;
    float fixedDeltaTime = 0.02f, maximumDeltaTime = 1.0f / 3.0f, timeScale = 1;
    std::uint64_t frameCount = 0, fixedStepCount = 0;
};

// A pose of one moving part of the bike or its rider: a position and a rotation (x, y, z, w).
struct PartPose {
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
};

// One drawn shape of the ghost, fixed to a part: a built-in shape (its BuiltinMesh number) or a
// mesh asset by name, its colour, and where it sits in the part (a 3x4 matrix, column by column:
// the three scaled axes, then the origin).
struct PosePiece {
    std::uint8_t part = 0;
    std::uint8_t builtin = 0;
    std::string mesh; // with builtin 0
    float color[4] = {1, 1, 1, 1};
    float local[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
};

// How the ridden bike moved: `parts` poses per sample, `kRate` samples a second of game time from
// the run's start. The first part's pose is in the world, every other part's is relative to an
// earlier part (its `parents` entry): a wheel on its axle, a limb on the rider, so the parts that sit
// still on the bike keep one pose. The track keeps them quantised: positions to the millimetre,
// rotations to 1/4095 (a bike's length turned by that is out by half a millimetre at its ends), both
// small enough to read as exact at any distance a camera sees a bike from.
struct PoseTrack {
    static constexpr int kRate = 30;
    static constexpr int kTurnUnit = 4095; // a rotation's numbers, times this
    std::uint32_t parts = 0;
    std::vector<std::uint8_t> parents; // per part; the first part's is 0 and means the world
    std::vector<PosePiece> pieces;
    std::vector<std::int32_t> positions; // sample-major: 3 per part (millimetres)
    std::vector<std::int16_t> rotations; // 4 per part (times kTurnUnit), on the side the turning foretells
    // When the ride itself started, in seconds of the track: the level scene switches in before its
    // start panel or countdown lets the bike go, and a ghost sets off with the ride, not the scene.
    double rideStart = 0;

    [[nodiscard]] bool empty() const { return parts == 0 || positions.empty(); }
    [[nodiscard]] std::size_t samples() const { return parts == 0 ? 0 : positions.size() / (3 * parts); }
    // Appends one sample: `poses` holds one pose per part.
    void add(std::span<const PartPose> poses);
    [[nodiscard]] PartPose pose(std::size_t sample, std::uint32_t part) const;
};

struct Recording {
    std::string buildId;
    std::string chain; // "money" or "points"
    std::string scene; // the scene the run plays in ("GamePlay")
    std::int32_t level = 0;
    std::int32_t bike = 0;
    // Who rode: "player" (the recorded inputs alone), "autopilot", "autopilot accept", "points
    // autopilot"; an autopilot joins before frame `driverFrame`.
    std::string driver = "player";
    std::uint32_t driverFrame = 0;
    std::string startedAt; // wall clock, "2026-12-25 18:00:00" (for lists of runs)
    std::vector<StoreEntry> store;
    Clock clock;
    float levelTimer = 0;          // the level clock's class-wide value before the level scene (money chain)
    std::vector<float> frameTimes; // the wall time each frame was run with
    std::vector<std::uint32_t> frameInput; // per frame: index into `inputs`
    std::vector<std::string> inputs;       // input states, each kept once when it changed
    std::vector<StateSample> samples;
    Outcome outcome = Outcome::Running;
    float timeLeft = 0;
    std::int32_t score = 0;
    double seconds = 0; // game time the run lasted
    PoseTrack poses;    // empty in a recording made before the tracks were kept: no ghost

    [[nodiscard]] std::size_t frames() const { return frameTimes.size(); }
    [[nodiscard]] std::string_view inputOf(std::size_t frame) const { return inputs[frameInput[frame]]; }
    // Records a frame; its input state bytes are kept only when they differ from the last frame's.
    void addFrame(float dt, std::string_view input);
};

// The uncompressed bytes and back (tests change them; files are these bytes compressed).
[[nodiscard]] std::string serialize(const Recording& r);
[[nodiscard]] bool deserialize(std::string_view bytes, Recording& r, std::string& error);

[[nodiscard]] bool save(const Recording& r, const std::string& path, std::string& error);
[[nodiscard]] bool load(const std::string& path, Recording& r, std::string& error);

// The folder of a player's runs: each finished run is saved as "run-<time>-<chain>-<level>.rlr"
// and the newest `keepRuns` of those are kept; a level's best run (finished, most time left, then
// highest score) also lives as "best-<chain>-<level>.rlr" until a better one replaces it.
struct Library {
    std::string folder;
    int keepRuns = 20;
    // Saves `r`, prunes, updates the level's best. The saved run's path, or empty on failure.
    std::string add(const Recording& r, std::string& error) const;
    [[nodiscard]] std::string bestPath(std::string_view chain, int level) const;
    // Saved runs, newest first.
    [[nodiscard]] std::vector<std::string> runs() const;
};

// Whether `a` is a better run of its level than `b`.
[[nodiscard]] bool better(const Recording& a, const Recording& b);

} // namespace rl::replay
