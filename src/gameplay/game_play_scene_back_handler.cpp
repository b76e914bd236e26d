/*
 * Configures the shared back handler for a level scene, with the level selection as its
 * destination.
 */
#include "gameplay/game_play_scene_back_handler.hpp"

#include "platform/reflect/registry.hpp"

namespace rl {

GamePlaySceneBackHandler::GamePlaySceneBackHandler()
    : SceneBackHandler("LevelSelection", "GamePlay Back", "GamePlay Back 2") {}

// No members are listed here because this class adds none to its base.
static const Registrar<GamePlaySceneBackHandler> reg("GamePlaySceneBackHandler",
                                                     [](TypeBuilder<GamePlaySceneBackHandler>& t) {
                                                         t.base<SceneBackHandler>();
                                                     });

} // namespace rl
