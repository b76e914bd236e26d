#include "platform/anim/animator.hpp"

#include "platform/reflect/registry.hpp"

namespace rl {

float Animator::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}
bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::addIKPass(Component& owner, std::function<void(int)> pass) {
    ikPasses_.push_back({Ref<Component>(&owner), std::move(pass)});
}

void Animator::LateUpdate() {
    ++passes_;
    std::erase_if(ikPasses_, [](const IKPass& p) { return !p.owner; });
    // A pass may add further passes; walk a copy.
    std::vector<IKPass> now = ikPasses_;
    for (const IKPass& p : now)
        if (p.owner) p.fn(0);
}

static const Registrar<Animator> reg("Animator", [](TypeBuilder<Animator>& t) {
    t.method("SetTrigger", &Animator::SetTrigger);
});

} // namespace rl
