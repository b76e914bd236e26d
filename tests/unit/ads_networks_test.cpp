// The simulated ad networks: delayed loads, events on a later frame, readiness, the screen, the
// overlay, and the device's network, addresses and tilt.
#include <imgui.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ads_fixture.hpp"
#include "platform/input/input.hpp"
#include "platform/sdk/ad_overlay.hpp"
#include "platform/sdk/corva_ads.hpp"
#include "platform/sdk/sorel_ads.hpp"

using namespace rl;
using namespace rl::sdk;

namespace {

class Networks : public test::AdsWorld {};

TEST_F(Networks, InterstitialLoadsAfterTheDelayAndEventsComeOnALaterFrame) {
    sorel::MobileAds::Initialize("app");
    auto ad = sorel::InterstitialAd::Create("unit");
    int loaded = 0;
    int opened = 0;
    int closed = 0;
    ad->OnAdLoaded.subscribe([&] { ++loaded; });
    ad->OnAdOpening.subscribe([&] { ++opened; });
    ad->OnAdClosed.subscribe([&] { ++closed; });
    ad->LoadAd({});
    seconds(0.4);
    EXPECT_EQ(loaded, 0);
    seconds(0.2);
    EXPECT_EQ(loaded, 1);
    ASSERT_TRUE(ad->IsLoaded());
    ad->Show();
    EXPECT_EQ(opened, 0) << "never from inside the call";
    ASSERT_TRUE(net().fullscreen());
    frames(1);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(ad->IsLoaded());
    EXPECT_TRUE(net().close());
    EXPECT_EQ(closed, 0);
    frames(1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(net().fullscreen());
}

TEST_F(Networks, FirstNetworkLoadsFailWhenToldOfflineOrNotInitialised) {
    struct Case {
        bool init, online, ok;
        const char* message;
    };
    const Case cases[] = {{false, true, true, "not initialised"},
                          {true, false, true, "Network Error"},
                          {true, true, false, "No fill"},
                          {true, true, true, ""}};
    for (const Case& c : cases) {
        net().firstInitialized = c.init;
        device().setNetworkOverride(c.online);
        net().setFirstOutcome(FirstFormat::Interstitial, c.ok);
        auto ad = sorel::InterstitialAd::Create("unit");
        std::string failure = "-";
        ad->OnAdFailedToLoad.subscribe([&](const sorel::AdFailedToLoadEventArgs& a) { failure = a.Message; });
        ad->LoadAd({});
        seconds(1);
        if (*c.message == '\0') {
            EXPECT_TRUE(ad->IsLoaded());
            EXPECT_EQ(failure, "-");
        } else {
            EXPECT_FALSE(ad->IsLoaded());
            EXPECT_NE(failure.find(c.message), std::string::npos) << failure;
        }
    }
}

TEST_F(Networks, DestroyedAdsThrowAndDropTheirPendingLoad) {
    sorel::MobileAds::Initialize("app");
    auto ad = sorel::InterstitialAd::Create("unit");
    int loaded = 0;
    ad->OnAdLoaded.subscribe([&] { ++loaded; });
    ad->LoadAd({});
    ad->Destroy();
    seconds(1);
    EXPECT_EQ(loaded, 0);
    EXPECT_THROW(ad->Show(), AdError);
    EXPECT_THROW(ad->LoadAd({}), AdError);
}

TEST_F(Networks, SecondNetworkReadinessSimulatedAndPinned) {
    using corva::Advertisement::IsReady;
    EXPECT_FALSE(IsReady()) << "nothing before initialisation";
    net().setSecondReadiness(SecondPlacement::Video, Readiness::Ready);
    EXPECT_FALSE(IsReady()) << "not even when pinned";
    net().setSecondReadiness(SecondPlacement::Video, Readiness::Simulated);
    corva::Advertisement::Initialize("1", false);
    EXPECT_FALSE(IsReady("rewardedVideo"));
    seconds(0.6);
    EXPECT_TRUE(IsReady("rewardedVideo"));
    EXPECT_TRUE(IsReady("Banner"));
    EXPECT_FALSE(IsReady("nonsense"));

    std::vector<corva::ShowResult> results;
    corva::ShowOptions o;
    o.resultCallback = [&](corva::ShowResult r) { results.push_back(r); };
    corva::Advertisement::Show("rewardedVideo", o);
    EXPECT_FALSE(IsReady("rewardedVideo")) << "a shown video must refill";
    corva::Advertisement::Show("rewardedVideo", o); // another ad is on screen
    EXPECT_TRUE(net().finish());
    seconds(0.6);
    EXPECT_EQ(results,
              (std::vector<corva::ShowResult>{corva::ShowResult::Failed, corva::ShowResult::Finished}));
    EXPECT_TRUE(IsReady("rewardedVideo"));

    net().setSecondReadiness(SecondPlacement::Rewarded, Readiness::Unready);
    EXPECT_FALSE(IsReady("rewardedVideo"));
    device().setNetworkOverride(false);
    EXPECT_FALSE(IsReady()) << "an offline device has no fresh video";
}

TEST_F(Networks, InAWindowAVideoEndsWhenItsCountdownRunsOut) {
    world.headless = false;
    device().setNetworkOverride(true);
    corva::Advertisement::Initialize("1", false);
    net().setSecondReadiness(SecondPlacement::Rewarded, Readiness::Ready);
    std::vector<corva::ShowResult> results;
    corva::ShowOptions o;
    o.resultCallback = [&](corva::ShowResult r) { results.push_back(r); };
    corva::Advertisement::Show("rewardedVideo", o);
    seconds(net().videoLength - 1);
    ASSERT_TRUE(net().fullscreen());
    EXPECT_NEAR(net().fullscreen()->remaining, 1.0f, 0.05f);
    seconds(1.5);
    EXPECT_FALSE(net().fullscreen());
    EXPECT_EQ(results, std::vector<corva::ShowResult>{corva::ShowResult::Finished});
}

TEST_F(Networks, HeadlessAVideoWaitsForThePlayer) {
    corva::Advertisement::Initialize("1", false);
    net().setSecondReadiness(SecondPlacement::Video, Readiness::Ready);
    corva::Advertisement::Show();
    seconds(net().videoLength * 3);
    EXPECT_TRUE(net().fullscreen());
}

TEST_F(Networks, RewardedObjectRewardsOnlyAWatchedVideo) {
    sorel::MobileAds::Initialize("app");
    auto v = sorel::RewardBasedVideoAd::Instance();
    EXPECT_EQ(v, sorel::RewardBasedVideoAd::Instance()) << "one object for the run";
    int rewards = 0;
    int closes = 0;
    v->OnAdRewarded.subscribe([&](const sorel::Reward&) { ++rewards; });
    v->OnAdClosed.subscribe([&] { ++closes; });
    for (bool watch : {true, false}) {
        v->LoadAd({}, "unit");
        seconds(1);
        ASSERT_TRUE(v->IsLoaded());
        v->Show();
        EXPECT_TRUE(watch ? net().finish() : net().close());
        frames(2);
    }
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(closes, 2);
}

TEST_F(Networks, OverlayStateLayoutAndClicks) {
    sorel::MobileAds::Initialize("app");
    auto banner = sorel::BannerView::Create("unit", sorel::kBannerSize, sorel::AdPosition::TopLeft);
    banner->LoadAd({});
    auto ad = sorel::InterstitialAd::Create("unit");
    ad->LoadAd({});
    seconds(1);
    ad->Show();
    const Vec2 screen{1280, 720};
    AdOverlayState s = adOverlayState(world);
    ASSERT_TRUE(s.fullscreen);
    EXPECT_TRUE(s.blocksInput());
    ASSERT_EQ(s.banners.size(), 1u);
    EXPECT_EQ(s.banners[0].size.x, 320);
    EXPECT_EQ(s.banners[0].size.y, 50);
    AdOverlayLayout l = adOverlayLayout(s, screen);
    ASSERT_TRUE(l.close);
    EXPECT_FALSE(l.skip);
    EXPECT_EQ(l.banners[0].min.x, 0);
    EXPECT_EQ(l.banners[0].min.y, 0);

    EXPECT_TRUE(adOverlayClick(world, {640, 360}, screen)) << "the ad covers the game";
    EXPECT_TRUE(net().fullscreen());
    const Vec2 closeAt = (l.close->min + l.close->max) * 0.5f;
    EXPECT_TRUE(adOverlayClick(world, closeAt, screen));
    EXPECT_FALSE(net().fullscreen());

    s = adOverlayState(world);
    l = adOverlayLayout(s, screen);
    EXPECT_FALSE(adOverlayClick(world, {640, 360}, screen)) << "outside the banner the game gets the press";
    EXPECT_TRUE(adOverlayClick(world, (l.bannerClose[0].min + l.bannerClose[0].max) * 0.5f, screen));
    EXPECT_TRUE(adOverlayState(world).banners.empty());
}

TEST_F(Networks, BannersSitWhereTheirNetworkPutsThem) {
    const Vec2 screen{1280, 720};
    struct Case {
        BannerAnchor anchor;
        Vec2 topLeft;
    };
    const Case cases[] = {{BannerAnchor::TopLeft, {0, 0}},
                          {BannerAnchor::TopRight, {960, 0}},
                          {BannerAnchor::BottomCenter, {480, 670}},
                          {BannerAnchor::Center, {480, 335}}};
    for (const Case& c : cases) {
        AdOverlayState s;
        s.banners.push_back({AdFormat::SecondBanner, {320, 50}, c.anchor});
        const AdOverlayLayout l = adOverlayLayout(s, screen);
        EXPECT_EQ(l.banners[0].min, c.topLeft) << static_cast<int>(c.anchor);
        EXPECT_TRUE(l.banners[0].contains(l.bannerClose[0].min));
    }
    sorel::MobileAds::Initialize("app");
    auto bottom = sorel::BannerView::Create("unit", sorel::kBannerSize, sorel::AdPosition::BottomRight);
    bottom->LoadAd({});
    seconds(1);
    ASSERT_EQ(adOverlayState(world).banners.size(), 1u);
    EXPECT_EQ(adOverlayState(world).banners[0].anchor, BannerAnchor::BottomRight);
    corva::Advertisement::Initialize("1", false);
    corva::Advertisement::Banner::SetPosition(corva::BannerPosition::TopCenter);
    EXPECT_EQ(net().secondBanner->anchor, BannerAnchor::TopCenter);
}

TEST_F(Networks, OverlayDrawsIntoAnImGuiDrawList) {
    ImGuiContext* ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280, 720);
    unsigned char* pixels = nullptr;
    int w = 0;
    int h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ImGui::NewFrame();
    corva::Advertisement::Initialize("1", false);
    net().setSecondReadiness(SecondPlacement::Rewarded, Readiness::Ready);
    corva::Advertisement::Show("rewardedVideo");
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    const int before = dl->VtxBuffer.Size;
    drawAdOverlay(dl, adOverlayState(world), {1280, 720});
    EXPECT_GT(dl->VtxBuffer.Size, before);
    ImGui::EndFrame();
    ImGui::DestroyContext(ctx);
}

// ---------------------------------------------------------------- device

TEST(DeviceUrls, OnlyHttpAndHttpsAddressesWithAHostOpen) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://example.com/a?b=c", true},
        {"http://example.com", true},
        {"HTTPS://Example.com", true},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://exa mple.com", false},
        {"https://a.com/\n--x", false},
        {"-https://a.com", false},
        {"", false},
        {"xdg-open https://a.com", false},
        // Every address the game's settings hold opens.
        {"https://apps.orvostore.example/wp8/redline", true},
        {"https://orvogames.example/privacy-policy.html", true},
        {"https://example.com:8443/x", true},
        {"http://192.168.1.20:8080/", true},
        {"https://[2001:db8::1]/x", true},
        {"https://[2001:db8::1]:443", true},
        {"https://xn--bcher-kva.example/", true},
        {"https://example.com/straße?q=ü#frag", true},
        {"https://a-b.example.com?x", true},
        {"https://a.com#top", true},
        // A host must be there, and of host characters only.
        {"https://:80", false},
        {"https://:80/x", false},
        {"https://@", false},
        {"https://\\\\evil", false},
        {"https://\\evil.com", false},
        {"https://a.com\\@evil.com", false},
        {"https:\\\\evil.com", false},
        {"https://exa_mple.com", false},
        {"https://exa%2emple.com", false},
        {"https://bücher.example", false},
        {"https://a..com", false},
        {"https://.a.com", false},
        {"https://a.com.", false},
        {"https://-a.com", false},
        {"https://a-.com", false},
        {"https://a.com:", false},
        {"https://a.com:0", false},
        {"https://a.com:65536", false},
        {"https://a.com:80a", false},
        {"https://a.com:123456", false},
        {"https://[2001:db8::1", false},
        {"https://[]/", false},
        {"https://[zz::1]/", false},
        // No user information: it makes one host look like another.
        {"https://user@example.com", false},
        {"https://user:pass@example.com/", false},
        {"https://bank.example@evil.example/", false},
        // No controls, no bidirectional characters, no invisible spaces, valid UTF-8 only.
        {"https://a.com/\t", false},
        {"https://a.com/\x7f", false},
        {"https://a.com/\xc2\x85", false},                  // NEL (C1)
        {"https://a.com/\xe2\x80\xae/exe.txt", false},      // right-to-left override
        {"https://a.com/\xe2\x80\x8f", false},              // right-to-left mark
        {"https://a.com/\xe2\x81\xa6x\xe2\x81\xa9", false}, // left-to-right isolate
        {"https://a.com/\xd8\x9c", false},                  // Arabic letter mark
        {"https://a.com/\xc2\xa0", false},                  // no-break space
        {"https://a.com/\xef\xbb\xbf", false},              // zero-width no-break space
        {"https://a.com/\xc0\xaf", false},                  // overlong "/"
        {"https://a.com/\xed\xa0\x80", false},              // a surrogate
        {"https://a.com/\xe2\x80", false},                  // cut short
        {"https://a.com/\xff", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Device::isOpenableUrl(c.url), c.ok) << c.url;
    EXPECT_FALSE(Device::isOpenableUrl("https://a.com/" + std::string(3000, 'x')));
    EXPECT_FALSE(Device::isOpenableUrl(std::string("https://a.com/\0x", 16)));
    EXPECT_FALSE(Device::isOpenableUrl("https://" + std::string(254, 'a')));
    EXPECT_FALSE(Device::isOpenableUrl("https://" + std::string(64, 'a') + ".com"));
    EXPECT_TRUE(Device::isOpenableUrl("https://" + std::string(63, 'a') + ".com"));
}

class DeviceWorld : public test::AdsWorld {};

TEST_F(DeviceWorld, HeadlessAddressesAreLoggedAndRecorded) {
    EXPECT_TRUE(device().openURL("https://example.com/x"));
    EXPECT_FALSE(device().openURL("ftp://example.com/x"));
    EXPECT_EQ(device().urlsSinceMark(), std::vector<std::string>{"https://example.com/x"});
    EXPECT_EQ(logged("Opening URL https://example.com/x"), 1u);
    EXPECT_EQ(logged("Refusing to open"), 1u);
    device().mark();
    EXPECT_TRUE(device().urlsSinceMark().empty());
}

TEST_F(DeviceWorld, InAWindowTheAddressIsOneArgumentOfTheOpenerNeverAShellLine) {
    // A stand-in opener on PATH writes the argument it was given.
    const auto dir =
        std::filesystem::temp_directory_path() / ("redline_opener_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto out = dir / "argument";
    const auto marker = dir / "ran-by-a-shell";
    {
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << out.string() << "'\n";
    }
    std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    world.headless = false;

    const std::string url = "https://example.com/a?b=1;touch${IFS}" + marker.string() + "&c=$(touch${IFS}" +
                            marker.string() + ")";
    EXPECT_TRUE(device().openURL(url));
    std::string got;
    for (int i = 0; i < 200 && got.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        got = text.str();
    }
    ::setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(got, url);
    EXPECT_FALSE(std::filesystem::exists(marker));
    std::filesystem::remove_all(dir);
}

TEST_F(DeviceWorld, NetworkIsOnHeadlessAndFollowsTheOverride) {
    EXPECT_TRUE(device().networkReachable());
    device().setNetworkOverride(false);
    EXPECT_FALSE(device().networkReachable());
    device().setNetworkOverride(std::nullopt);
    world.headless = false;
    EXPECT_EQ(device().networkReachable(), Device::interfacesUp()) << "a window asks the machine";
}

TEST_F(DeviceWorld, TiltQuitAndSleep) {
    device().setAcceleration({0.5f, -0.2f, -0.8f});
    EXPECT_FLOAT_EQ(world.input().acceleration().x, 0.5f);
    EXPECT_FLOAT_EQ(device().acceleration().z, -0.8f);
    EXPECT_FALSE(device().quitRequested());
    device().requestQuit();
    EXPECT_TRUE(world.quitRequested);
    EXPECT_EQ(device().sleepTimeout(), Device::kSystemSetting);
    AdInitializer& m = startManager();
    (void)m;
    EXPECT_EQ(device().sleepTimeout(), Device::kNeverSleep) << "the ad manager keeps the screen awake";
}

} // namespace
