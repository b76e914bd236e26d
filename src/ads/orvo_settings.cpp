/*
 * Finds the settings object behind the getters and tells the loader how to fill it. The registrar
 * maps resource names to members, and registerSettingsType makes the type loadable. The first call
 * of Instance loads the resource or, failing that, builds a default object, and later calls return
 * the same one. These two globals are the only state, and resetInstance clears both.
 */
#include "ads/orvo_settings.hpp"

#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/scene/assets.hpp"

namespace rl {

namespace {
// Listed in the order of the Brand values, so that position and value agree: "Orvo2" is at index 2
// and Brand::Orvo2 is 2. A new brand goes at the same place in both.
const std::vector<std::string> kBrandNames = {"Orvo", "Orvo1", "Orvo2", "Orvo3", "Orvo4", "Orvo5"};

const Registrar<OrvoSettings> reg("OrvoSettings", [](TypeBuilder<OrvoSettings>& t) {
    t.field("APPLICATION_UPLOAD_BRAND_ANDROID", &OrvoSettings::APPLICATION_UPLOAD_BRAND_ANDROID, kBrandNames);
    t.field("APPLICATION_UPLOAD_BRAND_IOS", &OrvoSettings::APPLICATION_UPLOAD_BRAND_IOS, kBrandNames);
    t.field("ANDROID_PACKAGE", &OrvoSettings::ANDROID_PACKAGE);
    t.field("NAME", &OrvoSettings::NAME);
    t.field("BUNDLE_VERSION", &OrvoSettings::BUNDLE_VERSION);
    t.field("QUILL_API_ANDROID", &OrvoSettings::QUILL_API_ANDROID);
    t.field("CORVA_ADS_ANDROID", &OrvoSettings::CORVA_ADS_ANDROID);
    t.field("CORVA_PROJECT_ID_ANDROID", &OrvoSettings::CORVA_PROJECT_ID_ANDROID);
    t.field("SOREL_PROJECT_ID_ANDROID", &OrvoSettings::SOREL_PROJECT_ID_ANDROID);
    t.field("AD_UNIT_ID_ANDROID", &OrvoSettings::AD_UNIT_ID_ANDROID);
    t.field("AD_UNIT_ID_INTERSTETIAL_ANDROID", &OrvoSettings::AD_UNIT_ID_INTERSTETIAL_ANDROID);
    t.field("AD_UNIT_ID_REWARDED_VIDEO_ANDROID", &OrvoSettings::AD_UNIT_ID_REWARDED_VIDEO_ANDROID);
    t.field("IOS_APP_ID", &OrvoSettings::IOS_APP_ID);
    t.field("QUILL_API_IOS", &OrvoSettings::QUILL_API_IOS);
    t.field("CORVA_ADS_IOS", &OrvoSettings::CORVA_ADS_IOS);
    t.field("AD_UNIT_ID_IOS", &OrvoSettings::AD_UNIT_ID_IOS);
    t.field("AD_UNIT_ID_INTERSTETIAL_IOS", &OrvoSettings::AD_UNIT_ID_INTERSTETIAL_IOS);
    t.field("AD_UNIT_ID_REWARDED_VIDEO_IOS", &OrvoSettings::AD_UNIT_ID_REWARDED_VIDEO_IOS);
    t.field("SOREL_PROJECT_ID_IOS", &OrvoSettings::SOREL_PROJECT_ID_IOS);
    t.field("CORVA_PROJECT_ID_IOS", &OrvoSettings::CORVA_PROJECT_ID_IOS);
    t.field("MARLO_ANALYTICS_TRACKER_ID_IOS", &OrvoSettings::MARLO_ANALYTICS_TRACKER_ID_IOS);
    t.field("MARLO_ANALYTICS_TRACKER_ID_ANDROID", &OrvoSettings::MARLO_ANALYTICS_TRACKER_ID_ANDROID);
    t.field("RATE_US_WP8_URL", &OrvoSettings::RATE_US_WP8_URL);
    t.field("STORE_URL", &OrvoSettings::STORE_URL);
    t.field("MORE_APPS_ACCOUNT_ORVO", &OrvoSettings::MORE_APPS_ACCOUNT_ORVO);
    t.field("MORE_APPS_ACCOUNT_OTHER", &OrvoSettings::MORE_APPS_ACCOUNT_OTHER);
    t.field("SOCIAL_PAGE_URL", &OrvoSettings::SOCIAL_PAGE_URL);
    t.field("MICROBLOG_PAGE_URL", &OrvoSettings::MICROBLOG_PAGE_URL);
    t.field("PRIVACY_POLICY_URL_ORVO", &OrvoSettings::PRIVACY_POLICY_URL_ORVO);
    t.field("PRIVACY_POLICY_URL_ORVO1", &OrvoSettings::PRIVACY_POLICY_URL_ORVO1);
});

Ref<OrvoSettings> g_instance;
// Owned here, unlike a loaded object, which comes from the asset system.
std::unique_ptr<OrvoSettings> g_fallback; // the default object when no resource serves

// Registers the reset during static initialisation, so settings from one world's run do not carry
// over once the statics are reset.
const bool g_reset = [] {
    World::addStaticReset(&OrvoSettings::resetInstance);
    return true;
}();

// Filled from content/settings/<name>.json by the scene loader's settings loader, field by field
// as a scene's are.
const bool g_settingsType = assets::registerSettingsType<OrvoSettings>();
} // namespace

OrvoSettings& OrvoSettings::Instance() {
    if (OrvoSettings* s = g_instance.get()) return *s;
    // Checked before loading, so after one failed load later calls neither try the resource again
    // nor repeat the warning.
    if (g_fallback) return *g_fallback;
    std::string error;
    if (auto* loaded = assets::load<OrvoSettings>(cbSettingsAssetName, error)) {
        g_instance = loaded;
        return *loaded;
    }
    // An empty error text means the load gave no object and no reason; the defaults are then used
    // without a warning.
    if (!error.empty()) log::warning("settings \"" + std::string(cbSettingsAssetName) + "\": " + error);
    // Not saved anywhere: the placeholders serve for the rest of the run.
    g_fallback = std::make_unique<OrvoSettings>();
    return *g_fallback;
}

// Clearing both matters: with the fallback left in place, Instance would return it and never reach
// the load. This destroys the fallback, so text references taken from it are invalid afterwards.
void OrvoSettings::resetInstance() {
    g_instance.reset();
    g_fallback.reset();
}

} // namespace rl
