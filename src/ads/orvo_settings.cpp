#include "ads/orvo_settings.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/scene/assets.hpp"

namespace rl {

namespace {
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
std::unique_ptr<OrvoSettings> g_fallback;  // the default object when no resource serves

const bool g_reset = [] {
    World::addStaticReset(&OrvoSettings::resetInstance);
    return true;
}();

// One field from its JSON value, by the field's registered kind. False with `error` set.
bool setField(const FieldInfo& f, void* obj, const nlohmann::json& v, std::string& error) {
    SlotRef slot{&f.ops, f.address(obj), {}};
    if (f.ops.kind == FieldKind::String) {
        if (!v.is_string()) {
            error = "a text is expected";
            return false;
        }
        return writeSlot(slot, Value(v.get<std::string>()));
    }
    if (f.ops.kind == FieldKind::Enum) {
        int value = -1;
        if (v.is_number_integer()) {
            value = v.get<int>();
        } else if (v.is_string()) {
            const auto& names = f.ops.enumNames;
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i] == v.get<std::string>()) value = static_cast<int>(i);
        }
        if (value < 0 || value >= static_cast<int>(f.ops.enumNames.size())) {
            error = "not one of the brands Orvo .. Orvo5";
            return false;
        }
        return writeSlot(slot, Value(value));
    }
    error = "a field of an unsupported kind";
    return false;
}

// Settings resources: content/settings/<name>.json, an object { "type": T, "fields": { ... } }.
// A file of another type, an unknown field or a value of the wrong kind refuses the whole file.
std::unique_ptr<Asset> loadSettings(const std::string& name, std::string& error) {
    const std::string path = assets::contentDir() + "/settings/" + name + ".json";
    std::ifstream in(path);
    if (!in) {
        error = "no settings file " + path;
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = path + ": not a JSON object";
        return nullptr;
    }
    const auto type = doc.find("type");
    if (type == doc.end() || !type->is_string() || type->get<std::string>() != "OrvoSettings") {
        error = path + ": \"type\" is not a known settings type";
        return nullptr;
    }
    const TypeInfo* info = TypeRegistry::instance().find("OrvoSettings");
    auto settings = std::make_unique<OrvoSettings>();
    const auto fields = doc.find("fields");
    if (fields != doc.end()) {
        if (!fields->is_object()) {
            error = path + ": \"fields\" is not an object";
            return nullptr;
        }
        for (const auto& [key, value] : fields->items()) {
            const FieldInfo* f = info != nullptr ? info->field(key) : nullptr;
            if (f == nullptr) {
                error = path + ": field \"" + key + "\": unknown field";
                return nullptr;
            }
            std::string why;
            if (!setField(*f, settings.get(), value, why)) {
                error = path + ": field \"" + key + "\": " + why;
                return nullptr;
            }
        }
    }
    return settings;
}

// If another module registered the kind first, its loader serves it and the fallback applies.
const bool g_loader = assets::registerLoader(OrvoSettings::kKind, &loadSettings);
} // namespace

OrvoSettings& OrvoSettings::Instance() {
    if (OrvoSettings* s = g_instance.get()) return *s;
    if (g_fallback) return *g_fallback;
    std::string error;
    if (auto* loaded = assets::load<OrvoSettings>(cbSettingsAssetName, error)) {
        g_instance = loaded;
        return *loaded;
    }
    if (!error.empty()) log::warning("settings \"" + std::string(cbSettingsAssetName) + "\": " + error);
    // Not saved anywhere: the placeholders serve for the rest of the run.
    g_fallback = std::make_unique<OrvoSettings>();
    return *g_fallback;
}

void OrvoSettings::resetInstance() {
    g_instance.reset();
    g_fallback.reset();
}

} // namespace rl
