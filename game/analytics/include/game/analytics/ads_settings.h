#pragma once
// The ads manager's settings: the ad unit ids per platform, the interstitial pacing values and
// the ad mediation SDK's key. It is the data asset "_AdsSettings" ({"kind": "asset", "type":
// "AdsSettings", ...}), referenced by the scene's ads manager and read-only once loaded.
//
// The SDK key is a secret of the ad account: an 86-character token of letters, digits, "-" and
// "_". The shipped asset holds a placeholder that the simulated network accepts; a build for a
// real account sets the key here or, without touching the data, in the environment variable
// named by kSdkKeyVariable, which overrides it. The key is never written to the log. An empty
// key leaves the ads off; any other key must have the token's form.

#include "engine/io/content_error.h"
#include "engine/io/data_asset.h"
#include "engine/io/field_table_fwd.h"
#include "engine/io/json_document.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Quelbo::Analytics {

class AdsSettings : public engine::DataAsset {
public:
    static constexpr const char* kMenuEntry = "Data/AdsSettings";
    static constexpr const char* kDefaultName = "_AdsSettings";
    /// The environment variable whose value, when set, replaces SdkKey.
    static constexpr const char* kSdkKeyVariable = "NAVALBATTLE_ADS_SDK_KEY";
    /// Characters in an SDK key.
    static constexpr std::size_t kSdkKeyLength = 86;

    std::string AndroidInterstitialID;   ///< interstitial ad unit on every platform but iOS
    std::string AndroidRewardID;         ///< rewarded ad unit on every platform but iOS
    std::string IosInterstitialID;       ///< interstitial ad unit on iOS
    std::string IosRewardID;             ///< rewarded ad unit on iOS
    int32_t TimeBetweenInterstitial = 0; ///< seconds that must pass between two interstitials
    int32_t MinLevelForInterstitial = 0; ///< the player level from which interstitials show
    std::string SdkKey;                  ///< the SDK key (empty: ads off)

    /// The interstitial ad unit of the running platform (worked out at every call).
    const std::string& InterstitialID() const;
    /// The rewarded ad unit of the running platform (worked out at every call).
    const std::string& RewardID() const;

    /// True if `key` has the form of an SDK key: kSdkKeyLength letters, digits, "-" or "_".
    static bool IsSdkKey(std::string_view key);
    /// Refuses an SdkKey that is neither empty nor of the key's form (without showing it).
    static engine::Result<void> ValidateData(const AdsSettings& settings,
                                             const engine::JsonReader& fields);
};

} // namespace Quelbo::Analytics

NB_DECLARE_FIELDS(Quelbo::Analytics::AdsSettings)
