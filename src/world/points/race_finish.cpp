#include "world/points/race_finish.hpp"

#include "gameplay/points/game_play.hpp"
#include "platform/core/game_object.hpp"
#include "platform/physics/collider.hpp"
#include "platform/reflect/registry.hpp"
#include "world/points/route_racer.hpp"

namespace rl {

void RaceFinish::OnTriggerEnter(Collider& other) {
    const RouteRacer* racer = other.gameObject().GetComponentInParent<RouteRacer>();
    if (!racer) return;
    ++crossings;
    // The manager rides on the chosen bike, the only one switched on.
    if (GamePlay* gp = FindObjectOfType<GamePlay>()) gp->OnRaceLost();
}

static const Registrar<RaceFinish> reg("RaceFinish", [](TypeBuilder<RaceFinish>& t) {
    t.kept("crossings", &RaceFinish::crossings);
});

} // namespace rl
