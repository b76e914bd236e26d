#pragma once
// One chain's music at a time. Each chain keeps its sound controller alive across its scenes; when
// the player switches chains, the controller of the chain being left must go, or its menu loop plays
// on under the new chain's music. The controllers meet here rather than knowing each other.
#include <string_view>

namespace rl {
class Component;
}

namespace rl::chain_music {

// Called by a chain's sound controller as it wakes: the kept controller of another chain, if any,
// leaves (its `leave` as registered runs).
void dismissOthers(std::string_view chain);

// Called by the controller a chain keeps: it is the one to dismiss when another chain starts.
void registerKept(std::string_view chain, Component& controller, void (*leave)(Component&));

} // namespace rl::chain_music
