// The store and social links of the ad manager: more games, rate, social pages, privacy policy.
// Every address comes from the settings resource; opening one goes through the device, which
// opens only http and https addresses.
#include <string_view>
#include <utility>

#include "ads/ad_initializer.hpp"
#include "ads/orvo_settings.hpp"
#include "platform/core/log.hpp"
#include "platform/sdk/device.hpp"

namespace rl {

namespace {
// A query value: letters, digits and "-._~" stay, a space becomes "+", anything else is escaped,
// so no account or package text can add parameters or leave the query.
std::string queryValue(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string developerPage(const std::string& account) {
    return OrvoSettings::getSTORE_URL() + "/store/apps/developer?id=" + queryValue(account);
}

void open(const std::string& url) {
    if (url.empty()) return;
    if (sdk::Device* d = sdk::Device::current()) d->openURL(url);
}
} // namespace

void AdInitializer::ensureLinks() {
    if (linksReady) return;
    linksReady = true;
    MORE_APPS_URL_Orvo = developerPage(OrvoSettings::getMORE_APPS_ACCOUNT_ORVO());
    const std::string other = developerPage(OrvoSettings::getMORE_APPS_ACCOUNT_OTHER());
    MORE_APPS_URL_Orvo1 = other;
    MORE_APPS_URL_Orvo4 = other;
    MORE_APPS_URL_Orvo3 = other;
    MORE_APPS_URL_Orvo2 = other;
    MORE_APPS_URL_Orvo5 = other;
}

std::string AdInitializer::moreAppsUrl(Brand brand) {
    ensureLinks();
    // Compared in this order; at most one matches.
    const std::pair<Brand, const std::string*> table[] = {
        {Brand::Orvo1, &MORE_APPS_URL_Orvo1}, {Brand::Orvo, &MORE_APPS_URL_Orvo},
        {Brand::Orvo3, &MORE_APPS_URL_Orvo3}, {Brand::Orvo4, &MORE_APPS_URL_Orvo4},
        {Brand::Orvo2, &MORE_APPS_URL_Orvo2}, {Brand::Orvo5, &MORE_APPS_URL_Orvo5},
    };
    for (const auto& [b, url] : table)
        if (b == brand) return *url;
    return {};
}

std::string AdInitializer::rateUsUrl() {
    return OrvoSettings::getSTORE_URL() +
           "/store/apps/details?id=" + queryValue(OrvoSettings::getANDROID_PACKAGE());
}

std::string AdInitializer::privacyPolicyUrl(Brand brand) {
    // Only the first two publishers have a policy of their own.
    if (brand == Brand::Orvo) return OrvoSettings::getPRIVACY_POLICY_URL_ORVO();
    if (brand == Brand::Orvo1) return OrvoSettings::getPRIVACY_POLICY_URL_ORVO1();
    return {};
}

void AdInitializer::MoreAppsButtonPress() {
    open(moreAppsUrl(ApplicationUploadBrand));
}
void AdInitializer::RateUsButtonPress() {
    open(rateUsUrl());
}
void AdInitializer::FBButtonClick() {
    open(OrvoSettings::getSOCIAL_PAGE_URL());
}
void AdInitializer::TwitterButtonClick() {
    open(OrvoSettings::getMICROBLOG_PAGE_URL());
}
void AdInitializer::PrivacyPolicyButtonClick() {
    open(privacyPolicyUrl(ApplicationUploadBrand));
}

std::string AdInitializer::GetbundleIdentifier() {
    return OrvoSettings::getANDROID_PACKAGE();
}
std::string AdInitializer::GetbundleVersion() {
    return OrvoSettings::getBUNDLE_VERSION();
}
std::string AdInitializer::GetproductName() {
    return OrvoSettings::getNAME();
}

} // namespace rl
