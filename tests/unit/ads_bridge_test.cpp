// The ad bridge to a host application: the shared registry of the host's three callbacks, the
// game's operations that call them (or only log without them), a second registration replacing
// the first, and the desktop runner's host putting the networks' overlays up.
#include <functional>
#include <string>
#include <vector>

#include "ads/sorel_wp8.hpp"
#include "ads_fixture.hpp"
#include "platform/sdk/ad_manager_wp8.hpp"
#include "platform/sdk/desktop_ad_host.hpp"

using namespace rl;
using rl::sdk::AdFormat;

namespace {

// lines() keeps the order and exact text of the log, so a test can compare the whole sequence and
// fail on an extra line as well as on a missing one.
class AdBridge : public test::AdsWorld {
protected:
    // The text of every log line since the fixture's mark.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const LogLine& l : log::since(mark))
            out.push_back(l.text);
        return out;
    }
    AdManagerWP8& bridge() { return AdManagerWP8::sharedManager(); }
};

// The registry is one object for the whole process, so this holds only if callbacks set by other
// tests are cleared before it runs.
TEST_F(AdBridge, TheRegistryIsSharedAndStartsEmpty) {
    EXPECT_EQ(&AdManagerWP8::sharedManager(), &AdManagerWP8::sharedManager());
    EXPECT_FALSE(bridge().getShowInterstitialDelegate());
    EXPECT_FALSE(bridge().getBannerHideEventDelegate());
    EXPECT_FALSE(bridge().getBannerShowEventDelegate());
}

TEST_F(AdBridge, WithoutAHostEachOperationOnlyWritesItsLines) {
    SorelWP8::pubID = "pub-7";
    SorelWP8::showSorelInterstitial();
    SorelWP8::hideBanner();
    SorelWP8::showBanner();
    // The trailing spaces are part of the expected text.
    const std::vector<std::string> want = {"Id = pub-7", "Showing Sorel interstitial through the host",
                                           "Hide banner called ", "Show banner called "};
    EXPECT_EQ(lines(), want);
    EXPECT_TRUE(net().shownSinceMark().empty());
}

TEST_F(AdBridge, TheHostsCallbacksAreCalledWithThePublisher) {
    // The callbacks below hold this vector by reference, so they must not be called once the test
    // has returned.
    std::vector<std::string> calls;
    bridge().setShowInterstitialInitDelegate(
        [&](const std::string& s) { calls.push_back("interstitial " + s); });
    bridge().setBannerHideEventDelegate([&] { calls.push_back("hide"); });
    bridge().setBannerShowEventDelegate([&] { calls.push_back("show"); });
    SorelWP8::pubID = "pub-7";
    SorelWP8::showSorelInterstitial();
    SorelWP8::hideBanner();
    SorelWP8::showBanner();
    EXPECT_EQ(calls, (std::vector<std::string>{"interstitial pub-7", "hide", "show"}));
    // Only hiding the banner writes extra lines when a callback is set; the other two operations
    // log just what they log without a host.
    const std::vector<std::string> want = {"Id = pub-7",
                                           "Showing Sorel interstitial through the host",
                                           "Hide banner called ",
                                           " event delegate condition = true",
                                           "Invoke event delegate",
                                           "Show banner called "};
    EXPECT_EQ(lines(), want);
}

TEST_F(AdBridge, ASecondRegistrationReplacesTheFirst) {
    // Pairs the way to register a callback with the game operation that calls it, so one loop can
    // put all three through the same check.
    struct Kind {
        const char* name;
        std::function<void(std::function<void()>)> set;
        std::function<void()> call;
    };
    const std::vector<Kind> kinds = {
        {"interstitial",
         [&](std::function<void()> f) {
             // This callback alone takes the publisher id, so it is wrapped to fit the shape the
             // other two share.
             bridge().setShowInterstitialInitDelegate([f](const std::string&) { f(); });
         },
         &SorelWP8::showSorelInterstitial},
        {"hide", [&](std::function<void()> f) { bridge().setBannerHideEventDelegate(f); },
         &SorelWP8::hideBanner},
        {"show", [&](std::function<void()> f) { bridge().setBannerShowEventDelegate(f); },
         &SorelWP8::showBanner},
    };
    for (const Kind& k : kinds) {
        int first = 0, second = 0;
        k.set([&] { ++first; });
        k.set([&] { ++second; });
        // Two calls tell more than one: a count of 2 shows that a registration outlasts its first
        // use, and 0 for the other that it was replaced, not added to.
        k.call();
        k.call();
        EXPECT_EQ(first, 0) << k.name;
        EXPECT_EQ(second, 2) << k.name;
    }
}

TEST_F(AdBridge, AFailingHostCallbackIsLoggedAndTheGameGoesOn) {
    bridge().setBannerHideEventDelegate([] { throw std::runtime_error("host gone"); });
    // The call has to return normally: an exception let through would end the test here, before
    // the log is checked.
    SorelWP8::hideBanner();
    EXPECT_EQ(logged("Error! host gone"), 1u);
    EXPECT_EQ(logged("Invoke event delegate"), 1u);
}

TEST_F(AdBridge, AFreshRunForgetsTheHost) {
    bridge().setBannerShowEventDelegate([] {});
    SorelWP8::pubID = "pub-7";
    // One reset must clear both the registered callback and the publisher id, which live in
    // different classes.
    World::resetStatics();
    EXPECT_FALSE(AdManagerWP8::sharedManager().getBannerShowEventDelegate());
    EXPECT_EQ(SorelWP8::pubID, "");
}

TEST_F(AdBridge, TheDesktopHostShowsTheOverlays) {
    sdk::installDesktopAdHost(world);
    // Marked after the host is installed, so that shownSinceMark() counts only what the calls
    // below put up.
    net().mark();
    SorelWP8::pubID = "pub-7";
    SorelWP8::showSorelInterstitial();
    ASSERT_TRUE(net().fullscreen().has_value());
    EXPECT_EQ(net().fullscreen()->format, AdFormat::FirstInterstitial);
    EXPECT_EQ(net().fullscreen()->duration, 0.0f); // a still ad: it waits for its close button
    EXPECT_EQ(logged("ad host: interstitial for publisher \"pub-7\""), 1u);
    // The interstitial has to go first, so that the later close() is left with the banner.
    ASSERT_TRUE(net().close());

    SorelWP8::showBanner();
    SorelWP8::showBanner(); // already up: still one banner
    ASSERT_EQ(net().visibleBanners().size(), 1u);
    EXPECT_EQ(net().visibleBanners()[0]->anchor, sdk::BannerAnchor::BottomCenter);
    // Two banner requests leave a single FirstBanner here, so the second put up nothing new, not
    // even a replacement.
    EXPECT_EQ(net().shownSinceMark(),
              (std::vector<AdFormat>{AdFormat::FirstInterstitial, AdFormat::FirstBanner}));
    SorelWP8::hideBanner();
    EXPECT_TRUE(net().visibleBanners().empty());
    SorelWP8::showBanner();
    EXPECT_EQ(net().visibleBanners().size(), 1u);
    // The banner's own close box takes it down; the next request puts it up again.
    ASSERT_TRUE(net().close());
    EXPECT_TRUE(net().visibleBanners().empty());
    // The host must notice that the banner was closed from its own box and not through
    // hideBanner(); if it still took it to be up, this request would be passed over like the
    // repeated one above.
    SorelWP8::showBanner();
    EXPECT_EQ(net().visibleBanners().size(), 1u);
}

} // namespace
