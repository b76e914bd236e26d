/*
 * Holds a single slot with the kept controller and the function that makes it leave. A waking
 * controller calls dismissOthers first and registerKept after, since registering overwrites the
 * slot.
 */
#include "audio/chain_music.hpp"

#include <string>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/core/world.hpp"

namespace rl::chain_music {

namespace {

struct Kept {
    std::string chain;
    Ref<Component> controller;
    void (*leave)(Component&) = nullptr;
};

Kept& kept() {
    static Kept k;
    return k;
}

const bool resetKept = [] {
    World::addStaticReset([] { kept() = Kept{}; });
    return true;
}();

} // namespace

void dismissOthers(std::string_view chain) {
    Kept& k = kept();
    Component* c = k.controller.get();
    if (!c || k.chain == chain) return;
    void (*leave)(Component&) = k.leave;
    // `leave` comes from a copy because the slot is emptied before the call.
    k = Kept{};
    if (leave) leave(*c);
}

void registerKept(std::string_view chain, Component& controller, void (*leave)(Component&)) {
    kept() = Kept{std::string(chain), Ref<Component>(&controller), leave};
}

} // namespace rl::chain_music
