#pragma once
// Small questions the rescue's route readers of both chains ask of a level's objects.
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/core/object.hpp"
#include "platform/physics/rigidbody.hpp"

namespace rl::rescue {

inline GameObject* at(const std::vector<Ref<GameObject>>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)].get() : nullptr;
}
inline bool shown(const Ref<GameObject>& go) {
    const GameObject* g = go.get();
    return g && g->activeInHierarchy();
}
// A body the level holds in place (a pump, a mission offer, the finish) is where the level wants it.
inline bool heldInPlace(const GameObject* bike) {
    const Rigidbody* rb = bike ? bike->GetComponent<Rigidbody>() : nullptr;
    return rb && (rb->isKinematic || (rb->constraints & RigidbodyConstraints::FreezePosition) != 0);
}
constexpr int kLookupFrames = 30; // scene-wide searches are dear: one every half second at most

} // namespace rl::rescue
