/*
 * Turns two button handlers into a request stored as a world service. Watch and SavedRuns fill the
 * same TheatreRequest, which stays pending until take() copies and clears it, so a later press
 * replaces an earlier one.
 */
#include "app/theatre_link.hpp"

#include "app/replay_run.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/screen_notice.hpp"

namespace rl::app {

TheatreRequest* TheatreRequest::of(World& world) {
    return world.findService<TheatreRequest>();
}

void TheatreLink::Watch() {
    replay::RunRecorder* recorder = replay::RunRecorder::of(world());
    // The run goes on for a moment after its outcome; watching it ends it here.
    if (recorder && recorder->recording()) recorder->finish();
    // Read after finish(), so that a path which closing the recording adds is the one found at the
    // back.
    std::string path;
    if (recorder && !recorder->savedPaths.empty()) path = recorder->savedPaths.back();
    if (path.empty()) {
        log::warning("theatre: this run was not recorded, there is nothing to watch");
        world().service<ui::ScreenNotice>().show("This run was not recorded: nothing to watch");
        return;
    }
    log::info("theatre: watch " + path);
    TheatreRequest& r = world().service<TheatreRequest>();
    // An unanswered press of SavedRuns would leave list true; clearing it makes the request mean
    // the file.
    r.list = false;
    r.file = path;
}

void TheatreLink::SavedRuns() {
    log::info("theatre: saved runs");
    TheatreRequest& r = world().service<TheatreRequest>();
    r.file.clear();
    r.list = true;
}

static const Registrar<TheatreLink> reg("TheatreLink", [](TypeBuilder<TheatreLink>& t) {
    t.method("Watch", &TheatreLink::Watch);
    t.method("SavedRuns", &TheatreLink::SavedRuns);
});

} // namespace rl::app
