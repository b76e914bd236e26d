#pragma once
// Telemetry: one CSV row per frame of the ridden bike (speed, engine, gear, the rider's inputs,
// lean, each wheel's slip and ground contact, position), for tools/telemetry/ to plot. Written for
// a replay (`--replay FILE --telemetry OUT.csv`) or for a run as it happens (`--telemetry` beside
// --headless or --scenario).
#include <fstream>
#include <string>

#include "platform/core/world.hpp"

namespace rl::replay {

class Telemetry : public IFrameSystem {
public:
    Telemetry() = default;
    explicit Telemetry(World& world);
    // Opens `path` and joins the world as a frame system (between frames). False when it cannot write.
    static bool attach(World& world, const std::string& path);
    [[nodiscard]] bool open(const std::string& path);
    // The row of this frame (a bike must be riding; otherwise nothing is written).
    void row(World& world);
    void afterUpdate(World& world) override { row(world); }

private:
    std::ofstream out_;
    double start_ = -1;
    bool marked_ = false; // check points written
};

} // namespace rl::replay
