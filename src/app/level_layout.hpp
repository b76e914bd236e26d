#pragma once
// What a level holds, in the level checker's terms: its road, its start, the volumes a rider takes
// in order (check points, then the finish), what else must stand on the road (mission offers and
// the members of mission groups) and the arrows that guide to each target. Read from a loaded
// "GamePlay" scene of either chain (or a level file of the same shape), without running the level.
#include <string>
#include <vector>

namespace rl {
class World;
class GameObject;
class LevelRoute;
} // namespace rl

namespace rl::levelcheck {

// Which level manager the scene holds, and so how its levels are laid out.
enum class Shape {
    None,
    Money,  // `GamePlayController`: levels 0.. under `levelsList`, start poses, road-map arrows
    Points, // `GamePlay` on the roster's bikes: levels 1..10 over three mission groups, guide arrow
};

[[nodiscard]] Shape shapeOf(World& world);
[[nodiscard]] const char* chainName(Shape s); // "money", "points"

// The level numbers the scene has places for: money 0..N-1, points 1..N.
[[nodiscard]] std::vector<int> levelNumbers(World& world, Shape s);
// Whether the level's place holds a level (the money chain's list keeps places for later levels).
[[nodiscard]] bool isBuilt(World& world, Shape s, int level);
// The preference key of the chosen bike.
[[nodiscard]] const char* bikeKey(Shape s);

// One object of a level, with the words a message names it by.
struct Mark {
    std::string role;  // "check point", "finish", "mission offer", "road-map arrow"...
    std::string label; // its name, numbered when the level has several of that name: "CheckPoint2"
    GameObject* object = nullptr;
    [[nodiscard]] std::string describe() const { return role + " " + label; } // "check point CheckPoint2"
};

struct Layout {
    std::string missing; // why the level cannot be checked at all (no place, not built); else empty
    std::string where;   // the level's root object, as a path ("Levels/Level3")
    GameObject* root = nullptr;
    const LevelRoute* route = nullptr;
    Mark start;                    // the start pose
    float timeLimit = 0;           // seconds on the clock when the level starts
    std::vector<Mark> checkPoints; // in the order a rider takes them
    Mark finish;                   // object null: the level has none
    std::vector<Mark> alongRoad;   // on the road, in any order: mission offers, mission group members
    // The guides: one per check point, then one for the finish, in order.
    bool guided = false;        // the level shows them (the points chain's race has none)
    std::string guideRole;      // what a guide is called: "road-map arrow", "guide-arrow target"
    std::string guidesMissing;  // why the guides cannot be read (no RoadMapArrows); else empty
    std::vector<Mark> guides;   // object null: an empty place in the list
    std::vector<Mark> triggers; // every trigger volume of the level, inactive ones too
    int rosterSize = 0;         // bikes a rider can choose
};

// The layout of `level` in a loaded scene of shape `s`. Reads only; the level's root is left as it is.
[[nodiscard]] Layout describe(World& world, Shape s, int level);

} // namespace rl::levelcheck
