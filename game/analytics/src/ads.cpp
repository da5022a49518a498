/*
 * Carries the ads manager from start-up to application exit. OnCreate settles which manager is the
 * instance, OnStart gives the SDK its key, and the SDK-initialised notification then subscribes
 * the ad handlers and starts the first loads. A show call stores one request with a serial number
 * before it asks the SDK; the display, click, reward and close handlers later read that request
 * for the placement and callbacks. Load handlers share one retry counter between both kinds of ad.
 * Handlers capture the manager itself, so each subscription id is kept for the destructor.
 */
#include "game/analytics/ads.h"

#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/io/app_services.h"
#include "engine/io/fields.h"
#include "engine/io/log.h"
#include "game/analytics/game_analytics.h"
#include "game/analytics/player_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Documents name the type "Ads", without its namespace.
using Quelbo::Analytics::Ads;

NB_DEFINE_COMPONENT(Ads, NB_METHOD(Ads, LoadInterstitial), NB_METHOD(Ads, LoadRewardedAd),
                    NB_METHOD(Ads, TermsOfServiceDialogClosed), NB_METHOD(Ads, RewardAdsCompleted),
                    NB_METHOD(Ads, LoadRW))
NB_FIELDS(Ads, NB_FIELD(settings), NB_STATE_AS(retryAttempt_, "retryAttempt"),
          NB_STATE_AS(lastInterstialTime_, "lastInterstialTime"))

namespace Quelbo::Analytics {
namespace {

// The run's instance, which survives scene loads.
struct RunInstance final : engine::RuntimeService {
    // Instance() tests this reference on each call, so a destroyed manager reads as null and leads
    // to a new search instead of a dangling pointer.
    engine::Ref<Ads> instance;
};

sdk::ads::AdSdk& Sdk() {
    return sdk::ads::AdSdk::Instance();
}

// Calling an empty std::function throws std::bad_function_call, so callbacks that the requester
// left out are skipped here.
void Call(const Ads::Callback& callback) {
    if (callback) callback();
}

} // namespace

Ads::StaticEvent Ads::GetReward;
Ads::StaticEvent Ads::RewardDismissed;

// The lookup also claims: when the slot is empty, the manager it finds is stored and kept across
// loads, so even a plain query can settle which manager is the instance.
Ads* Ads::Instance() {
    engine::Runtime* runtime = engine::Runtime::Current();
    if (!runtime) return nullptr;
    // Taken by reference, so the assignment further down fills the runtime's own slot and not a
    // local copy.
    engine::Ref<Ads>& instance = runtime->Service<RunInstance>().instance;
    if (Ads* stored = instance.Get()) return stored;
    Ads* found = runtime->scene().FindComponent<Ads>();
    if (!found) return nullptr;
    instance = found;
    runtime->scene().KeepAcrossLoads(found->gameObject());
    return found;
}

Ads::~Ads() {
    // The SDK's handlers capture this object, so they have to go before its memory does.
    for (sdk::ads::SubscriptionId id : subscriptions_)
        Sdk().Unsubscribe(id);
    // A manager that lost to the instance in OnCreate never subscribed to the exit, and its id is
    // still 0.
    if (exitSubscription_) engine::App().UnsubscribeExit(exitSubscription_);
}

void Ads::OnCreate() {
    // Returning here keeps a duplicate from subscribing to the exit, so the consent check runs
    // only for the instance.
    if (Instance() != this) {
        scene().Destroy(*this);
        return;
    }
    exitSubscription_ = engine::App().SubscribeExit([this] { OnApplicationExit(); });
}

void Ads::OnStart() {
    // A later copy is on its way out: only the instance starts the SDK, once.
    if (Instance() != this) return;
    // Subscribed before Initialize, so the notification cannot arrive while nobody listens.
    subscriptions_.push_back(Sdk().SubscribeSdkInitialized(
        [this](const sdk::ads::SdkConfiguration& c) { OnSdkInitializedEvent(c); }));
    const std::string key = SdkKey();
    // Without a key Initialize is not reached, so this method sets off no notification, no ad
    // handlers and no loads.
    if (key.empty()) {
        engine::Log::Error(std::string("Ads on '") + gameObject().name() +
                           "': no SDK key; set SdkKey in the ads settings" +
                           (settings ? " \"" + settings->assetPath() + "\"" : "") + " or " +
                           AdsSettings::kSdkKeyVariable + ". Ads stay off.");
        return;
    }
    // The key has to be in place before Initialize starts the SDK.
    Sdk().SetSdkKey(key);
    Sdk().Initialize();
}

std::string Ads::SdkKey() const {
    // getenv gives null for an unset variable; a variable set to an empty text counts as unset too
    // and falls through to the settings without an error.
    if (const char* fromEnvironment = std::getenv(AdsSettings::kSdkKeyVariable);
        fromEnvironment && *fromEnvironment) {
        if (AdsSettings::IsSdkKey(fromEnvironment)) return fromEnvironment;
        // The message names the variable and the expected form but leaves out the value, because a
        // mistyped key may still be close to the secret one.
        engine::Log::Error(std::string(AdsSettings::kSdkKeyVariable) + " is not an SDK key (" +
                           std::to_string(AdsSettings::kSdkKeyLength) +
                           " letters, digits, \"-\" or \"_\"); using the key of the ads settings");
    }
    return settings ? settings->SdkKey : std::string();
}

// Meant to run once per manager: each run would append another full set of ad handlers and start
// another LoadRW routine.
void Ads::OnSdkInitializedEvent(const sdk::ads::SdkConfiguration&) {
    InitializeInterstitialAds();
    InitializeRewardedAds();
    StartRoutine<&Ads::LoadRW>();
}

void Ads::InitializeInterstitialAds() {
    auto& sdk = Sdk();
    subscriptions_.push_back(sdk.SubscribeInterstitialLoaded(
        [this](const std::string& id) { OnInterstitialLoadedEvent(id); }));
    subscriptions_.push_back(sdk.SubscribeInterstitialDisplayed(
        [this](const std::string& id) { OnInterstitialDisplayed(id); }));
    subscriptions_.push_back(sdk.SubscribeInterstitialLoadFailed(
        [this](const std::string& id, int32_t code) { OnInterstitialFailedEvent(id, code); }));
    subscriptions_.push_back(
        sdk.SubscribeInterstitialFailedToDisplay([this](const std::string& id, int32_t code) {
            InterstitialFailedToDisplayEvent(id, code);
        }));
    subscriptions_.push_back(sdk.SubscribeInterstitialHidden(
        [this](const std::string& id) { OnInterstitialDismissedEvent(id); }));
    // The first load comes after the subscriptions, so its success or failure reaches the handlers
    // above.
    LoadInterstitial();
}

void Ads::InitializeRewardedAds() {
    auto& sdk = Sdk();
    subscriptions_.push_back(sdk.SubscribeRewardedAdLoaded(
        [this](const std::string& id) { OnRewardedAdLoadedEvent(id); }));
    subscriptions_.push_back(sdk.SubscribeRewardedAdLoadFailed(
        [this](const std::string& id, int32_t code) { OnRewardedAdFailedEvent(id, code); }));
    subscriptions_.push_back(
        sdk.SubscribeRewardedAdFailedToDisplay([this](const std::string& id, int32_t code) {
            OnRewardedAdFailedToDisplayEvent(id, code);
        }));
    subscriptions_.push_back(sdk.SubscribeRewardedAdDisplayed(
        [this](const std::string& id) { OnRewardedAdDisplayedEvent(id); }));
    subscriptions_.push_back(sdk.SubscribeRewardedAdClicked(
        [this](const std::string& id) { OnRewardedAdClickedEvent(id); }));
    subscriptions_.push_back(sdk.SubscribeRewardedAdHidden(
        [this](const std::string& id) { OnRewardedAdDismissedEvent(id); }));
    subscriptions_.push_back(sdk.SubscribeRewardedAdReceivedReward(
        [this](const std::string& id, const sdk::ads::Reward& r) {
            OnRewardedAdReceivedRewardEvent(id, r);
        }));
    LoadRewardedAd();
}

// Works beside the retries of OnRewardedAdFailedEvent and does not look at them, so a request from
// here may fall between two retries.
engine::Routine Ads::LoadRW() {
    while (true) {
        if (!IsRewardReady()) LoadRewardedAd();
        // The wait hands control back to the engine; without it the loop would never return.
        co_await engine::WaitSeconds{10};
    }
}

void Ads::LoadInterstitial() {
    Sdk().LoadInterstitial(GetInterstitialID());
}

void Ads::LoadRewardedAd() {
    Sdk().LoadRewardedAd(GetRewardID());
}

bool Ads::IsInterstitialReady() const {
    return Sdk().IsInterstitialReady(GetInterstitialID());
}

bool Ads::IsRewardReady() const {
    return Sdk().IsRewardedAdReady(GetRewardID());
}

std::string Ads::GetInterstitialID() const {
    return settings ? settings->InterstitialID() : std::string();
}

std::string Ads::GetRewardID() const {
    return settings ? settings->RewardID() : std::string();
}

bool Ads::IsInternetOk() const {
    return engine::App().IsInternetReachable();
}

// The cap applies to the exponent, not to the counter: after a seventh failure in a row
// retryAttempt_ is 7, but the delay is still 2^6 = 64 seconds.
double Ads::RetryDelay() const {
    return std::pow(2.0, std::min(6, retryAttempt_));
}

// ---- Showing ----

bool Ads::ShowRewardAd(Callback onSuccess, Callback onDismiss, const std::string& placement,
                       Callback onError) {
    // Read once, so the reported result and the decision to show agree.
    const bool ready = IsRewardReady();
    GameAnalytics::Instance().VideoAdsAvailable(AdType::rewarded, placement,
                                                ready ? AdResult::success : AdResult::not_available,
                                                IsInternetOk());
    // Leaves before the request is touched, so an earlier request stays current when no ad is
    // ready.
    if (!ready) return false;
    AdsRequest request;
    request.Placement = placement;
    request.SuccessCallback = std::move(onSuccess);
    request.DismissedCallback = std::move(onDismiss);
    request.ErrorCallback = std::move(onError);
    // Stored before the SDK is asked to show, so the handlers find the placement and callbacks
    // however soon they are notified.
    currentRequest_ = std::move(request);
    ++requestSerial_;
    Sdk().ShowRewardedAd(GetRewardID());
    return true;
}

engine::Result<bool> Ads::CanShow() {
    engine::Result<int32_t> level = PlayerStats::PlayerStatistics::Level();
    if (!level) return level.error();
    // Without settings both limits are 0, so a non-negative level passes and no pause is needed.
    const int32_t minLevel = settings ? settings->MinLevelForInterstitial : 0;
    const double pause = settings ? settings->TimeBetweenInterstitial : 0;
    if (level.value() < minLevel) return false;
    // Before the first interstitial the last time is negative infinity, so the difference is
    // infinite and passes. With a pause of 30 and the last one at 100, time 129 gives 29 and
    // refuses, while 130 gives 30 and allows.
    return time().unscaledTime - static_cast<double>(lastInterstialTime_) >= pause;
}

engine::Result<bool> Ads::ShowInterstitial(Callback onHidden, const std::string& placement) {
    engine::Result<bool> allowed = CanShow();
    // Both the level error and a plain refusal go back unchanged, before any event is reported.
    if (!allowed || !allowed.value()) return allowed;
    const bool ready = IsInterstitialReady();
    GameAnalytics::Instance().VideoAdsAvailable(AdType::interstitial, placement,
                                                ready ? AdResult::success : AdResult::not_available,
                                                IsInternetOk());
    // The pacing clock has not been touched yet, so a try without a loaded ad does not delay the
    // next one.
    if (!ready) return false;
    AdsRequest request;
    request.Placement = placement;
    request.HiddenCallback = std::move(onHidden);
    currentRequest_ = std::move(request);
    ++requestSerial_;
    // The pause counts from the moment the SDK is asked to show, not from the display or the
    // close.
    lastInterstialTime_ = static_cast<float>(time().unscaledTime);
    Sdk().ShowInterstitial(GetInterstitialID());
    return true;
}

// Example: a handler notes serial 4 and its callback starts a new show, which makes the serial 5.
// Since 4 no longer matches, the new request stays; without a new show the numbers match and the
// request is cleared.
void Ads::DropRequest(uint64_t serial) {
    if (serial == requestSerial_) currentRequest_.reset();
}

void Ads::RewardAdsCompleted() {
    currentRequest_.reset();
}

Ads::Callback Ads::rewardSuccessCallback() const {
    return currentRequest_ ? currentRequest_->SuccessCallback : Callback();
}

Ads::Callback Ads::rewardDismissedCallback() const {
    return currentRequest_ ? currentRequest_->DismissedCallback : Callback();
}

Ads::Callback Ads::rewardErrorCallback() const {
    return currentRequest_ ? currentRequest_->ErrorCallback : Callback();
}

// ---- Loads and their retries ----

void Ads::OnInterstitialLoadedEvent(const std::string&) {
    retryAttempt_ = 0;
}

void Ads::OnInterstitialFailedEvent(const std::string&, int32_t) {
    // Raised before the delay is worked out, so the first failure waits 2^1 = 2 seconds, not 1.
    ++retryAttempt_;
    CallLater<&Ads::LoadInterstitial>(RetryDelay());
}

void Ads::OnRewardedAdLoadedEvent(const std::string&) {
    // The counter is shared, so a loaded rewarded ad also brings the next interstitial retry back
    // to 2 seconds.
    retryAttempt_ = 0;
}

void Ads::OnRewardedAdFailedEvent(const std::string&, int32_t) {
    CallLater<&Ads::LoadRewardedAd>(RetryDelay());
}

// ---- Notifications after a show ----
// Each reports first, then calls back, then drops the request, then reloads. The callbacks are
// copied before they run: a callback may start a new show, which replaces the request.

void Ads::OnInterstitialDisplayed(const std::string&) {
    if (!currentRequest_) return;
    GameAnalytics::Instance().VideoAdsStarted(AdType::interstitial, currentRequest_->Placement,
                                              StartAdResult::start, IsInternetOk());
}

void Ads::InterstitialFailedToDisplayEvent(const std::string&, int32_t) {
    if (!currentRequest_) return;
    GameAnalytics::Instance().VideoAdsStarted(AdType::interstitial, currentRequest_->Placement,
                                              StartAdResult::cancel, IsInternetOk());
    LoadInterstitial();
}

void Ads::OnInterstitialDismissedEvent(const std::string&) {
    if (!currentRequest_) return;
    const uint64_t serial = requestSerial_;
    GameAnalytics::Instance().VideoAdsWatch(AdType::interstitial, currentRequest_->Placement,
                                            AdWatchResult::watched, IsInternetOk());
    // The temporary copy lives until the call returns, so a callback that replaces or clears the
    // request does not destroy the function it is running in.
    Call(Callback(currentRequest_->HiddenCallback));
    DropRequest(serial);
    LoadInterstitial();
}

void Ads::OnRewardedAdDisplayedEvent(const std::string&) {
    if (!currentRequest_) return;
    GameAnalytics::Instance().VideoAdsStarted(AdType::rewarded, currentRequest_->Placement,
                                              StartAdResult::start, IsInternetOk());
}

void Ads::OnRewardedAdClickedEvent(const std::string&) {
    // A click does not end the request: the reward or close that follows still needs its placement
    // and callbacks.
    if (!currentRequest_) return;
    GameAnalytics::Instance().VideoAdsWatch(AdType::rewarded, currentRequest_->Placement,
                                            AdWatchResult::clicked, IsInternetOk());
}

void Ads::OnRewardedAdReceivedRewardEvent(const std::string&, const sdk::ads::Reward&) {
    if (!currentRequest_) return;
    const uint64_t serial = requestSerial_;
    GameAnalytics::Instance().VideoAdsWatch(AdType::rewarded, currentRequest_->Placement,
                                            AdWatchResult::watched, IsInternetOk());
    Call(Callback(currentRequest_->SuccessCallback));
    // Dropping the request here tells the close handler that the reward was granted: when the ad
    // closes afterwards with no new request, it reports no "canceled" and calls no
    // DismissedCallback.
    DropRequest(serial);
}

void Ads::OnRewardedAdDismissedEvent(const std::string&) {
    // A request still current at the close means that no reward handler has used it up, so the ad
    // counts as canceled.
    if (currentRequest_) {
        const uint64_t serial = requestSerial_;
        GameAnalytics::Instance().VideoAdsWatch(AdType::rewarded, currentRequest_->Placement,
                                                AdWatchResult::canceled, IsInternetOk());
        Call(Callback(currentRequest_->DismissedCallback));
        DropRequest(serial);
    }
    // Outside the condition because after a granted reward the request is already gone, yet the
    // next ad must still be loaded.
    LoadRewardedAd();
}

void Ads::OnRewardedAdFailedToDisplayEvent(const std::string&, int32_t) {
    if (currentRequest_) {
        const uint64_t serial = requestSerial_;
        GameAnalytics::Instance().VideoAdsStarted(AdType::rewarded, currentRequest_->Placement,
                                                  StartAdResult::cancel, IsInternetOk());
        Call(Callback(currentRequest_->ErrorCallback));
        DropRequest(serial);
    }
    // Also runs without a request, for instance after RewardAdsCompleted, so a failed display
    // still leads to a new load.
    LoadRewardedAd();
}

// ---- Consent ----

void Ads::TermsOfServiceDialogClosed() {
    // OnApplicationExit reads this same key, so the stored 1 keeps it from withdrawing the consent
    // given below.
    GameAnalytics::Instance().Store().SetInt(_accepted, 1);
    Sdk().SetHasUserConsent(true);
}

void Ads::OnApplicationExit() {
    if (GameAnalytics::Instance().Store().GetInt(_accepted, 0) == 0) Sdk().SetHasUserConsent(false);
}

} // namespace Quelbo::Analytics
