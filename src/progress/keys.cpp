#include "progress/keys.hpp"

#include "platform/scene/scene_manager.hpp"

namespace rl {
namespace {
// The engine cannot see the game's keys, so the game names the one the chosen chain of screens is
// remembered under, when the program starts, the way components register themselves.
[[maybe_unused]] const bool chainKeyNamed = (SceneManager::setChainKey(keys::chain), true);
} // namespace
} // namespace rl
