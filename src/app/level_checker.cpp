#include "app/level_checker.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/level_checks.hpp"
#include "app/level_layout.hpp"
#include "app/level_rides.hpp"
#include "app/options.hpp"
#include "app/replay_run.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/scene/scene_manager.hpp"
#include "progress/keys.hpp"

namespace rl::levelcheck {

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kPassed = 0, kFailed = 1, kCannotRun = 2;

// A world for one look at a level or one ride: an empty store in memory and nothing left over from
// the world before (class-wide state such as the level timer is reset), as a fresh start of the
// game would have it.
class FreshWorld {
public:
    FreshWorld() {
        World::resetStatics();
        world.makeCurrent();
        world.headless = true;
        world.profileFrames = false;
        world.setPrefs(std::make_shared<PrefStore>());
        SceneManager::of(world);
    }
    World world;
};

// Where levels come from: the "GamePlay" scene of a scene set, or a scene file of the same shape.
struct Source {
    std::string name; // "money", "points", or the file's name
    std::string set;  // the scene set; empty for a file
    std::shared_ptr<const ScenePlan> plan;

    [[nodiscard]] bool ridden() const { return !set.empty(); }

    // The scene in `w`, with `level` stored as the one to play, after its first frame: the level
    // managers have started, and the points chain has shown its level and set its clock.
    bool load(World& w, int level, std::string& error) const {
        // Each chain reads its own key; the other one is never looked at.
        w.prefs().setInt(keys::selectLeveNo, level);
        w.prefs().setInt(keys::LevelNo, level);
        if (plan) {
            scene::instantiate(w, *plan);
        } else {
            SceneManager& sm = SceneManager::of(w);
            sm.setChain(set);
            const std::uint64_t mark = log::nextSeq();
            if (!sm.LoadScene("GamePlay", SceneManager::Timing::Now)) {
                error = "the set's \"GamePlay\" scene could not be loaded";
                for (const LogLine& l : log::since(mark))
                    if (l.level == LogLevel::Error) error += "\n  " + l.text;
                return false;
            }
        }
        w.runFrame(kFrame);
        return true;
    }
};

struct ProfileRow {
    const Profile* profile = nullptr;
    std::vector<Ride> rides; // by bike
};

struct LevelResult {
    std::string chain;
    int level = 0;
    float timeLimit = 0;
    std::string rideNote;              // why the level was not ridden
    std::vector<std::string> problems; // the level as built, then the rides on bike 0
    std::vector<ProfileRow> rows;
    int layoutProblems = 0;
    int replayed = 0; // rides recorded and replayed

    [[nodiscard]] std::string label() const { return chain + " level " + std::to_string(level); }
    [[nodiscard]] bool passed() const { return problems.empty(); }
};

std::string seconds(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f s", static_cast<double>(v));
    return b;
}

// What a ride on bike 0 says about the level; empty when it passes (or could not be ridden for
// want of an autopilot, which the summary reports).
std::string rideProblem(const Ride& r, const Profile& p, float timeLimit) {
    const std::string who = std::string("the autopilot (") + p.name + ") on bike 0";
    switch (r.outcome) {
    case Ride::Outcome::NoAutopilot:
        return {};
    case Ride::Outcome::NotLoaded:
        return who + " found no level to ride";
    case Ride::Outcome::Failed:
        return who + " failed the level, " + seconds(r.timeLeft) + " left";
    case Ride::Outcome::Unfinished:
        return who + " did not reach the finish";
    case Ride::Outcome::Complete:
        break;
    }
    const float needed = p.minTimeLeft * timeLimit;
    if (r.timeLeft >= needed) return {};
    char share[64];
    std::snprintf(share, sizeof share, " (%.0f%%; at least %.0f%% needed)",
                  timeLimit > 0 ? static_cast<double>(100 * r.timeLeft / timeLimit) : 0.0,
                  static_cast<double>(100 * p.minTimeLeft));
    return who + " finished with " + seconds(r.timeLeft) + " of " + seconds(timeLimit) + " left" + share;
}

LevelResult checkLevel(const Source& source, Shape shape, int level) {
    LevelResult out;
    out.chain = source.name;
    out.level = level;
    int roster = 0;
    {
        FreshWorld fresh;
        std::string error;
        if (!source.load(fresh.world, level, error)) {
            out.problems.push_back(error);
            out.layoutProblems = 1;
            return out;
        }
        Layout layout = describe(fresh.world, shape, level);
        // The money chain shows a level 1.5 s after the scene opens; its solids must be there now.
        if (layout.root) layout.root->SetActive(true);
        out.problems = checkLayout(fresh.world, layout);
        out.layoutProblems = static_cast<int>(out.problems.size());
        out.timeLimit = layout.timeLimit;
        roster = layout.rosterSize;
        if (!layout.missing.empty()) return out;
    }
    if (!source.ridden()) {
        out.rideNote = "not ridden (a level file)";
        return out;
    }
    if (roster == 0) {
        out.problems.push_back("the roster has no bike to ride");
        return out;
    }
    for (const Profile& p : profiles()) {
        ProfileRow row{&p, {}};
        for (int bike = 0; bike < roster; ++bike) {
            // Every ride is recorded and, once its world is gone, replayed twice: a level whose
            // ride does not replay to the bit is as broken as one that cannot be finished.
            replay::Recording recorded;
            {
                FreshWorld fresh;
                SceneManager::of(fresh.world).setChain(source.set);
                replay::RunRecorder& recorder = replay::RunRecorder::attach(fresh.world, "");
                row.rides.push_back(ride(fresh.world, shape, level, bike, p));
                recorder.finish();
                if (!recorder.finished.empty()) recorded = std::move(recorder.finished.back());
            }
            if (row.rides.back().outcome == Ride::Outcome::NotLoaded) continue;
            ++out.replayed;
            if (std::string why = replay::checkReplay(recorded); !why.empty())
                out.problems.push_back(std::string(p.name) + " on bike " + std::to_string(bike) + ": " + why);
        }
        if (!row.rides.empty())
            if (std::string why = rideProblem(row.rides.front(), p, out.timeLimit); !why.empty())
                out.problems.push_back(std::move(why));
        out.rows.push_back(std::move(row));
    }
    return out;
}

std::string cell(const Ride& r) {
    switch (r.outcome) {
    case Ride::Outcome::NoAutopilot:
        return "no autopilot";
    case Ride::Outcome::NotLoaded:
        return "not loaded";
    case Ride::Outcome::Complete:
        return seconds(r.timeLeft);
    case Ride::Outcome::Failed:
    case Ride::Outcome::Unfinished:
        break;
    }
    return "FAIL";
}

// "4-19", "2, 5-7": a list of level numbers, shortened to runs.
std::string ranges(const std::vector<int>& levels) {
    std::string s;
    for (std::size_t i = 0; i < levels.size();) {
        std::size_t j = i;
        while (j + 1 < levels.size() && levels[j + 1] == levels[j] + 1)
            ++j;
        if (!s.empty()) s += ", ";
        s += std::to_string(levels[i]);
        if (j > i) s += "-" + std::to_string(levels[j]);
        i = j + 1;
    }
    return s;
}

void printTable(const std::vector<LevelResult>& results) {
    int bikes = 0, chainWidth = 5;
    for (const LevelResult& r : results) {
        chainWidth = std::max(chainWidth, static_cast<int>(r.chain.size()));
        for (const ProfileRow& row : r.rows)
            bikes = std::max(bikes, static_cast<int>(row.rides.size()));
    }
    std::printf("%-*s %-5s %-8s %-12s", chainWidth, "chain", "level", "rider", "as built");
    for (int b = 0; b < bikes; ++b)
        std::printf(" %-12s", ("bike " + std::to_string(b)).c_str());
    std::printf("\n");
    for (const LevelResult& r : results) {
        const std::string asBuilt = r.layoutProblems == 0 ? "ok"
                                                          : std::to_string(r.layoutProblems) + " problem" +
                                                                (r.layoutProblems == 1 ? "" : "s");
        if (r.rows.empty()) {
            std::printf("%-*s %-5d %-8s %-12s %s\n", chainWidth, r.chain.c_str(), r.level, "-",
                        asBuilt.c_str(), r.rideNote.c_str());
            continue;
        }
        for (const ProfileRow& row : r.rows) {
            std::printf("%-*s %-5d %-8s %-12s", chainWidth, r.chain.c_str(), r.level, row.profile->name,
                        asBuilt.c_str());
            for (const Ride& ride : row.rides)
                std::printf(" %-12s", cell(ride).c_str());
            std::printf("\n");
        }
    }
}

struct Selection {
    std::vector<Source> sources;
    std::string error; // the levels cannot be read
};

Selection selectSources(const app::AppOptions& o) {
    Selection s;
    if (!o.levelFile.empty()) {
        std::string error;
        auto plan = scene::parseFile(o.levelFile, error);
        if (!plan) {
            s.error = error;
            return s;
        }
        s.sources.push_back({std::filesystem::path(o.levelFile).stem().string(), {}, std::move(plan)});
        return s;
    }
    const std::vector<std::string> sets = SceneManager::sets();
    if (!o.chain.empty() && std::find(sets.begin(), sets.end(), o.chain) == sets.end()) {
        s.error = "no scene set \"" + o.chain + "\"";
        return s;
    }
    for (const char* chain : {"money", "points"})
        if (o.chain.empty() || o.chain == chain) s.sources.push_back({chain, chain, nullptr});
    if (s.sources.empty()) s.sources.push_back({o.chain, o.chain, nullptr});
    return s;
}

// The levels of a source that the command line asks for. False (with a line on stderr) when the
// source cannot be read.
struct SourceLevels {
    Shape shape = Shape::None;
    std::vector<int> levels;  // to check
    std::vector<int> unbuilt; // places without a level, not asked for
};

bool listLevels(const Source& source, const app::AppOptions& o, SourceLevels& out) {
    FreshWorld probe;
    std::string error;
    if (!source.load(probe.world, o.level.value_or(0), error)) {
        std::fprintf(stderr, "redline --check-levels: %s: %s\n", source.name.c_str(), error.c_str());
        return false;
    }
    out.shape = shapeOf(probe.world);
    if (out.shape == Shape::None) {
        std::fprintf(stderr,
                     "redline --check-levels: %s: the scene holds no level manager (GamePlayController or "
                     "GamePlay)\n",
                     source.name.c_str());
        return false;
    }
    for (int n : levelNumbers(probe.world, out.shape)) {
        if (o.level) {
            // A level asked for by number is checked even where nothing is built: it then fails.
            if (*o.level == n) out.levels.push_back(n);
            continue;
        }
        (isBuilt(probe.world, out.shape, n) ? out.levels : out.unbuilt).push_back(n);
    }
    return true;
}

int countRides(const std::vector<LevelResult>& results) {
    int rides = 0;
    for (const LevelResult& r : results)
        for (const ProfileRow& row : r.rows)
            rides += static_cast<int>(std::count_if(row.rides.begin(), row.rides.end(), [](const Ride& x) {
                return x.outcome != Ride::Outcome::NoAutopilot;
            }));
    return rides;
}

// One line per problem of every failed level; returns how many levels failed.
int printFailures(const std::vector<LevelResult>& results) {
    int failed = 0;
    for (const LevelResult& r : results) {
        if (r.passed()) continue;
        if (failed++ == 0) std::printf("\nfailures:\n");
        for (const std::string& p : r.problems)
            std::printf("%s: %s\n", r.label().c_str(), p.c_str());
    }
    return failed;
}

} // namespace

int run(const app::AppOptions& o) {
    const auto started = std::chrono::steady_clock::now();
    const Selection selection = selectSources(o);
    if (!selection.error.empty()) {
        std::fprintf(stderr, "redline --check-levels: %s\n", selection.error.c_str());
        return kCannotRun;
    }
    std::vector<LevelResult> results;
    std::vector<std::string> notes;
    for (const Source& source : selection.sources) {
        SourceLevels listed;
        if (!listLevels(source, o, listed)) return kCannotRun;
        if (!listed.unbuilt.empty())
            notes.push_back(source.name + ": level" + (listed.unbuilt.size() == 1 ? " " : "s ") +
                            ranges(listed.unbuilt) + " not built yet (not checked)");
        bool unpiloted = false;
        for (int level : listed.levels) {
            results.push_back(checkLevel(source, listed.shape, level));
            for (const ProfileRow& row : results.back().rows)
                unpiloted = unpiloted ||
                            (!row.rides.empty() && row.rides.front().outcome == Ride::Outcome::NoAutopilot);
        }
        if (unpiloted)
            notes.push_back(source.name +
                            ": no autopilot for this chain in this build; its levels were not ridden");
    }
    if (o.level && results.empty()) {
        std::fprintf(stderr, "redline --check-levels: no chain checked has a level %d\n", *o.level);
        return kCannotRun;
    }

    printTable(results);
    for (const Profile& p : profiles())
        std::printf("rider %s: %s; on bike 0 it must finish with %.0f%% of the level's time left\n", p.name,
                    p.about, static_cast<double>(100 * p.minTimeLeft));
    const int failed = printFailures(results);
    if (!notes.empty()) std::printf("\n");
    for (const std::string& n : notes)
        std::printf("%s\n", n.c_str());
    const int rides = countRides(results);
    int replayed = 0;
    for (const LevelResult& r : results)
        replayed += r.replayed;
    if (replayed > 0)
        std::printf("\n%d ride%s recorded and replayed twice, second by second\n", replayed,
                    replayed == 1 ? "" : "s");
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("\n%zu level%s checked: %zu passed, %d failed; %d ride%s; %.2f s wall time\n", results.size(),
                results.size() == 1 ? "" : "s", results.size() - static_cast<std::size_t>(failed), failed,
                rides, rides == 1 ? "" : "s", wall);
    std::fflush(stdout);
    return failed == 0 && !results.empty() ? kPassed : kFailed;
}

} // namespace rl::levelcheck
