#pragma once
// Connects the game's scene-flow hooks (shared/scene_flow.hpp) to the current world's
// SceneManager, so screens that load scenes by name reach the real catalogue.
namespace rl::app {
void installSceneBackend();
}
