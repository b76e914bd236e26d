#include "platform/sdk/device.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <algorithm>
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

namespace {

bool startsWithNoCase(std::string_view s, std::string_view lowerPrefix) {
    if (s.size() < lowerPrefix.size()) return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
        char a = s[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != lowerPrefix[i]) return false;
    }
    return true;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isLetterOrDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A host name of letters, digits and hyphens in dot-separated labels (internationalised names come
// in their ASCII form), or an IPv4 address, which has the same characters.
bool isHostName(std::string_view h) {
    if (h.empty() || h.size() > 253) return false;
    std::size_t start = 0;
    while (start <= h.size()) {
        const std::size_t dot = std::min(h.find('.', start), h.size());
        const std::string_view label = h.substr(start, dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (const char c : label)
            if (!isLetterOrDigit(c) && c != '-') return false;
        start = dot + 1;
    }
    return true;
}

// "[" IPv6 address "]": hexadecimal groups, colons and a dotted IPv4 tail.
bool isBracketedAddress(std::string_view h) {
    if (h.size() < 4 || h.front() != '[' || h.back() != ']') return false;
    bool colon = false;
    for (const char c : h.substr(1, h.size() - 2)) {
        if (c == ':')
            colon = true;
        else if (!isHex(c) && c != '.')
            return false;
    }
    return colon;
}

// The next code point of valid UTF-8 at `i` (advanced past it); -1 for bytes that are not.
long nextCodePoint(std::string_view s, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t extra = 0;
    if (lead >= 0xc2 && lead <= 0xdf)
        extra = 1;
    else if (lead >= 0xe0 && lead <= 0xef)
        extra = 2;
    else if (lead >= 0xf0 && lead <= 0xf4)
        extra = 3;
    else
        return -1;
    if (i + extra >= s.size()) return -1;
    long cp = lead & (0x3f >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xc0) != 0x80) return -1;
        cp = (cp << 6) | (c & 0x3f);
    }
    // Overlong forms and surrogates say nothing a plain form could not, except to hide something.
    static constexpr long kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return -1;
    i += extra + 1;
    return cp;
}

// Characters that change how the address reads without being seen: controls (C0, DEL, C1), the
// bidirectional marks, embeddings, overrides and isolates, and spaces.
bool isHiddenOrSpace(long cp) {
    return cp <= 0x20 || (cp >= 0x7f && cp <= 0x9f) || cp == 0x061c || cp == 0x200e || cp == 0x200f ||
           (cp >= 0x202a && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x00a0 || cp == 0xfeff;
}

} // namespace

bool Device::isOpenableUrl(std::string_view url) {
    if (url.empty() || url.size() > 2048) return false;
    for (std::size_t i = 0; i < url.size();) {
        const long cp = nextCodePoint(url, i);
        // A backslash reads as a slash to some browsers and so can move where the host ends.
        if (cp < 0 || isHiddenOrSpace(cp) || cp == '\\') return false;
    }
    std::size_t hostStart = 0;
    if (startsWithNoCase(url, "https://"))
        hostStart = 8;
    else if (startsWithNoCase(url, "http://"))
        hostStart = 7;
    else
        return false;
    const std::size_t hostEnd = std::min(url.find_first_of("/?#", hostStart), url.size());
    std::string_view authority = url.substr(hostStart, hostEnd - hostStart);
    // No user information ("user:password@"): it makes an address look like another host's.
    if (authority.find('@') != std::string_view::npos) return false;
    const std::size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5) return false;
        long n = 0;
        for (const char c : port) {
            if (!isDigit(c)) return false;
            n = n * 10 + (c - '0');
        }
        if (n < 1 || n > 65535) return false;
        authority = authority.substr(0, colon);
    }
    return isHostName(authority) || isBracketedAddress(authority);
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
