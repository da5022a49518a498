/*
 * Describes the ad settings as document fields, picks the ad unit for the running platform and
 * checks the SDK key. Both platforms' IDs stay side by side in one settings object, and the choice
 * is made anew at each call. ValidateData leaves the form of a key to IsSdkKey and accepts an
 * empty key itself.
 */
#include "game/analytics/ads_settings.h"

#include "engine/io/app_services.h"
#include "engine/io/fields.h"

#include <algorithm>

// Documents name the type "AdsSettings", without its namespace.
using Quelbo::Analytics::AdsSettings;

NB_FIELDS(AdsSettings, NB_GROUP("Ad units:"), NB_FIELD(AndroidInterstitialID),
          NB_FIELD(AndroidRewardID), NB_FIELD(IosInterstitialID), NB_FIELD(IosRewardID),
          NB_GROUP("Interstitial pacing:"), NB_FIELD(TimeBetweenInterstitial),
          NB_FIELD(MinLevelForInterstitial), NB_GROUP("Ad mediation SDK:"), NB_FIELD(SdkKey))

namespace Quelbo::Analytics {

// The reference points into this object, so it must not outlive the settings. Every platform other
// than kIos gets the Android ID.
const std::string& AdsSettings::InterstitialID() const {
    return engine::App().Platform() == engine::AppServices::kIos ? IosInterstitialID
                                                                 : AndroidInterstitialID;
}

const std::string& AdsSettings::RewardID() const {
    return engine::App().Platform() == engine::AppServices::kIos ? IosRewardID : AndroidRewardID;
}

bool AdsSettings::IsSdkKey(std::string_view key) {
    // The size is compared first, so a key of the wrong length is refused without looking at its
    // characters.
    return key.size() == kSdkKeyLength && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
           });
}

engine::Result<void> AdsSettings::ValidateData(const AdsSettings& settings,
                                               const engine::JsonReader& fields) {
    if (settings.SdkKey.empty() || IsSdkKey(settings.SdkKey)) return {};
    // The message describes the value without quoting it: the key is a secret.
    return fields.Field("SdkKey").Error(
        "SdkKey must be the ad account's SDK key, " + std::to_string(kSdkKeyLength) +
        " letters, digits, \"-\" or \"_\" (found " + std::to_string(settings.SdkKey.size()) +
        " characters" +
        (settings.SdkKey.size() == kSdkKeyLength ? ", some of them not allowed" : "") +
        "), or empty to leave the ads off");
}

} // namespace Quelbo::Analytics
