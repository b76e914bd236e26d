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

static const Registrar<Animator> reg("Animator", [](TypeBuilder<Animator>& t) {
    t.method("SetTrigger", &Animator::SetTrigger);
});

} // namespace rl
