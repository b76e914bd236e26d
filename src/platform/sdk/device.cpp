#include "platform/sdk/device.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/screen_notice.hpp"

extern char** environ;

namespace rl::sdk {

Device::Device(World& world) : world_(world) {}

Device::~Device() {
    reapChildren();
}

Device* Device::current() {
    World* w = World::current();
    return w != nullptr ? &w->service<Device>() : nullptr;
}

// ---------------------------------------------------------------- network

bool Device::interfacesUp() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* i = list; i != nullptr && !up; i = i->ifa_next) {
        if (i->ifa_addr == nullptr) continue;
        const int family = i->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = i->ifa_flags;
        up = (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0 && (flags & IFF_LOOPBACK) == 0;
    }
    freeifaddrs(list);
    return up;
}

bool Device::networkReachable() {
    if (networkOverride_) return *networkOverride_;
    if (world_.headless) return true;
    // Asked several times in one start-up; the interfaces do not change that fast.
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (cachedAt_ < 0 || now - cachedAt_ >= 1.0) {
        cachedUp_ = interfacesUp();
        cachedAt_ = now;
    }
    return cachedUp_;
}

// ---------------------------------------------------------------- addresses

bool Device::isOpenableUrl(std::string_view url) {
    if (url.empty() || url.size() > 2048) return false;
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f) return false; // spaces and control characters
    }
    auto startsWithNoCase = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char a = url[i];
            if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
            if (a != prefix[i]) return false;
        }
        return true;
    };
    std::size_t hostStart = 0;
    if (startsWithNoCase("https://"))
        hostStart = 8;
    else if (startsWithNoCase("http://"))
        hostStart = 7;
    else
        return false;
    // A host must follow the scheme.
    return hostStart < url.size() && url[hostStart] != '/' && url[hostStart] != '?' && url[hostStart] != '#';
}

bool Device::openURL(const std::string& url) {
    if (!isOpenableUrl(url)) {
        log::warning("Refusing to open \"" + url + "\": only http and https addresses are opened");
        return false;
    }
    opened_.push_back({++urlSeq_, url});
    log::info("Opening URL " + url);
    if (browserOverride_ == false) {
        noBrowser(url);
        return true;
    }
    if (world_.headless) return true;
    reapChildren();
    // Started directly, never through a shell: the address is one argument and nothing in it is
    // interpreted.
    std::string program = "xdg-open";
    std::string arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log::warning(std::string("Could not start xdg-open: ") + std::strerror(rc));
        noBrowser(url);
        return true; // the game asked; the desktop could not answer
    }
    children_.push_back({static_cast<int>(pid), url});
    return true;
}

void Device::noBrowser(const std::string& url) {
    log::warning("No web browser opened " + url);
    world_.service<ui::ScreenNotice>().show(
        "No web browser could open the link on this computer.\nIts address: " + url);
}

void Device::pollOpeners() {
    if (children_.empty()) return;
    std::vector<std::string> failed;
    std::erase_if(children_, [&failed](const Opener& o) {
        int status = 0;
        const pid_t r = waitpid(static_cast<pid_t>(o.pid), &status, WNOHANG);
        if (r == static_cast<pid_t>(o.pid)) {
            // xdg-open ends in failure when it finds nothing to open the address with.
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed.push_back(o.url);
            return true;
        }
        return r < 0 && errno == ECHILD;
    });
    for (const std::string& url : failed)
        noBrowser(url);
}

void Device::reapChildren() {
    std::erase_if(children_, [](const Opener& o) {
        int status = 0;
        const pid_t r = waitpid(static_cast<pid_t>(o.pid), &status, WNOHANG);
        return r == static_cast<pid_t>(o.pid) || (r < 0 && errno == ECHILD);
    });
}

std::vector<std::string> Device::urlsSinceMark() const {
    std::vector<std::string> out;
    for (std::size_t i = urlMark_; i < opened_.size(); ++i)
        out.push_back(opened_[i].url);
    return out;
}

// ---------------------------------------------------------------- quit, accelerometer

void Device::requestQuit() {
    log::info("Quit requested");
    world_.quitRequested = true;
}

bool Device::quitRequested() const {
    return world_.quitRequested;
}

Vec3 Device::acceleration() const {
    return world_.input().acceleration();
}

void Device::setAcceleration(Vec3 a) {
    world_.input().setAcceleration(a);
}

} // namespace rl::sdk
