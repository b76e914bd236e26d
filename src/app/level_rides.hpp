#pragma once
// The level checker's rides: an autopilot rides a level through the player's controls, in a world
// of its own with a fresh store, and the checker reads how much of the level's time was left.
#include <span>

#include "app/level_layout.hpp"

namespace rl {
class World;
}

namespace rl::levelcheck {

// How the rider handles the bike: one of the autopilot's rider styles (AutopilotRider::styles()).
// The checker rides every level once per profile and bike; a level fails when a profile's ride on
// bike 0 ends without the finish, or with less than `minTimeLeft` of the level's time on the clock.
struct Profile {
    const char* name;  // the rider style, for the table: "smooth", "keyboard"
    const char* about; // for --help and the documentation
    float minTimeLeft; // share of the level's time
};

// The profiles, in the order the table shows them: the autopilot as it rides the demo, then a
// rider like a person on a keyboard.
[[nodiscard]] std::span<const Profile> profiles();

struct Ride {
    enum class Outcome { NoAutopilot, NotLoaded, Complete, Failed, Unfinished };
    Outcome outcome = Outcome::NotLoaded;
    float timeLeft = 0; // seconds on the level's clock when the outcome was decided
};

// Rides `level` of the world's scene set on roster bike `bike`. The world must be fresh, its store
// empty and its scene set chosen; the ride loads "GamePlay" itself, as the level screen does.
[[nodiscard]] Ride ride(World& world, Shape chain, int level, int bike, const Profile& profile);

} // namespace rl::levelcheck
