#pragma once
// What the window shows instead of the game when it is a replay theatre (`--replay FILE`, or the list
// of saved runs, `--replay-list`): the list of runs, and the theatre playing the one chosen. The
// window hands it the frame's live input and time; it says which world to draw.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/replay_theatre.hpp"
#include "app/theatre_bar.hpp"
#include "platform/audio/audio_device.hpp"

namespace rl {
class InputState;
class World;
} // namespace rl

namespace rl::app {

// A saved run as the list shows it.
struct SavedRun {
    std::string path;
    std::string chain, driver, startedAt;
    int level = 0;
    replay::Outcome outcome = replay::Outcome::Running;
    float timeLeft = 0;
    int score = 0;
    double seconds = 0;
    bool best = false;       // the level's best run
    bool replayable = false; // recorded by this build
};

// The runs in `folder` (the data folder's replays/), newest first: the kept runs and each level's
// best; a best that is one of the kept runs is that run, marked. Files that cannot be read are left
// out.
[[nodiscard]] std::vector<SavedRun> savedRuns(const std::string& folder);

// "MONEY  LEVEL 3  ..." as the list writes a run: chain, level, date, outcome with time left or score.
[[nodiscard]] std::string describeRun(const SavedRun& r);

class TheatreScreen {
public:
    // Plays `path` straight away; Escape then ends the screen.
    [[nodiscard]] bool openRun(const std::string& path, std::string& error);
    // Shows the list of the runs in `folder`; a run chosen plays, Escape in it comes back here.
    void openList(const std::string& folder);

    // One window frame: the watcher's input (live, not the replay's), the wall time, the screen.
    // False when the watcher left.
    bool frame(const InputState& live, double wallSeconds, int width, int height);
    // The world to draw this frame; null while the list shows.
    [[nodiscard]] World* world() { return theatre_ ? &theatre_->world() : nullptr; }
    [[nodiscard]] replay::Theatre* theatre() { return theatre_.get(); }
    void drawOver(void* foregroundDrawList, int width, int height, const std::string& note);

    // The sound output each run chosen is heard on; the screen keeps it between runs.
    void giveSound(std::unique_ptr<AudioDevice> device);

    // Called with each theatre opened (the window hooks its telemetry key to it), and when it closes.
    std::function<void(replay::Theatre&)> theatreOpened;
    std::function<void()> theatreClosed;

private:
    void drawList(void* dl, int width, int height);
    bool listFrame(const InputState& live, int width, int height);
    void play(std::size_t index);
    std::unique_ptr<replay::Theatre> theatre_;
    std::unique_ptr<AudioDevice> sound_; // while no run plays
    TheatreControls controls_;
    bool listed_ = false; // opened on the list: leaving a run comes back to it
    std::string folder_;
    std::vector<SavedRun> runs_;
    std::size_t selected_ = 0;
    std::size_t first_ = 0; // the first row shown
    std::string message_;   // why a run did not play
};

} // namespace rl::app
