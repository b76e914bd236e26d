#pragma once
// `redline --level N`: straight into a level through its normal start. The number is the one the
// chain stores for "the level to play" (money: "selectLeveNo", 0..19; points: "LevelNo", 1..10),
// written as the chain's own screens write it, and the scene flow is the one those screens start.
#include <optional>
#include <string>
#include <string_view>

namespace rl {
class World;
}

namespace rl::app {

struct LevelRange {
    int first = 0;
    int last = 0;
};
// The level numbers a scene set can start; none for a set without levels.
[[nodiscard]] std::optional<LevelRange> levelRange(std::string_view chain);

// Writes the level choice and asks for the level's first scene, in the world's current scene set;
// the load happens at the next frame. False, with the reason in `error`, when the set has no such
// level.
[[nodiscard]] bool startLevel(World& world, int level, std::string& error);

} // namespace rl::app
