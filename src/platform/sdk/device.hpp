#pragma once
// The device the game runs on: network reachability, opening an address in the browser, the quit
// request, the screen-sleep setting and the accelerometer.
//
// Reachability: in a window, a real check (an interface other than loopback is up and has an
// address), re-checked at most once a second; headless, the network is on so that runs do not
// depend on the machine. Either can be overridden (`device network on|off`).
// Opening an address: only well-formed http and https addresses (isOpenableUrl); in a
// window "xdg-open" is started directly with the address as its argument (no shell); headless the
// address is only logged. Every opened address is recorded for `expect url`. When no browser can
// open it (xdg-open missing, or ending in failure, or `device browser off`), the player is told so
// on screen, with the address (ui::ScreenNotice).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"

namespace rl {
class World;
}

namespace rl::sdk {

class Device {
public:
    explicit Device(World& world);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The device of the current world (created on first use); null without a world.
    static Device* current();

    // ---- network
    [[nodiscard]] bool networkReachable();
    void setNetworkOverride(std::optional<bool> on) { networkOverride_ = on; }
    [[nodiscard]] std::optional<bool> networkOverride() const { return networkOverride_; }
    // The real check, whatever the mode or the override.
    [[nodiscard]] static bool interfacesUp();

    // ---- addresses
    // True when the address was accepted (and, in a window, handed to the desktop).
    bool openURL(const std::string& url);
    // Whether a web browser is there to open addresses: unset, the desktop decides (a window) or
    // every address opens (headless); false, none is (tests).
    void setBrowserOverride(std::optional<bool> on) { browserOverride_ = on; }
    // Once a frame in a window: openers that have ended; one that failed tells the player.
    void pollOpeners();
    // An address this device agrees to open, at most 2048 characters: http:// or https://, then a
    // host of letters, digits, hyphens and dots in labels (or a bracketed IPv6 address), an optional
    // port 1..65535, no user information ("name@"), no backslash, valid UTF-8 throughout with no
    // spaces, control characters (C0, DEL, C1) or bidirectional marks, embeddings, overrides and
    // isolates.
    [[nodiscard]] static bool isOpenableUrl(std::string_view url);
    struct OpenedUrl {
        std::uint64_t seq = 0;
        std::string url;
    };
    [[nodiscard]] const std::vector<OpenedUrl>& openedUrls() const { return opened_; }
    void mark() { urlMark_ = opened_.size(); }
    [[nodiscard]] std::vector<std::string> urlsSinceMark() const;

    // ---- quit
    void requestQuit();
    [[nodiscard]] bool quitRequested() const;

    // ---- screen sleep: seconds of idle before the screen sleeps; kNeverSleep keeps it awake.
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;
    void setSleepTimeout(int t) { sleepTimeout_ = t; }
    [[nodiscard]] int sleepTimeout() const { return sleepTimeout_; }

    // ---- accelerometer, in g (x right, y up, z out of the screen), passed through the input state
    [[nodiscard]] Vec3 acceleration() const;
    void setAcceleration(Vec3 a);

private:
    void reapChildren();
    void noBrowser(const std::string& url);

    World& world_;
    std::optional<bool> networkOverride_;
    bool cachedUp_ = false;
    double cachedAt_ = -1;
    std::vector<OpenedUrl> opened_;
    std::size_t urlMark_ = 0;
    std::uint64_t urlSeq_ = 0;
    struct Opener {
        int pid;
        std::string url;
    };
    std::vector<Opener> children_; // started openers not yet reaped
    std::optional<bool> browserOverride_;
    int sleepTimeout_ = kSystemSetting;
};

} // namespace rl::sdk
