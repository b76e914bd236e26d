#include "app/level_rides.hpp"

#include <array>

#include "app/autopilot_rider.hpp"
#include "app/autopilot_run.hpp"
#include "app/points_autopilot_run.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/prefs.hpp"

namespace rl::levelcheck {

namespace {

// A level must leave the smooth rider a good margin; a person on the keyboard, who brakes late
// and sees only what the camera shows, must still finish within the time with a little to spare.
constexpr std::array<Profile, 2> kProfiles{{
    {"smooth", "the autopilot of the demo: follows the road, sees all of it, acts at once, cruises at 110",
     0.15f},
    {"keyboard",
     "a person on a keyboard: flat out where no bend is in sight, on/off keys held 0.1 s at least, acts on "
     "what it saw 0.25 s ago, sees 70 m of road",
     0.05f},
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

Ride rideMoney(World& world, int level, const RiderStyle* style) {
    return outcomeOf(autoplay::rideLevel(world, level, kRideLimit, style));
}

Ride ridePoints(World& world, int level, const RiderStyle* style) {
    return outcomeOf(autoplay::ridePointsLevel(world, level, kRideLimit, style));
}

} // namespace

std::span<const Profile> profiles() {
    return kProfiles;
}

Ride ride(World& world, Shape chain, int level, int bike, const Profile& profile) {
    const RiderStyle* style = AutopilotRider::styleNamed(profile.name);
    world.prefs().setInt(bikeKey(chain), bike);
    switch (chain) {
    case Shape::Money:
        return rideMoney(world, level, style);
    case Shape::Points:
        return ridePoints(world, level, style);
    case Shape::None:
        break;
    }
    return {};
}

} // namespace rl::levelcheck
