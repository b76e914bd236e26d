// Fuzz target: any bytes as an automation file, run against the test scene set. Every line must be
// run, reported or refused without a crash; the clock is capped so that a fuzzed "frames" stays short.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/automation.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/scene/scene_manager.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        rl::log::setRingCapacity(64);
        return true;
    }();
    (void)quiet;
    // As a fresh process would: class-wide game state starts over for every input.
    rl::World::resetStatics();
    rl::World world;
    world.makeCurrent();
    rl::SceneManager::of(world).setChain("test");
    std::ostringstream out;
    rl::automation::RunLimits limits;
    limits.maxFrames = 240;
    rl::automation::runScript(world, "fuzz.auto", std::string(reinterpret_cast<const char*>(data), size), out,
                              limits);
    return 0;
}
