/*
 * Fails the level through the game controller when an object named "LastBike" enters the trigger;
 * other objects are logged and ignored. Start looks the controller up in advance.
 */
#include "world/money/opponent_bikes_collision.hpp"

#include "gameplay/money/game_play_controller.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

void OpponentBikesCollision::Start() {
    gamePlayController = FindObjectOfType<GamePlayController>();
}

void OpponentBikesCollision::OnTriggerEnter(Collider& other) {
    log::info("Bike Trigger enter");
    if (other.gameObject().name != "LastBike") return;
    // Looks again if Start found no controller or the ref has emptied since, so a controller that
    // appears later still gets the call.
    if (!gamePlayController) gamePlayController = FindObjectOfType<GamePlayController>();
    if (GamePlayController* gp = gamePlayController.get()) gp->levelFailedPanel_On();
}

static const Registrar<OpponentBikesCollision>
    reg("OpponentBikesCollision", [](TypeBuilder<OpponentBikesCollision>& t) {
        t.kept("gamePlayController", &OpponentBikesCollision::gamePlayController);
    });

} // namespace rl
