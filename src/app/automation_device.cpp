// Automation words of the device:
//   device network on|off     reachability as the game sees it
//   device tilt X [Y Z]       the accelerometer, in g (Y and Z keep their values when left out)
//   expect url "TEXT"         an address containing TEXT was opened since the last mark
//   expect quit               the game asked to quit
#include <cstdlib>
#include <string>

#include "app/automation_ext.hpp"
#include "platform/core/world.hpp"
#include "platform/sdk/device.hpp"

namespace rl {
namespace {

using automation::Context;
using sdk::Device;

bool parseFloat(const std::string& s, float& out) {
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
}

void deviceCommand(Context& c) {
    const auto& a = c.args();
    Device* d = Device::current();
    if (d == nullptr) return c.error("device: no running world");
    if (a.size() == 2 && a[0] == "network") {
        if (a[1] != "on" && a[1] != "off")
            return c.error("device network: expected on or off, got \"" + a[1] + "\"");
        d->setNetworkOverride(a[1] == "on");
        return;
    }
    if ((a.size() == 2 || a.size() == 4) && a[0] == "tilt") {
        Vec3 acc = d->acceleration();
        if (!parseFloat(a[1], acc.x) ||
            (a.size() == 4 && (!parseFloat(a[2], acc.y) || !parseFloat(a[3], acc.z))))
            return c.error("device tilt: expected numbers X [Y Z]");
        d->setAcceleration(acc);
        return;
    }
    c.error("device: expected \"network on|off\" or \"tilt X [Y Z]\"");
}

void expectUrl(Context& c) {
    if (c.args().size() != 1) return c.error("expect url: expected one quoted TEXT");
    const std::string& text = c.args()[0];
    Device* d = Device::current();
    const auto urls = d != nullptr ? d->urlsSinceMark() : std::vector<std::string>{};
    bool held = false;
    std::string got;
    for (const auto& u : urls) {
        held = held || u.find(text) != std::string::npos;
        got += (got.empty() ? "" : ", ") + u;
    }
    c.expectation(held, "a URL containing \"" + text + "\" opened", got.empty() ? "no URL opened" : got);
}

void expectQuit(Context& c) {
    if (!c.args().empty()) return c.error("expect quit takes no arguments");
    const bool held = c.world().quitRequested;
    c.expectation(held, "a quit request", held ? "a quit request" : "no quit request");
}

void expectNoQuit(Context& c) {
    if (!c.args().empty()) return c.error("expect noquit takes no arguments");
    const bool asked = c.world().quitRequested;
    c.expectation(!asked, "no quit request", asked ? "a quit request" : "no quit request");
}

const bool registered = [] {
    automation::registerCommand("device", deviceCommand);
    automation::registerExpectation("url", expectUrl);
    automation::registerExpectation("quit", expectQuit);
    automation::registerExpectation("noquit", expectNoQuit);
    automation::registerMarkHook([] {
        if (World::current() != nullptr)
            if (Device* d = Device::current()) d->mark();
    });
    return true;
}();

} // namespace
} // namespace rl
