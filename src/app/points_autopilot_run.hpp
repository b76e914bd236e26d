#pragma once
// Riding the points chain's ten levels with its autopilot, for the headless demo and the checks
// that every level can be finished on every bike.
#include <string>

namespace rl {
class World;
class PointsAutopilot;
struct RiderStyle;
} // namespace rl

namespace rl::autoplay {

// Adds a points autopilot to the active scene (a fresh object of that scene), riding in `style`
// (the demo's smooth style when null).
PointsAutopilot* attachPoints(World& world, const RiderStyle* style = nullptr);

struct PointsLevelRun {
    int level = 0;
    int kind = 0;        // the mission kind: GamePlay::kRace, kFuelDelivery or kPatientRescue
    int bike = 0;        // the roster's bike that rode
    bool loaded = false; // the level scene and its manager were there
    bool complete = false;
    bool failed = false;
    float timeLeft = 0; // seconds on the level's clock when the outcome was decided
    int points = 0;     // "Points" afterwards
    double simulatedSeconds = 0;
    long frames = 0;
};

// Loads "GamePlay" for `level` 1..10 (stored under "LevelNo", as the level dialogs' next and retry
// buttons leave it), lets the autopilot ride it until the outcome is decided or `maxSeconds` of
// game time have passed, and runs one more simulated second so the outcome's effects settle. The
// bike is the stored "Bike".
PointsLevelRun ridePointsLevel(World& world, int level, double maxSeconds = 330,
                               const RiderStyle* style = nullptr);

// "race", "fuel delivery", "patient rescue".
std::string missionName(int kind);

// The text of one result line: "level 5 (fuel delivery) on bike 0: complete, time left 171 s,
// points 1210".
std::string describe(const PointsLevelRun& r);

} // namespace rl::autoplay
