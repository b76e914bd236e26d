#pragma once
// The replay theatre: a recorded run played again, frame by recorded frame, in a fresh world of its
// own, with the controls of a video player. The recorded frame times and inputs drive the world; the
// watcher only decides how fast recorded time passes (paused, one frame, x0.25 to x8), where it is
// (a jump back starts a fresh world and re-simulates up to the second asked for, without drawing)
// and which of the bike camera's views it is seen from. The window draws world() after advance();
// headless, the same calls make the theatre testable.
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/replay/recording.hpp"

namespace rl {
class AudioDevice;
class World;
} // namespace rl

namespace rl::replay {

class Theatre {
public:
    // The speeds on offer, slowest first; the theatre opens at x1.
    static constexpr std::array<float, 6> kSpeeds{0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f};
    static constexpr int kNormalSpeed = 2;
    // Frames played in one advance() at most: a slow window at x8 falls behind rather than freezing.
    static constexpr int kMaxFramesPerAdvance = 64;

    explicit Theatre(Recording run);
    ~Theatre();
    Theatre(const Theatre&) = delete;
    Theatre& operator=(const Theatre&) = delete;

    // Builds the first world and plays the run's first frame, so there is something to show.
    // False (`error` says why) for a recording this program cannot replay.
    [[nodiscard]] bool start(std::string& error);

    // The world as it stands (valid after start(); replaced by a jump back).
    [[nodiscard]] World& world() { return *world_; }
    [[nodiscard]] const Recording& recording() const { return run_; }

    // `wallSeconds` of the watcher's time passed: plays the recorded frames they cover at the speed
    // chosen, none while paused. At the run's end it pauses there. Returns the frames played.
    int advance(double wallSeconds);
    void setPaused(bool paused);
    void togglePause();
    [[nodiscard]] bool paused() const { return paused_; }
    // One recorded frame forward, paused after it.
    void step();
    void faster();
    void slower();
    void setSpeedIndex(int index);
    [[nodiscard]] int speedIndex() const { return speed_; }
    [[nodiscard]] float speed() const { return kSpeeds[static_cast<std::size_t>(speed_)]; }

    // To `seconds` of game time since the run began (clamped to the run): forward by playing the
    // frames between, back by re-simulating from the start in a fresh world. It lands on the first
    // frame at or after that time, as a straight play does.
    void seek(double seconds);
    // Game seconds since the run began, and the run's length.
    [[nodiscard]] double time() const;
    [[nodiscard]] double length() const { return run_.seconds; }
    // Recorded frames played so far in the current world.
    [[nodiscard]] std::size_t frame() const { return next_; }
    // The run's last frame in its level was played. A run left for another scene (HOME, RETRY, NEXT)
    // ends before the frame that switches: the theatre shows the level, not the screen after it.
    [[nodiscard]] bool atEnd() const { return next_ >= end_ || left_; }

    // The bike camera's next view (the follow camera, then each viewpoint of the bike), kept across
    // jumps; the recorded run's own camera presses still count on top of it.
    void nextCamera();
    // The view being shown: "follow", or the viewpoint's name ("Chase", "Cockpit", ...).
    [[nodiscard]] std::string cameraName();

    // The sound output the run is heard on (the window's; tests: the null output). It goes from
    // world to world across jumps. At x1 the run sounds as it did when ridden; paused, every voice
    // holds, so a single frame is silent too; at x0.25 to x2 the effects follow the speed in
    // pitch, above x2 they are muted; the music keeps its pitch at every speed. Frames simulated
    // without being watched (a jump) start no sound: after one, only the looping voices (engine,
    // music) carry on.
    void attachSound(std::unique_ptr<AudioDevice> device);
    std::unique_ptr<AudioDevice> detachSound(); // null when there was none
    // The effects' pitch factor at a speed, and whether they are heard at all.
    [[nodiscard]] static float effectsPitchAt(float speed) { return speed > 2.0f ? 1.0f : speed; }
    [[nodiscard]] static bool effectsHeardAt(float speed) { return speed <= 2.0f; }

    // Called with every fresh world before its first frame.
    std::function<void(World&)> worldStarted;
    // Called after every recorded frame played (telemetry).
    std::function<void(World&)> eachFrame;

private:
    void restart();
    void playFrame();
    void rewindTo(std::size_t frame);
    void applyCamera();
    void applySound();
    Recording run_;
    std::unique_ptr<AudioDevice> sound_; // held while there is no world to hear it
    std::unique_ptr<World> world_;
    std::size_t next_ = 0;   // the next recorded frame to play
    bool left_ = false;      // the next frame would switch to another scene
    std::size_t end_ = 0;    // frames that are the level's: all, or all but the one that left it
    bool rewinding_ = false; // re-simulating to the level's last frame: not played for the watcher
    double budget_ = 0;      // the watcher's time not yet spent on frames, in recorded seconds
    bool paused_ = false;
    int speed_ = kNormalSpeed;
    int camera_ = 0; // views stepped on from the recorded one
};

// Opens `path` in the theatre (the window's --replay). False, with `error`, when it cannot be read
// or replayed here.
[[nodiscard]] std::unique_ptr<Theatre> openTheatre(const std::string& path, std::string& error);

} // namespace rl::replay
