#pragma once
// Ads: the ads manager, a scene component that runs the ad mediation SDK for the game.
//
// The first manager created in the run is the instance (Instance) and survives scene loads;
// a manager that a later load brings destroys its own component on creation (its object stays).
// Before its first frame the instance sets the SDK key (from its settings, or the environment
// variable that overrides it) and initialises the SDK once. From the SDK-initialised
// notification on it keeps one interstitial and one rewarded ad loaded: a failed interstitial
// load raises retryAttempt and retries after 2^min(6, retryAttempt) seconds (2, 4, ... 64); a
// failed rewarded load retries after the same delay without raising the counter (1 second while
// no interstitial load has failed); a successful load of either kind resets the counter; and the
// LoadRW routine asks for a rewarded ad every 10 seconds while none is ready. Scheduled loads are
// never cancelled. Delays are seconds of scaled time.
//
// ShowRewardAd shows a ready rewarded ad and calls the requester back with its outcome; the SDK's
// notifications report "video_ads_started" and "video_ads_watch" with the request's placement
// while a request is current (see the handlers below). Every ad event carries "connection", the
// internet reachability at the moment of the report; the connection is never tested before
// loading or showing. Interstitials are paced by the player's level (PlayerStatistics), which the
// game must supply: without a level source CanShow and ShowInterstitial give the error "Setup
// Player Level source" to their caller and do nothing else.
//
// Consent: TermsOfServiceDialogClosed stores 1 under "accepted" in the library's preference store
// (GameAnalytics::Store) and gives the SDK consent; at application exit a missing or 0 flag tells
// the SDK there is no consent. Nothing else passes consent to the SDK. Main thread only: the SDK
// delivers its notifications there.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/io/content_error.h"
#include "engine/io/field_table_fwd.h"
#include "game/analytics/ads_request.h"
#include "game/analytics/ads_settings.h"
#include "sdk/ads/ad_sdk.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Quelbo::Analytics {

class Ads : public engine::Component {
    NB_COMPONENT(Ads, engine::Component)
    NB_FIELDS_FRIEND(Ads)
public:
    using AdsRequest = ::Quelbo::Analytics::AdsRequest;
    using Callback = AdsRequest::Callback;

    /// A static event without argument that listeners join and leave; it starts with one
    /// listener that does nothing.
    class StaticEvent {
    public:
        StaticEvent() {
            Join([] {});
        }
        /// Adds a listener after the others; returns the id that Leave takes.
        int Join(Callback listener) {
            listeners_.emplace_back(nextId_, std::move(listener));
            return nextId_++;
        }
        /// Removes a listener; unknown ids are ignored.
        void Leave(int id) {
            std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
        }
        /// Listeners joined and not left.
        std::size_t ListenerCount() const { return listeners_.size(); }

    private:
        std::vector<std::pair<int, Callback>> listeners_;
        int nextId_ = 0;
    };

    /// Preference store key of the consent flag (integer; 1 = accepted, 0 or missing = not).
    static constexpr const char* _accepted = "accepted";

    /// Listeners of a granted reward; nothing in the library raises it.
    static StaticEvent GetReward;
    /// Listeners of a dismissed rewarded ad; nothing in the library raises it.
    static StaticEvent RewardDismissed;

    /// The surviving manager of the current runtime's run. When none is stored (or it was
    /// destroyed) the first Ads among the runtime's loaded scene objects is stored and its object
    /// kept across scene loads; null when there is none, or no runtime is current.
    static Ads* Instance();

    /// Shows a rewarded ad if one is ready: reports "video_ads_available", makes a request with
    /// these callbacks (replacing any earlier one, whose callbacks are not called) and asks the
    /// SDK to show. True when the SDK was asked; false, with no request and no callback, when
    /// no rewarded ad was ready.
    bool ShowRewardAd(Callback onSuccess, Callback onDismiss, const std::string& placement,
                      Callback onError);
    /// Shows an interstitial when CanShow allows it and one is ready; `onHidden` is called when
    /// it closes. Reports "video_ads_available" once pacing allows a show. The error of
    /// PlayerStatistics::Level when the level cannot be read (nothing else happens then).
    engine::Result<bool> ShowInterstitial(Callback onHidden, const std::string& placement);
    /// True when pacing allows an interstitial now: the player level is at least
    /// MinLevelForInterstitial and TimeBetweenInterstitial seconds of unscaled time have passed
    /// since the last one shown. The error of PlayerStatistics::Level when the level cannot be
    /// read.
    engine::Result<bool> CanShow();
    /// True when the SDK holds a loaded interstitial for GetInterstitialID().
    bool IsInterstitialReady() const;
    /// True when the SDK holds a loaded rewarded ad for GetRewardID().
    bool IsRewardReady() const;
    /// The settings' interstitial ad unit of the running platform (empty without settings).
    std::string GetInterstitialID() const;
    /// The settings' rewarded ad unit of the running platform (empty without settings).
    std::string GetRewardID() const;
    /// False only while the device reports the internet as not reachable.
    bool IsInternetOk() const;

    /// Asks the SDK for an interstitial (a delayed-call target).
    void LoadInterstitial();
    /// Asks the SDK for a rewarded ad (a delayed-call target).
    void LoadRewardedAd();
    /// Subscribes the interstitial handlers and asks for the first interstitial.
    void InitializeInterstitialAds();
    /// Subscribes the rewarded handlers and asks for the first rewarded ad.
    void InitializeRewardedAds();
    /// Forever: asks for a rewarded ad unless one is ready, then waits 10 seconds.
    engine::Routine LoadRW();

    /// The terms of service were accepted: stores the flag and gives the SDK consent.
    void TermsOfServiceDialogClosed();
    /// Drops the current request without calling it back.
    void RewardAdsCompleted();

    /// The current request's callbacks; empty without a request.
    Callback rewardSuccessCallback() const;
    Callback rewardDismissedCallback() const;
    Callback rewardErrorCallback() const;

    /// The show request in progress, if any.
    const std::optional<AdsRequest>& currentRequest() const { return currentRequest_; }
    /// Failed interstitial loads since the last successful load of either kind.
    int32_t retryAttempt() const { return retryAttempt_; }
    /// Unscaled time of the last interstitial shown; negative infinity before one.
    float lastInterstialTime() const { return lastInterstialTime_; }
    /// The settings in use, or null.
    const AdsSettings* Settings() const { return settings.get(); }
    /// Replaces the settings (a manager built in code; documents set the field "settings").
    void SetSettings(std::shared_ptr<const AdsSettings> value) { settings = std::move(value); }
    /// The SDK key start-up uses: the environment variable's when it is set and has the key's
    /// form, else the settings' (empty without settings).
    std::string SdkKey() const;

    // SDK notification handlers. Their arguments are the SDK's and go unused.
    void OnSdkInitializedEvent(const sdk::ads::SdkConfiguration& configuration);
    void OnInterstitialLoadedEvent(const std::string& adUnitId);
    void OnInterstitialDisplayed(const std::string& adUnitId);
    void OnInterstitialFailedEvent(const std::string& adUnitId, int32_t errorCode);
    void InterstitialFailedToDisplayEvent(const std::string& adUnitId, int32_t errorCode);
    void OnInterstitialDismissedEvent(const std::string& adUnitId);
    void OnRewardedAdLoadedEvent(const std::string& adUnitId);
    void OnRewardedAdFailedEvent(const std::string& adUnitId, int32_t errorCode);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, int32_t errorCode);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId);
    void OnRewardedAdClickedEvent(const std::string& adUnitId);
    void OnRewardedAdDismissedEvent(const std::string& adUnitId);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId,
                                         const sdk::ads::Reward& reward);

    /// Unsubscribes from the SDK and the application exit.
    ~Ads() override;

protected:
    /// Keeps the first manager; a later one destroys its own component.
    void OnCreate() override;
    /// The instance sets the SDK key and initialises the SDK.
    void OnStart() override;

private:
    /// The application-exit step: no stored acceptance tells the SDK there is no consent.
    void OnApplicationExit();
    /// Drops the current request if it is still request number `serial` (a callback may have
    /// made a new one, which stays).
    void DropRequest(uint64_t serial);
    double RetryDelay() const;

    /// Ad unit ids, pacing and SDK key; set in the scene.
    std::shared_ptr<const AdsSettings> settings;
    int32_t retryAttempt_ = 0;
    std::optional<AdsRequest> currentRequest_;
    uint64_t requestSerial_ = 0; // numbers the requests, so a handler drops only its own
    float lastInterstialTime_ = -std::numeric_limits<float>::infinity();
    std::vector<sdk::ads::SubscriptionId> subscriptions_;
    int exitSubscription_ = 0; // 0: not subscribed
};

} // namespace Quelbo::Analytics

NB_DECLARE_FIELDS(Quelbo::Analytics::Ads)
