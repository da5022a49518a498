#pragma once
// Our ad mediation SDK: a local, simulated ad network with interstitial and rewarded ads per ad
// unit id. Every outcome comes from its settings (fill rate, load latency, display failure rate,
// how often the viewer watches to the end, click rate, ad duration) and a seeded generator, so a
// run with the same seed and the same calls replays exactly.
//
// Time is the caller's: requests take effect at the time of the last Update (or, with a clock
// set, at the clock's time: the game's frame time), and notifications are queued and delivered
// only from Update(nowSeconds), on the caller's (main) thread, in the order of their due times
// and, at equal times, the order in which they were queued.
// Notifications queued while Update delivers are held for the next Update, so a handler that
// asks again (a reload after a failure) never loops within one frame. For a rewarded ad that
// grants its reward, the received-reward notification always comes right before hidden.
//
// Per ad unit: a load request while a load is in flight joins it (one notification answers both);
// a load request while an ad is ready answers "loaded" again at the next Update. Showing consumes
// the ready ad. One ad is shown at a time. In manual-close mode a shown ad stays open until
// CloseShownAd is called (the window shows it as a full-screen panel the player closes).
// The SDK key is never logged in full. With the traffic log on, every request and every delivered
// notification is one log line with its time, so a tester can follow loads, retries and shows.
// One shared instance per run (held by the running runtime), used from the main thread only.

#include "engine/io/app_services.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sdk::ads {

/// What a rewarded ad grants.
struct Reward {
    std::string label;
    int32_t amount = 0;
};

/// Passed with the SDK-initialised notification.
struct SdkConfiguration {
    std::optional<bool> hasUserConsent; ///< consent as last set, absent if never set
};

enum class AdKind { Interstitial, Rewarded };

/// Error codes passed with the load-failed and failed-to-display notifications.
enum class ErrorCode : int32_t {
    NoFill = 1,           ///< the network had no ad for this request
    NotInitialized = 2,   ///< requested before the SDK-initialised notification
    NotReady = 3,         ///< show requested with no loaded ad for that ad unit
    DisplayFailed = 4,    ///< the ad was loaded but could not be shown
    AdAlreadyShowing = 5, ///< show requested while another ad is open
    InvalidAdUnit = 6,    ///< empty ad unit id
};

using SubscriptionId = uint64_t;
using InitializedHandler = std::function<void(const SdkConfiguration&)>;
using AdUnitHandler = std::function<void(const std::string& adUnitId)>;
using AdErrorHandler = std::function<void(const std::string& adUnitId, int32_t errorCode)>;
using RewardHandler = std::function<void(const std::string& adUnitId, const Reward& reward)>;

/// How the simulated network behaves. Rates are probabilities in [0, 1], times are seconds;
/// values outside those ranges are clamped.
struct SimulationSettings {
    double fillRate = 1.0;           ///< chance that a load finds an ad
    double loadLatencySeconds = 1.0; ///< from load request to loaded / load failed
    double initLatencySeconds = 0.0; ///< from Initialize to the SDK-initialised notification
    double displayFailureRate = 0.0; ///< chance that showing a loaded ad fails
    double watchToEndRate = 1.0;     ///< chance that the viewer watches to the end (reward)
    double clickRate = 0.0;          ///< chance that the viewer clicks a rewarded ad
    double adDurationSeconds = 3.0;  ///< from displayed to the end (early close: half of it)
    bool manualClose = false;        ///< shown ads stay open until CloseShownAd
    Reward reward{"reward", 1};      ///< what a rewarded ad grants
};

/// The ad currently open on screen.
struct ShownAd {
    AdKind kind = AdKind::Rewarded;
    std::string adUnitId;
    double displayedAtSeconds = 0.0;
    bool clicked = false;
};

class AdSdk {
public:
    /// The run's shared instance, created on first use in the running runtime and alive until
    /// that runtime is destroyed. Asserts when no runtime is running.
    static AdSdk& Instance();

    /// Each Subscribe adds a handler called from Update every time the notification occurs,
    /// after the handlers added earlier; returns an id for Unsubscribe.
    SubscriptionId SubscribeSdkInitialized(InitializedHandler handler);
    SubscriptionId SubscribeInterstitialLoaded(AdUnitHandler handler);
    SubscriptionId SubscribeInterstitialDisplayed(AdUnitHandler handler);
    SubscriptionId SubscribeInterstitialLoadFailed(AdErrorHandler handler);
    SubscriptionId SubscribeInterstitialFailedToDisplay(AdErrorHandler handler);
    SubscriptionId SubscribeInterstitialHidden(AdUnitHandler handler);
    SubscriptionId SubscribeRewardedAdLoaded(AdUnitHandler handler);
    SubscriptionId SubscribeRewardedAdLoadFailed(AdErrorHandler handler);
    SubscriptionId SubscribeRewardedAdFailedToDisplay(AdErrorHandler handler);
    SubscriptionId SubscribeRewardedAdDisplayed(AdUnitHandler handler);
    SubscriptionId SubscribeRewardedAdClicked(AdUnitHandler handler);
    SubscriptionId SubscribeRewardedAdHidden(AdUnitHandler handler);
    SubscriptionId SubscribeRewardedAdReceivedReward(RewardHandler handler);
    /// Removes a handler; unknown ids are ignored. Safe to call from inside a handler.
    void Unsubscribe(SubscriptionId id);

    /// Sets the SDK key (the caller's secret; only a short prefix is ever logged).
    void SetSdkKey(const std::string& key);
    /// Starts initialisation; the SDK-initialised notification follows after the init latency.
    /// Without a key it logs an error and does nothing; a second call is ignored.
    void Initialize();
    /// True once the SDK-initialised notification has been delivered.
    bool IsInitialized() const { return initialized_; }

    /// Requests an interstitial for `adUnitId`; loaded or load failed follows.
    void LoadInterstitial(const std::string& adUnitId);
    /// True while a loaded interstitial for `adUnitId` waits to be shown.
    bool IsInterstitialReady(const std::string& adUnitId) const;
    /// Requests a rewarded ad for `adUnitId`; loaded or load failed follows.
    void LoadRewardedAd(const std::string& adUnitId);
    /// True while a loaded rewarded ad for `adUnitId` waits to be shown.
    bool IsRewardedAdReady(const std::string& adUnitId) const;
    /// Shows the loaded interstitial: displayed then hidden, or failed to display.
    void ShowInterstitial(const std::string& adUnitId);
    /// Shows the loaded rewarded ad: displayed, maybe clicked, received reward (when watched to
    /// the end) and hidden; or failed to display.
    void ShowRewardedAd(const std::string& adUnitId);
    /// Records whether the user consents to personalised ads.
    void SetHasUserConsent(bool hasConsent);
    /// Consent as last set, absent if never set.
    std::optional<bool> UserConsent() const { return userConsent_; }

    /// Replaces the simulation settings (clamped); takes effect for later requests.
    void SetSettings(const SimulationSettings& settings);
    const SimulationSettings& Settings() const { return settings_; }
    /// Restarts the random sequence that decides fills, failures, clicks and watching.
    void SetSeed(uint64_t seed) { random_.Seed(seed); }
    /// Times requests by `clock` (seconds on the same scale as Update; never earlier than the
    /// last Update) instead of the last Update; an empty function goes back to the last Update.
    void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }
    /// Logs each request and each delivered notification as one line ("AdSdk [t=3.000] ...").
    void SetTrafficLog(bool on) { trafficLog_ = on; }
    /// True while the traffic log is on.
    bool TrafficLog() const { return trafficLog_; }

    /// Advances the SDK's clock to `nowSeconds` (a time earlier than the last one is treated as
    /// the last one) and delivers every notification due by then.
    void Update(double nowSeconds);
    /// Update(Now() + dtSeconds).
    void Advance(double dtSeconds) { Update(now_ + dtSeconds); }
    /// The time of the last Update, in seconds (0 before the first).
    double Now() const { return now_; }
    /// Number of notifications and steps still queued.
    std::size_t PendingCount() const { return queue_.size(); }

    /// The ad open on screen, if any (from its displayed notification to its hidden one).
    const std::optional<ShownAd>& CurrentShownAd() const { return shown_; }
    /// Closes the open ad at the next Update: a rewarded ad grants its reward first when
    /// `watchedToEnd`. Returns false when no ad is open.
    bool CloseShownAd(bool watchedToEnd);
    /// The viewer clicks the open rewarded ad (clicked follows at the next Update, once per ad).
    /// Returns false when no rewarded ad is open or it was already clicked.
    bool ClickShownAd();

    /// Back to a fresh SDK: no handlers, key, consent, ads or queued notifications, default
    /// settings and seed, no clock, traffic log off, time 0 (tests and tools that start over
    /// within one process). Subscription ids stay unique: an id from before never names a
    /// handler added after.
    void Reset();

private:
    struct RunInstance;
    AdSdk() = default;

    struct UnitState {
        bool loading = false;
        bool ready = false;
    };
    template <class Handler> struct HandlerList {
        std::vector<std::pair<SubscriptionId, Handler>> entries;
        template <class... Args> void Call(const Args&... args) const;
    };
    using Step = std::function<void(double dueSeconds)>; // runs at its due time

    template <class Handler> SubscriptionId Add(HandlerList<Handler>& list, Handler handler);
    void Schedule(double due, Step step);
    double Roll();
    std::map<std::string, UnitState>& Units(AdKind kind);
    const std::map<std::string, UnitState>& Units(AdKind kind) const;
    void Load(AdKind kind, const std::string& adUnitId);
    void Show(AdKind kind, const std::string& adUnitId);
    void FailLoad(AdKind kind, const std::string& adUnitId, ErrorCode code);
    void FailDisplay(AdKind kind, const std::string& adUnitId, ErrorCode code);
    void Finish(uint64_t showId, bool watchedToEnd, double at);
    double RequestTime() const;
    void LogRequest(const std::string& what) const;
    void LogNotification(double at, const std::string& what) const;

    HandlerList<InitializedHandler> onInitialized_;
    HandlerList<AdUnitHandler> onInterstitialLoaded_, onInterstitialDisplayed_,
        onInterstitialHidden_;
    HandlerList<AdErrorHandler> onInterstitialLoadFailed_, onInterstitialFailedToDisplay_;
    HandlerList<AdUnitHandler> onRewardedLoaded_, onRewardedDisplayed_, onRewardedClicked_,
        onRewardedHidden_;
    HandlerList<AdErrorHandler> onRewardedLoadFailed_, onRewardedFailedToDisplay_;
    HandlerList<RewardHandler> onRewardedReward_;
    SubscriptionId nextSubscription_ = 1;

    std::string sdkKey_;
    bool initializing_ = false;
    bool initialized_ = false;
    std::optional<bool> userConsent_;
    SimulationSettings settings_;
    engine::Random random_;
    std::function<double()> clock_;
    bool trafficLog_ = false;
    // When each ad unit's last load failed (traffic log: how long a retry waited).
    std::map<std::pair<AdKind, std::string>, double> lastLoadFailure_;

    std::map<std::string, UnitState> interstitials_, rewarded_;
    bool showPending_ = false; // a show was accepted and its displayed step is queued
    std::optional<ShownAd> shown_;
    uint64_t showId_ = 0;         // identifies the open ad, so a stale step does nothing
    bool closeRequested_ = false; // CloseShownAd was called for the open ad

    double now_ = 0.0;
    uint64_t nextSeq_ = 0;
    uint64_t generation_ = 0; // bumped by Reset, so steps of an earlier life stop
    std::map<std::pair<double, uint64_t>, Step> queue_;
};

} // namespace sdk::ads
