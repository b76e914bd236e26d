#pragma once
// Recording level runs and replaying them. A RunRecorder in the world notices every level run (the
// level scene switching in, in either chain, whoever loads it), records it, and hands it to the
// library in the data folder when the run ends. replayRun() plays a recording again in a fresh
// world and compares the state at every whole second with the recorded one.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/world.hpp"
#include "platform/replay/recording.hpp"

namespace rl::replay {

// The level run's state now (`second`: seconds of game time since the run began).
[[nodiscard]] StateSample sampleState(World& world, std::uint32_t second);

class RunRecorder : public IFrameSystem {
public:
    explicit RunRecorder(World& world);
    ~RunRecorder() override;
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // Joins `world` (between frames). Runs are saved in `folder` (none: kept in memory only).
    static RunRecorder& attach(World& world, std::string folder);
    [[nodiscard]] static RunRecorder* of(World& world);

    void frameStart(World& world) override;
    void frameEnd(World& world) override;

    // Ends the run being recorded, if any (the program is closing, a ride loop is done).
    void finish();
    [[nodiscard]] bool recording() const { return active_; }
    // Finished runs, oldest first, and where each was saved (empty when kept in memory).
    std::vector<Recording> finished;
    std::vector<std::string> savedPaths;
    // Game seconds a run goes on after its outcome is decided, so the outcome's effects are in it.
    double tail = 2.0;
    Library library;
    // Called with each run as it ends, before it is kept and saved (the ghost adds its pose track).
    std::function<void(Recording&)> beforeSave;

private:
    void begin();
    void close(bool worldAlive);
    World& world_;
    Recording run_;
    bool active_ = false;
    std::string input_;
    std::vector<StoreEntry> store_; // as the next scene switch finds it
    float timer_ = 0;
    bool storeTaken_ = false; // store_ was taken in this frame, before the switch
    bool inFrame_ = false;
    float dt_ = 0;
    Clock before_;     // the clock when the last frame ended
    double start_ = 0; // game time before the run's first frame
    std::uint32_t nextSecond_ = 1;
    std::size_t objects_ = 0;
    std::optional<double> decidedAt_;
};

struct Mismatch {
    std::uint32_t second = 0;
    std::string what; // "bodies", "timer 41.20 recorded, 41.18 replayed", ...
};

struct ReplayResult {
    bool refused = false; // another build, or a recording this program cannot replay
    std::string error;
    std::vector<StateSample> samples; // the replay's own
    std::optional<Mismatch> mismatch; // the first second that differs
    std::size_t frames = 0;
    double wallSeconds = 0;
    [[nodiscard]] bool verified() const { return !refused && !mismatch; }
};

// Why `r` cannot be replayed by this program (another build, no level run); empty when it can.
[[nodiscard]] std::string replayRefusal(const Recording& r);

// The fresh world a replay of `r` starts from: class-wide state reset, a store holding the recorded
// entries, the level scene queued as the level screen queues it, the recorded clock. It is made the
// current world. Null (and `error` says why) when `r` cannot be replayed here. Whoever drops it
// calls World::resetStatics() afterwards, before another world runs.
[[nodiscard]] std::unique_ptr<World> replayWorld(const Recording& r, std::string& error);

// Plays recorded frame `i` in a world from replayWorld(): the autopilot seated at the frame it
// joined at, the frame's input state, its wall time.
void replayFrame(World& world, const Recording& r, std::size_t i);

// Replays `r` headless in a fresh world (the current one is left). `eachFrame` is called after
// every frame (telemetry).
ReplayResult replayRun(const Recording& r, const std::function<void(World&)>& eachFrame = {});

// The determinism guard of the level checker: replays `r` twice. Empty when every second of both
// replays matches the recording, else what went wrong ("differs at second 12: bodies ...").
[[nodiscard]] std::string checkReplay(const Recording& r);

// `redline --headless --replay FILE --verify`: prints the verdict; exit 0 when every second matches.
// With `telemetry`, the first replay's frames are written there as CSV (see replay_telemetry.hpp).
int verifyFile(const std::string& path, int times = 1, const std::string& telemetry = {});

} // namespace rl::replay
