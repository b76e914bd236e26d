// The settings resource "Orvo Ids": loaded once, placeholders when missing or of another type.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ads/orvo_settings.hpp"
#include "platform/core/world.hpp"
#include "platform/scene/assets.hpp"

using namespace rl;

namespace {

// Points the content folder at a temporary one for the test's lifetime.
class SettingsContent : public ::testing::Test {
protected:
    // The order matters: the folder must exist and the variable must point at it before fresh()
    // runs, so that the next getter loads from the temporary folder.
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        dir = std::filesystem::temp_directory_path() / ("redline_ads_settings_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "settings");
        const char* old = std::getenv("REDLINE_CONTENT_DIR");
        // Copied into a string at once, since setenv may invalidate the pointer that getenv
        // returned.
        if (old != nullptr) previous = old;
        ::setenv("REDLINE_CONTENT_DIR", dir.c_str(), 1);
        fresh();
    }
    void TearDown() override {
        // An empty string means there was no earlier value to put back, so the variable is
        // removed.
        if (previous.empty())
            ::unsetenv("REDLINE_CONTENT_DIR");
        else
            ::setenv("REDLINE_CONTENT_DIR", previous.c_str(), 1);
        // Drops what was read from the temporary folder, so later tests do not see it.
        fresh();
        std::filesystem::remove_all(dir);
    }
    // Both have to go: the asset cache could hand back an old resource, and the settings instance
    // would go on answering without loading again.
    static void fresh() {
        assets::clearCache();
        OrvoSettings::resetInstance();
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // getter reads it. Opening it truncates the file, so each call replaces the last text.
    void write(const std::string& text) { std::ofstream(dir / "settings" / "Orvo Ids.json") << text; }

    std::filesystem::path dir;
    std::string previous;
};

TEST_F(SettingsContent, MissingResourceGivesPlaceholdersAndTheSameObjectEachTime) {
    EXPECT_EQ(OrvoSettings::getANDROID_PACKAGE(), "ANDROID_PACKAGE");
    EXPECT_EQ(OrvoSettings::getAPPLICATION_UPLOAD_BRAND_ANDROID(), Brand::Orvo);
    EXPECT_EQ(OrvoSettings::getAD_UNIT_ID_REWARDED_VIDEO_ANDROID(), "AD_UNIT_ID_REWARDED_VIDEO_ANDROID");
    EXPECT_EQ(OrvoSettings::getRATE_US_WP8_URL(), "RATE_US_WP8_URL");
    const OrvoSettings* first = OrvoSettings::instanceAddress();
    EXPECT_EQ(OrvoSettings::instanceAddress(), first);
}

TEST_F(SettingsContent, FieldsAndBrandsAreReadFromTheResource) {
    // A brand may be given by name or by number: "Orvo3" reads as Brand::Orvo3 and 2 as
    // Brand::Orvo2.
    write(R"({ "type": "OrvoSettings", "fields": {
        "APPLICATION_UPLOAD_BRAND_ANDROID": "Orvo3", "APPLICATION_UPLOAD_BRAND_IOS": 2,
        "ANDROID_PACKAGE": "com.example.game", "CORVA_ADS_ANDROID": "42" } })");
    EXPECT_EQ(OrvoSettings::getAPPLICATION_UPLOAD_BRAND_ANDROID(), Brand::Orvo3);
    EXPECT_EQ(OrvoSettings::getAPPLICATION_UPLOAD_BRAND_IOS(), Brand::Orvo2);
    EXPECT_EQ(OrvoSettings::getANDROID_PACKAGE(), "com.example.game");
    EXPECT_EQ(OrvoSettings::getCORVA_ADS_ANDROID(), "42");
    EXPECT_EQ(OrvoSettings::getNAME(), "NAME") << "fields left out keep their placeholder";
}

TEST_F(SettingsContent, BadResourcesFallBackToPlaceholders) {
    const char* bad[] = {
        R"({ "type": "SomethingElse", "fields": { "ANDROID_PACKAGE": "x" } })", // another kind of settings
        R"({ "fields": { "ANDROID_PACKAGE": "x" } })",                          // no type
        R"({ "type": "OrvoSettings", "fields": { "ANDROID_PAKAGE": "x" } })",   // unknown field
        R"({ "type": "OrvoSettings", "fields": { "ANDROID_PACKAGE": 7 } })",    // wrong kind
        R"({ "type": "OrvoSettings", "fields": { "APPLICATION_UPLOAD_BRAND_ANDROID": 9 } })",
        R"({ "type": "OrvoSettings", "fields": )", // broken JSON
    };
    for (const char* text : bad) {
        // Without this the settings made from the first bad text would stay in use and the later
        // texts would not be read.
        fresh();
        write(text);
        EXPECT_EQ(OrvoSettings::getANDROID_PACKAGE(), "ANDROID_PACKAGE") << text;
        // This is the check that matters for brand 9, since that text leaves the package name
        // alone.
        EXPECT_EQ(OrvoSettings::getAPPLICATION_UPLOAD_BRAND_ANDROID(), Brand::Orvo) << text;
    }
}

TEST_F(SettingsContent, SettersWriteIntoTheInstanceInUse) {
    // No resource was written, so the setters change an instance full of placeholders. TearDown
    // resets it, which keeps "Renamed" out of other tests.
    OrvoSettings::SetNAME("Renamed");
    OrvoSettings::SetAPPLICATION_UPLOAD_BRAND_ANDROID(Brand::Orvo5);
    EXPECT_EQ(OrvoSettings::getNAME(), "Renamed");
    EXPECT_EQ(OrvoSettings::getAPPLICATION_UPLOAD_BRAND_ANDROID(), Brand::Orvo5);
}

// A plain test without the fixture, so the content folder is the one the process was given, not a
// temporary one.
TEST(SettingsShipped, TheGamesResourceLoadsWithEveryLink) {
    assets::clearCache();
    OrvoSettings::resetInstance();
    // A missing or rejected resource would give the placeholder, so any other value shows that the
    // file was accepted.
    EXPECT_NE(OrvoSettings::getANDROID_PACKAGE(), "ANDROID_PACKAGE");
    for (const std::string& url :
         {OrvoSettings::getSTORE_URL(), OrvoSettings::getSOCIAL_PAGE_URL(),
          OrvoSettings::getMICROBLOG_PAGE_URL(), OrvoSettings::getPRIVACY_POLICY_URL_ORVO(),
          OrvoSettings::getPRIVACY_POLICY_URL_ORVO1()})
        EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
    OrvoSettings::resetInstance();
}

} // namespace
