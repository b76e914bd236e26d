/*
 * Keeps one settings object behind static accessors, so callers need neither an instance nor a
 * setup step. Getters and setters go through the private Instance(), which loads or builds the
 * object on first use. Brands are returned by value and texts as references into that object. A
 * new setting needs a member with a default, a getter, a setter and a registration line in the
 * source file.
 */
#pragma once
// The build's identity for the stores and the ad networks, read from the settings resource
// "Orvo Ids" (content/settings/Orvo Ids.json). Without that resource, or when it is not a settings
// object of this type, every field holds its placeholder default: a text field its own name, a
// brand Orvo.
//
// Besides the identifiers the resource holds the link addresses: the store's address, the publisher
// accounts, the social pages and the privacy policies, so that none of them is written into code.
//
// The game only reads it; the setters exist for tooling and write into the instance in use.
#include <memory>
#include <string>

#include "ads/brand.hpp"
#include "platform/core/asset.hpp"

namespace rl {

// The fields are public because the registrar takes pointers to them and the loader fills them by
// name. Game code reads through the static getters, which pick the object in use; a separately
// constructed OrvoSettings holds only defaults and does not affect them.
class OrvoSettings : public Asset {
public:
    // One constant serves both static code, which has no object at hand, and the virtual
    // assetKind() below.
    static constexpr const char* kKind = "Settings";
    [[nodiscard]] const char* assetKind() const override { return kKind; }

    // A brand has no placeholder text to give away a missing resource: the default looks the same
    // as a resource that names Orvo.
    Brand APPLICATION_UPLOAD_BRAND_ANDROID = Brand::Orvo;
    Brand APPLICATION_UPLOAD_BRAND_IOS = Brand::Orvo;
    // A placeholder passes through the link builders like a real value. With nothing loaded, the
    // rate link becomes "STORE_URL/store/apps/details?id=ANDROID_PACKAGE", which has no http
    // scheme, so the device does not open it.
    std::string ANDROID_PACKAGE = "ANDROID_PACKAGE";
    std::string NAME = "NAME";
    std::string BUNDLE_VERSION = "BUNDLE_VERSION";
    std::string QUILL_API_ANDROID = "QUILL_API_ANDROID";
    // Also the starting game id of the banner test component, which copies it in its constructor.
    std::string CORVA_ADS_ANDROID = "CORVA_ADS_ANDROID";
    std::string CORVA_PROJECT_ID_ANDROID = "CORVA_PROJECT_ID_ANDROID";
    std::string SOREL_PROJECT_ID_ANDROID = "SOREL_PROJECT_ID_ANDROID";
    std::string AD_UNIT_ID_ANDROID = "AD_UNIT_ID_ANDROID";
    // The spelling INTERSTETIAL is also the name registered for this field, and resources are
    // filled by that name. Correcting it in one place only would leave the value at its default.
    std::string AD_UNIT_ID_INTERSTETIAL_ANDROID = "AD_UNIT_ID_INTERSTETIAL_ANDROID";
    std::string AD_UNIT_ID_REWARDED_VIDEO_ANDROID = "AD_UNIT_ID_REWARDED_VIDEO_ANDROID";
    std::string IOS_APP_ID = "IOS_APP_ID";
    std::string QUILL_API_IOS = "QUILL_API_IOS";
    std::string CORVA_ADS_IOS = "CORVA_ADS_IOS";
    std::string AD_UNIT_ID_IOS = "AD_UNIT_ID_IOS";
    std::string AD_UNIT_ID_INTERSTETIAL_IOS = "AD_UNIT_ID_INTERSTETIAL_IOS";
    std::string AD_UNIT_ID_REWARDED_VIDEO_IOS = "AD_UNIT_ID_REWARDED_VIDEO_IOS";
    std::string SOREL_PROJECT_ID_IOS = "SOREL_PROJECT_ID_IOS";
    std::string CORVA_PROJECT_ID_IOS = "CORVA_PROJECT_ID_IOS";
    std::string MARLO_ANALYTICS_TRACKER_ID_IOS = "MARLO_ANALYTICS_TRACKER_ID_IOS";
    std::string MARLO_ANALYTICS_TRACKER_ID_ANDROID = "MARLO_ANALYTICS_TRACKER_ID_ANDROID";
    std::string RATE_US_WP8_URL = "RATE_US_WP8_URL";
    // Link addresses.
    std::string STORE_URL = "STORE_URL"; // the store's address, scheme and host, without a trailing slash
    // Stored as plain text; the link builder escapes it. An account "My Studio" becomes
    // "id=My+Studio", so a value already escaped here would be escaped twice, "%20" turning into
    // "%2520".
    std::string MORE_APPS_ACCOUNT_ORVO =
        "MORE_APPS_ACCOUNT_ORVO"; // the publisher account of brand Orvo on the store
    // Shared by the five brands Orvo1 to Orvo5, whose more-apps links are therefore identical.
    std::string MORE_APPS_ACCOUNT_OTHER =
        "MORE_APPS_ACCOUNT_OTHER";                         // the publisher account of the other brands
    // Opened exactly as written, with nothing added or escaped, so it has to be a complete
    // address. An empty value makes the button do nothing.
    std::string SOCIAL_PAGE_URL = "SOCIAL_PAGE_URL";       // the studio's page on the social network
    std::string MICROBLOG_PAGE_URL = "MICROBLOG_PAGE_URL"; // the account page on the micro-blogging network
    // Used only when the upload brand is Orvo, as the next one is only for Orvo1. Brands Orvo2 to
    // Orvo5 get an empty address, and their privacy button opens nothing.
    std::string PRIVACY_POLICY_URL_ORVO = "PRIVACY_POLICY_URL_ORVO";   // the privacy policy of brand Orvo
    std::string PRIVACY_POLICY_URL_ORVO1 = "PRIVACY_POLICY_URL_ORVO1"; // the privacy policy of brand Orvo1

    // Whichever getter runs first triggers the load, so that call can take longer and may log the
    // warning about a missing resource.
    static Brand getAPPLICATION_UPLOAD_BRAND_ANDROID() { return Instance().APPLICATION_UPLOAD_BRAND_ANDROID; }
    static Brand getAPPLICATION_UPLOAD_BRAND_IOS() { return Instance().APPLICATION_UPLOAD_BRAND_IOS; }
    // The reference points into the object in use: a later setter call changes the text seen
    // through it, and resetInstance can leave it dangling. Copy the string to keep it longer.
    static const std::string& getANDROID_PACKAGE() { return Instance().ANDROID_PACKAGE; }
    static const std::string& getNAME() { return Instance().NAME; }
    static const std::string& getBUNDLE_VERSION() { return Instance().BUNDLE_VERSION; }
    static const std::string& getQUILL_API_ANDROID() { return Instance().QUILL_API_ANDROID; }
    static const std::string& getCORVA_ADS_ANDROID() { return Instance().CORVA_ADS_ANDROID; }
    static const std::string& getCORVA_PROJECT_ID_ANDROID() { return Instance().CORVA_PROJECT_ID_ANDROID; }
    static const std::string& getSOREL_PROJECT_ID_ANDROID() { return Instance().SOREL_PROJECT_ID_ANDROID; }
    static const std::string& getAD_UNIT_ID_ANDROID() { return Instance().AD_UNIT_ID_ANDROID; }
    static const std::string& getAD_UNIT_ID_INTERSTETIAL_ANDROID() {
        return Instance().AD_UNIT_ID_INTERSTETIAL_ANDROID;
    }
    // The rewarded-video component copies this at its Start, so it keeps that id until it starts
    // again.
    static const std::string& getAD_UNIT_ID_REWARDED_VIDEO_ANDROID() {
        return Instance().AD_UNIT_ID_REWARDED_VIDEO_ANDROID;
    }
    static const std::string& getIOS_APP_ID() { return Instance().IOS_APP_ID; }
    static const std::string& getQUILL_API_IOS() { return Instance().QUILL_API_IOS; }
    static const std::string& getCORVA_ADS_IOS() { return Instance().CORVA_ADS_IOS; }
    static const std::string& getAD_UNIT_ID_IOS() { return Instance().AD_UNIT_ID_IOS; }
    static const std::string& getAD_UNIT_ID_INTERSTETIAL_IOS() {
        return Instance().AD_UNIT_ID_INTERSTETIAL_IOS;
    }
    static const std::string& getAD_UNIT_ID_REWARDED_VIDEO_IOS() {
        return Instance().AD_UNIT_ID_REWARDED_VIDEO_IOS;
    }
    static const std::string& getSOREL_PROJECT_ID_IOS() { return Instance().SOREL_PROJECT_ID_IOS; }
    static const std::string& getCORVA_PROJECT_ID_IOS() { return Instance().CORVA_PROJECT_ID_IOS; }
    static const std::string& getMARLO_ANALYTICS_TRACKER_ID_IOS() {
        return Instance().MARLO_ANALYTICS_TRACKER_ID_IOS;
    }
    static const std::string& getMARLO_ANALYTICS_TRACKER_ID_ANDROID() {
        return Instance().MARLO_ANALYTICS_TRACKER_ID_ANDROID;
    }
    static const std::string& getRATE_US_WP8_URL() { return Instance().RATE_US_WP8_URL; }
    static const std::string& getSTORE_URL() { return Instance().STORE_URL; }
    static const std::string& getMORE_APPS_ACCOUNT_ORVO() { return Instance().MORE_APPS_ACCOUNT_ORVO; }
    static const std::string& getMORE_APPS_ACCOUNT_OTHER() { return Instance().MORE_APPS_ACCOUNT_OTHER; }
    static const std::string& getSOCIAL_PAGE_URL() { return Instance().SOCIAL_PAGE_URL; }
    static const std::string& getMICROBLOG_PAGE_URL() { return Instance().MICROBLOG_PAGE_URL; }
    static const std::string& getPRIVACY_POLICY_URL_ORVO() { return Instance().PRIVACY_POLICY_URL_ORVO; }
    static const std::string& getPRIVACY_POLICY_URL_ORVO1() { return Instance().PRIVACY_POLICY_URL_ORVO1; }

    // Like the other setters, it first obtains the object through Instance(), so setting before
    // any read loads the resource and then overwrites one field. The change lives in memory only
    // and is lost at resetInstance.
    static void SetAPPLICATION_UPLOAD_BRAND_ANDROID(Brand br) {
        Instance().APPLICATION_UPLOAD_BRAND_ANDROID = br;
        DirtyEditor();
    }
    static void SetAPPLICATION_UPLOAD_BRAND_IOS(Brand br) {
        Instance().APPLICATION_UPLOAD_BRAND_IOS = br;
        DirtyEditor();
    }
    // Takes effect on the next rate link, which is built afresh at each press, and on the next
    // bundle identifier read.
    static void SetANDROID_PACKAGE(const std::string& id) {
        Instance().ANDROID_PACKAGE = id;
        DirtyEditor();
    }
    static void SetNAME(const std::string& id) {
        Instance().NAME = id;
        DirtyEditor();
    }
    static void SetBUNDLE_VERSION(const std::string& id) {
        Instance().BUNDLE_VERSION = id;
        DirtyEditor();
    }
    static void SetQUILL_API_ANDROID(const std::string& id) {
        Instance().QUILL_API_ANDROID = id;
        DirtyEditor();
    }
    // Reaches only banner test components constructed afterwards; existing ones keep the id they
    // copied.
    static void SetCORVA_ADS_ANDROID(const std::string& id) {
        Instance().CORVA_ADS_ANDROID = id;
        DirtyEditor();
    }
    static void SetCORVA_PROJECT_ID_ANDROID(const std::string& id) {
        Instance().CORVA_PROJECT_ID_ANDROID = id;
        DirtyEditor();
    }
    static void SetSOREL_PROJECT_ID_ANDROID(const std::string& id) {
        Instance().SOREL_PROJECT_ID_ANDROID = id;
        DirtyEditor();
    }
    static void SetAD_UNIT_ID_ANDROID(const std::string& id) {
        Instance().AD_UNIT_ID_ANDROID = id;
        DirtyEditor();
    }
    static void SetAD_UNIT_ID_INTERSTETIAL_ANDROID(const std::string& id) {
        Instance().AD_UNIT_ID_INTERSTETIAL_ANDROID = id;
        DirtyEditor();
    }
    // A rewarded-video component that has already started keeps requesting with its earlier copy.
    static void SetAD_UNIT_ID_REWARDED_VIDEO_ANDROID(const std::string& id) {
        Instance().AD_UNIT_ID_REWARDED_VIDEO_ANDROID = id;
        DirtyEditor();
    }
    static void SetIOS_APP_ID(const std::string& id) {
        Instance().IOS_APP_ID = id;
        DirtyEditor();
    }
    static void SetQUILL_API_IOS(const std::string& id) {
        Instance().QUILL_API_IOS = id;
        DirtyEditor();
    }
    static void SetCORVA_ADS_IOS(const std::string& id) {
        Instance().CORVA_ADS_IOS = id;
        DirtyEditor();
    }
    static void SetAD_UNIT_ID_IOS(const std::string& id) {
        Instance().AD_UNIT_ID_IOS = id;
        DirtyEditor();
    }
    static void SetAD_UNIT_ID_INTERSTETIAL_IOS(const std::string& id) {
        Instance().AD_UNIT_ID_INTERSTETIAL_IOS = id;
        DirtyEditor();
    }
    static void SetAD_UNIT_ID_REWARDED_VIDEO_IOS(const std::string& id) {
        Instance().AD_UNIT_ID_REWARDED_VIDEO_IOS = id;
        DirtyEditor();
    }
    static void SetSOREL_PROJECT_ID_IOS(const std::string& id) {
        Instance().SOREL_PROJECT_ID_IOS = id;
        DirtyEditor();
    }
    static void SetCORVA_PROJECT_ID_IOS(const std::string& id) {
        Instance().CORVA_PROJECT_ID_IOS = id;
        DirtyEditor();
    }
    static void SetMARLO_ANALYTICS_TRACKER_ID_IOS(const std::string& id) {
        Instance().MARLO_ANALYTICS_TRACKER_ID_IOS = id;
        DirtyEditor();
    }
    static void SetMARLO_ANALYTICS_TRACKER_ID_ANDROID(const std::string& id) {
        Instance().MARLO_ANALYTICS_TRACKER_ID_ANDROID = id;
        DirtyEditor();
    }
    static void SetRATE_US_WP8_URL(const std::string& id) {
        Instance().RATE_US_WP8_URL = id;
        DirtyEditor();
    }
    // The rate link picks up the change at once, but the more-apps links are built a single time
    // by AdInitializer::ensureLinks. For those to see it, this has to run before the first
    // more-apps lookup.
    static void SetSTORE_URL(const std::string& id) {
        Instance().STORE_URL = id;
        DirtyEditor();
    }
    // Must also come before the more-apps links are first built, since AdInitializer keeps the
    // finished addresses, not the account.
    static void SetMORE_APPS_ACCOUNT_ORVO(const std::string& id) {
        Instance().MORE_APPS_ACCOUNT_ORVO = id;
        DirtyEditor();
    }
    static void SetMORE_APPS_ACCOUNT_OTHER(const std::string& id) {
        Instance().MORE_APPS_ACCOUNT_OTHER = id;
        DirtyEditor();
    }
    // Read at each press of the social button, so the next press opens the new address.
    static void SetSOCIAL_PAGE_URL(const std::string& id) {
        Instance().SOCIAL_PAGE_URL = id;
        DirtyEditor();
    }
    static void SetMICROBLOG_PAGE_URL(const std::string& id) {
        Instance().MICROBLOG_PAGE_URL = id;
        DirtyEditor();
    }
    // Takes effect at the next privacy press, because that address is looked up each time and not
    // kept.
    static void SetPRIVACY_POLICY_URL_ORVO(const std::string& id) {
        Instance().PRIVACY_POLICY_URL_ORVO = id;
        DirtyEditor();
    }
    static void SetPRIVACY_POLICY_URL_ORVO1(const std::string& id) {
        Instance().PRIVACY_POLICY_URL_ORVO1 = id;
        DirtyEditor();
    }

    // Forgets the instance in use, so the next getter loads the resource again (tests).
    static void resetInstance();
    // The object the getters read (for tests that compare identities).
    static const OrvoSettings* instanceAddress() { return &Instance(); }

private:
    // Names the asset tooling uses; the game uses only the asset name.
    static constexpr const char* cbSettingsAssetName = "Orvo Ids";
    static constexpr const char* cbSettingsPath = "Orvo/Resources";
    static constexpr const char* cbSettingsAssetExtension = ".asset";

    // Private, so outside code gets no writable reference to the whole object and changes single
    // fields through the setters. It returns a reference because there is always an object to
    // give, loaded or default.
    static OrvoSettings& Instance();
    // Called by each setter after its write. The body is empty, so a setter marks nothing as
    // changed and saves nothing.
    static void DirtyEditor() {}
};

} // namespace rl
