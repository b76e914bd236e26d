// Automation words of the device:
//   device network on|off     reachability as the game sees it
//   device tilt X [Y Z]       the accelerometer, in g (Y and Z keep their values when left out)
//   device browser on|off     whether a web browser is there to open addresses
//   expect url "TEXT"         an address containing TEXT was opened since the last mark
//   expect notice "TEXT"      a notice containing TEXT was shown to the player since the last mark
//   expect quit               the game asked to quit (expect noquit: it has not)
#include <cstdlib>
#include <string>

#include "app/automation_ext.hpp"
#include "platform/core/world.hpp"
#include "platform/sdk/device.hpp"
#include "platform/ui/screen_notice.hpp"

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
    if (a.size() == 2 && a[0] == "browser") {
        if (a[1] != "on" && a[1] != "off")
            return c.error("device browser: expected on or off, got \"" + a[1] + "\"");
        d->setBrowserOverride(a[1] == "on");
        return;
    }
    c.error("device: expected \"network on|off\", \"browser on|off\" or \"tilt X [Y Z]\"");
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

void expectNotice(Context& c) {
    if (c.args().size() != 1) return c.error("expect notice: expected one quoted TEXT");
    const std::string& text = c.args()[0];
    const auto shown = c.world().service<ui::ScreenNotice>().sinceMark();
    bool held = false;
    std::string got;
    for (const auto& n : shown) {
        held = held || n.find(text) != std::string::npos;
        got += (got.empty() ? "\"" : ", \"") + n + "\"";
    }
    c.expectation(held, "a notice containing \"" + text + "\"", got.empty() ? "no notice" : got);
}

void expectNoNotice(Context& c) {
    if (!c.args().empty()) return c.error("expect nonotice takes no arguments");
    const auto shown = c.world().service<ui::ScreenNotice>().sinceMark();
    c.expectation(shown.empty(), "no notice", shown.empty() ? "no notice" : "\"" + shown.front() + "\"");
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
    automation::registerExpectation("notice", expectNotice);
    automation::registerExpectation("nonotice", expectNoNotice);
    automation::registerMarkHook([] {
        if (World* w = World::current()) {
            if (Device* d = Device::current()) d->mark();
            w->service<ui::ScreenNotice>().mark();
        }
    });
    return true;
}();

} // namespace
} // namespace rl
