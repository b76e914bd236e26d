#include "world/points/check_player_on_ground.hpp"

#include "gameplay/points/game_play.hpp"
#include "platform/core/game_object.hpp"
#include "platform/physics/collision.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

void CheckPlayerOnGround::OnCollisionEnter(const Collision& c) {
    if (!c.gameObject || c.gameObject->name != "Terrain") return;
    // A watcher left without its level manager has nobody to tell; the ride goes on.
    if (GamePlay* gp = gmply.get()) gp->OnLevelFailed();
}

static const Registrar<CheckPlayerOnGround> reg("CheckPlayerOnGround",
                                                [](TypeBuilder<CheckPlayerOnGround>& t) {
                                                    t.field("gmply", &CheckPlayerOnGround::gmply);
                                                });

} // namespace rl
