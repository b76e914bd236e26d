// Store and social links: the brand table, the rate page and the opened addresses.
#include "ads/ad_initializer.hpp"
#include "ads/orvo_settings.hpp"
#include "ads_fixture.hpp"
#include "platform/scene/assets.hpp"

using namespace rl;

namespace {

class AdLinks : public test::AdsWorld {
protected:
    std::vector<std::string> opened() { return device().urlsSinceMark(); }
    // The setters write into the cached resource: drop it so later tests read the file again.
    static void freshSettings() {
        assets::clearCache();
        OrvoSettings::resetInstance();
    }
};

TEST_F(AdLinks, MoreGamesAndPrivacyFollowTheBrand) {
    const std::string first = "/store/apps/developer?id=Orvo+Games+Studio";
    const std::string second = "/store/apps/developer?id=Orvo+Mobile+Apps";
    struct Case {
        Brand brand;
        std::string moreGames; // contained in the opened address
        std::string privacy;   // empty: nothing opens
    };
    const Case cases[] = {
        {Brand::Orvo, first, OrvoSettings::getPRIVACY_POLICY_URL_ORVO()},
        {Brand::Orvo1, second, OrvoSettings::getPRIVACY_POLICY_URL_ORVO1()},
        {Brand::Orvo2, second, ""},
        {Brand::Orvo3, second, ""},
        {Brand::Orvo4, second, ""},
        {Brand::Orvo5, second, ""},
    };
    for (const Case& c : cases) {
        AdInitializer::ApplicationUploadBrand = c.brand;
        markNow();
        AdInitializer::MoreAppsButtonPress();
        AdInitializer::PrivacyPolicyButtonClick();
        const auto urls = opened();
        ASSERT_EQ(urls.size(), c.privacy.empty() ? 1u : 2u) << static_cast<int>(c.brand);
        EXPECT_EQ(urls[0], OrvoSettings::getSTORE_URL() + c.moreGames);
        if (!c.privacy.empty()) {
            EXPECT_EQ(urls[1], c.privacy);
        }
    }
    AdInitializer::ApplicationUploadBrand = static_cast<Brand>(9);
    markNow();
    AdInitializer::MoreAppsButtonPress();
    EXPECT_TRUE(opened().empty()) << "an unknown brand opens nothing";
}

TEST_F(AdLinks, BeforeAnyManagerTheBrandIsTheFirstPublisher) {
    AdInitializer::MoreAppsButtonPress();
    ASSERT_EQ(opened().size(), 1u);
    EXPECT_NE(opened()[0].find("id=Orvo+Games+Studio"), std::string::npos);
}

TEST_F(AdLinks, RateSocialAndGetters) {
    AdInitializer::RateUsButtonPress();
    AdInitializer::FBButtonClick();
    AdInitializer::TwitterButtonClick();
    AdInitializer::YoutubeButtonClick();
    AdInitializer::GPlusButtonClick();
    const std::vector<std::string> want = {
        OrvoSettings::getSTORE_URL() + "/store/apps/details?id=" + OrvoSettings::getANDROID_PACKAGE(),
        OrvoSettings::getSOCIAL_PAGE_URL(), OrvoSettings::getMICROBLOG_PAGE_URL()};
    EXPECT_EQ(opened(), want);
    EXPECT_EQ(AdInitializer::GetbundleIdentifier(), OrvoSettings::getANDROID_PACKAGE());
    EXPECT_EQ(AdInitializer::GetbundleVersion(), OrvoSettings::getBUNDLE_VERSION());
    EXPECT_EQ(AdInitializer::GetproductName(), OrvoSettings::getNAME());
}

TEST_F(AdLinks, QueryTextsCannotAddParameters) {
    OrvoSettings::SetANDROID_PACKAGE("a&b=c d");
    EXPECT_EQ(AdInitializer::rateUsUrl(),
              OrvoSettings::getSTORE_URL() + "/store/apps/details?id=a%26b%3Dc+d");
    freshSettings();
}

TEST_F(AdLinks, WithoutSettingsTheRatePageNamesThePlaceholderAndIsNotOpened) {
    OrvoSettings::SetSTORE_URL("STORE_URL");
    OrvoSettings::SetANDROID_PACKAGE("ANDROID_PACKAGE");
    EXPECT_EQ(AdInitializer::rateUsUrl(), "STORE_URL/store/apps/details?id=ANDROID_PACKAGE");
    AdInitializer::RateUsButtonPress();
    EXPECT_TRUE(opened().empty()) << "a build without its settings has no store address to open";
    EXPECT_EQ(logged("Refusing to open"), 1u);
    freshSettings();
}

} // namespace
