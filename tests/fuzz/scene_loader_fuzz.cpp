// Fuzz target: any bytes as a scene file. The loader must refuse bad input with a message and never
// crash; what it accepts is built, woken and run for a frame.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/scene/scene_loader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        rl::log::setRingCapacity(64);
        return true;
    }();
    (void)quiet;
    std::string error;
    auto plan =
        rl::scene::parseText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json", error);
    if (!plan) {
        if (error.empty()) __builtin_trap(); // a refusal always says why
        return 0;
    }
    if (rl::scene::objectCount(*plan) > 5000) return 0;
    rl::World world;
    world.makeCurrent();
    rl::scene::instantiate(world, *plan);
    world.runFrame(1.0 / 60);
    return 0;
}
