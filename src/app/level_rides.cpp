#include "app/level_rides.hpp"

#include <array>

#include "app/autopilot_run.hpp"
#include "app/points_autopilot_run.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/prefs.hpp"

namespace rl::levelcheck {

namespace {

constexpr std::array<Profile, 1> kProfiles{{
    {"smooth", "the autopilot of the demo: steers at the next check point, eases off for turns", 0.15f},
}};

// Game time a ride may take before it counts as unfinished: longer than any level's clock.
constexpr double kRideLimit = 600;

// A chain's ride loop tells whether its level loaded, how it ended and the time left then.
template <class Run> Ride outcomeOf(const Run& r) {
    if (!r.loaded) return {Ride::Outcome::NotLoaded, 0};
    const Ride::Outcome o = r.complete ? Ride::Outcome::Complete
                            : r.failed ? Ride::Outcome::Failed
                                       : Ride::Outcome::Unfinished;
    return {o, r.timeLeft};
}

Ride rideMoney(World& world, int level) {
    return outcomeOf(autoplay::rideLevel(world, level, kRideLimit));
}

Ride ridePoints(World& world, int level) {
    return outcomeOf(autoplay::ridePointsLevel(world, level, kRideLimit));
}

} // namespace

std::span<const Profile> profiles() {
    return kProfiles;
}

Ride ride(World& world, Shape chain, int level, int bike, const Profile& profile) {
    // One profile so far: the autopilot as the demo rides. Further profiles set the autopilot up
    // here before the ride.
    (void)profile;
    world.prefs().setInt(bikeKey(chain), bike);
    switch (chain) {
    case Shape::Money:
        return rideMoney(world, level);
    case Shape::Points:
        return ridePoints(world, level);
    case Shape::None:
        break;
    }
    return {};
}

} // namespace rl::levelcheck
