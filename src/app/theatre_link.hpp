#pragma once
// The game's ways into the replay theatre: "WATCH" on a level's completion panel plays the run just
// finished, "SAVED RUNS" on the options panel opens the list of saved runs. The buttons leave a
// request with the world; the window opens the theatre between frames (headless nothing does, and
// the request stays for automation to read).
#include <string>

#include "platform/core/component.hpp"

namespace rl {
class World;
}

namespace rl::app {

struct TheatreRequest {
    explicit TheatreRequest(World&) {}
    bool list = false; // the list of saved runs; else `file`
    std::string file;
    [[nodiscard]] bool pending() const { return list || !file.empty(); }
    // The request, cleared.
    TheatreRequest take() {
        TheatreRequest out = *this;
        list = false;
        file.clear();
        return out;
    }
    [[nodiscard]] static TheatreRequest* of(World& world);
};

class TheatreLink : public Component {
public:
    // The run of the level just played: the recording is closed first, so its file is written.
    void Watch();
    void SavedRuns();
};

} // namespace rl::app
