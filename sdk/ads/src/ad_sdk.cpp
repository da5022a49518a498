/*
 * Simulates an ad SDK: requests turn into timed steps in one queue, and random draws against the
 * configured rates decide the outcomes. Load, Show, Initialize, close and click calls only check
 * state and queue a step. Update advances the clock, runs the steps that are due and so calls the
 * subscribed handlers, never from inside the request itself. SetSdkKey must come before
 * Initialize, whose step must have run before loads and shows are accepted. Interstitials and
 * rewarded ads keep separate load states but share a single display slot, tracked by showPending_
 * and shown_.
 */
#include "sdk/ads/ad_sdk.h"

#include "engine/core/runtime.h"
#include "engine/io/log.h"

#include <fmt/format.h>

#include <algorithm>

namespace sdk::ads {
namespace {

// Roll gives values from 0 up to but not including 1, so a rate clamped to 0 never happens and one
// clamped to 1 always does. A setting of 1.7 becomes 1.
double Clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}
// The test is written so that NaN, which compares false, also becomes 0. A negative or NaN due
// time would upset the order of the queue.
double NonNegative(double v) {
    return v > 0.0 ? v : 0.0;
}

// Due times and clock times are sums of frame steps: a notification due "exactly now" must not
// slip to the next Update over a rounding difference.
constexpr double kTimeEpsilon = 1e-9;

const char* KindName(AdKind kind) {
    return kind == AdKind::Interstitial ? "interstitial" : "rewarded ad";
}

// The number is printed as well as the name, so a code that the switch does not list can still be
// told apart in the log.
std::string ErrorText(ErrorCode code) {
    const char* name = "unknown";
    switch (code) {
    case ErrorCode::NoFill:
        name = "no fill";
        break;
    case ErrorCode::NotInitialized:
        name = "not initialised";
        break;
    case ErrorCode::NotReady:
        name = "no ad loaded";
        break;
    case ErrorCode::DisplayFailed:
        name = "display failed";
        break;
    case ErrorCode::AdAlreadyShowing:
        name = "another ad is showing";
        break;
    case ErrorCode::InvalidAdUnit:
        name = "empty ad unit id";
        break;
    }
    return fmt::format("error {} {}", static_cast<int32_t>(code), name);
}

std::string Quoted(const std::string& adUnitId) {
    return "\"" + adUnitId + "\"";
}

// At most a quarter of the key, and never more than four characters, so a log never gives
// away enough of the key to matter.
std::string KeyPrefix(const std::string& key) {
    // A 20-character key shows 4 characters, a 10-character key shows 2, and a key shorter than 4
    // shows none.
    return key.substr(0, std::min<std::size_t>(4, key.size() / 4));
}

} // namespace

template <class Handler>
template <class... Args>
void AdSdk::HandlerList<Handler>::Call(const Args&... args) const {
    // Handlers may subscribe or unsubscribe while this runs: walk a snapshot of the ids and
    // skip any that has been removed in the meantime.
    std::vector<SubscriptionId> ids;
    ids.reserve(entries.size());
    for (const auto& e : entries)
        ids.push_back(e.first);
    // Handlers added during this walk are not in the snapshot and first hear the next
    // notification.
    for (SubscriptionId id : ids) {
        auto it = std::find_if(entries.begin(), entries.end(),
                               [id](const auto& e) { return e.first == id; });
        if (it == entries.end()) continue;
        // Call a copy: the handler may unsubscribe itself or add others, which can destroy or move
        // the stored one while it is still running.
        Handler handler = it->second;
        handler(args...);
    }
}

// The run's SDK, held by the running runtime.
struct AdSdk::RunInstance final : engine::RuntimeService {
    AdSdk sdk;
};

AdSdk& AdSdk::Instance() {
    return engine::Runtime::RunService<RunInstance>().sdk;
}

// All lists draw their ids from one counter, so an id names at most one entry across all of them.
// An empty handler still gets an id but stores nothing, and unsubscribing that id does nothing.
template <class Handler> SubscriptionId AdSdk::Add(HandlerList<Handler>& list, Handler handler) {
    const SubscriptionId id = nextSubscription_++;
    if (handler) list.entries.emplace_back(id, std::move(handler));
    return id;
}

SubscriptionId AdSdk::SubscribeSdkInitialized(InitializedHandler h) {
    return Add(onInitialized_, std::move(h));
}
SubscriptionId AdSdk::SubscribeInterstitialLoaded(AdUnitHandler h) {
    return Add(onInterstitialLoaded_, std::move(h));
}
SubscriptionId AdSdk::SubscribeInterstitialDisplayed(AdUnitHandler h) {
    return Add(onInterstitialDisplayed_, std::move(h));
}
SubscriptionId AdSdk::SubscribeInterstitialLoadFailed(AdErrorHandler h) {
    return Add(onInterstitialLoadFailed_, std::move(h));
}
SubscriptionId AdSdk::SubscribeInterstitialFailedToDisplay(AdErrorHandler h) {
    return Add(onInterstitialFailedToDisplay_, std::move(h));
}
SubscriptionId AdSdk::SubscribeInterstitialHidden(AdUnitHandler h) {
    return Add(onInterstitialHidden_, std::move(h));
}
SubscriptionId AdSdk::SubscribeRewardedAdLoaded(AdUnitHandler h) {
    return Add(onRewardedLoaded_, std::move(h));
}
SubscriptionId AdSdk::SubscribeRewardedAdLoadFailed(AdErrorHandler h) {
    return Add(onRewardedLoadFailed_, std::move(h));
}
SubscriptionId AdSdk::SubscribeRewardedAdFailedToDisplay(AdErrorHandler h) {
    return Add(onRewardedFailedToDisplay_, std::move(h));
}
SubscriptionId AdSdk::SubscribeRewardedAdDisplayed(AdUnitHandler h) {
    return Add(onRewardedDisplayed_, std::move(h));
}
SubscriptionId AdSdk::SubscribeRewardedAdClicked(AdUnitHandler h) {
    return Add(onRewardedClicked_, std::move(h));
}
SubscriptionId AdSdk::SubscribeRewardedAdHidden(AdUnitHandler h) {
    return Add(onRewardedHidden_, std::move(h));
}
SubscriptionId AdSdk::SubscribeRewardedAdReceivedReward(RewardHandler h) {
    return Add(onRewardedReward_, std::move(h));
}

// The id does not tell which list it belongs to, so every list is searched. A newly added handler
// list must be dropped from here too, or its subscriptions could not be removed. An unknown id is
// ignored.
void AdSdk::Unsubscribe(SubscriptionId id) {
    auto drop = [id](auto& list) {
        std::erase_if(list.entries, [id](const auto& e) { return e.first == id; });
    };
    drop(onInitialized_);
    drop(onInterstitialLoaded_);
    drop(onInterstitialDisplayed_);
    drop(onInterstitialLoadFailed_);
    drop(onInterstitialFailedToDisplay_);
    drop(onInterstitialHidden_);
    drop(onRewardedLoaded_);
    drop(onRewardedLoadFailed_);
    drop(onRewardedFailedToDisplay_);
    drop(onRewardedDisplayed_);
    drop(onRewardedClicked_);
    drop(onRewardedHidden_);
    drop(onRewardedReward_);
}

void AdSdk::SetSdkKey(const std::string& key) {
    sdkKey_ = key;
    if (key.empty()) {
        engine::Log::Warning("AdSdk: empty SDK key set; Initialize will refuse to start");
        return;
    }
    engine::Log::Info("AdSdk: SDK key set (" + KeyPrefix(key) + "..., " +
                      std::to_string(key.size()) + " characters)");
}

void AdSdk::Initialize() {
    if (sdkKey_.empty()) {
        engine::Log::Error("AdSdk: Initialize called without an SDK key; call SetSdkKey first. "
                           "Ads stay off.");
        return;
    }
    // initializing_ covers the wait between the request and its step, so a second call in that
    // time does not queue a second notification.
    if (initializing_ || initialized_) {
        engine::Log::Warning("AdSdk: Initialize called again; ignored");
        return;
    }
    initializing_ = true;
    LogRequest("initialise");
    // The latency is fixed at the request, but consent is read when the step runs: a
    // SetHasUserConsent call made in between is what the handlers receive.
    Schedule(RequestTime() + settings_.initLatencySeconds, [this](double at) {
        initializing_ = false;
        // Set before the handlers are called, so that they can load an ad straight away without a
        // "not initialised" failure.
        initialized_ = true;
        engine::Log::Info("AdSdk: initialised");
        LogNotification(at, "SDK initialised");
        onInitialized_.Call(SdkConfiguration{userConsent_});
    });
}

void AdSdk::LoadInterstitial(const std::string& adUnitId) {
    Load(AdKind::Interstitial, adUnitId);
}
void AdSdk::LoadRewardedAd(const std::string& adUnitId) {
    Load(AdKind::Rewarded, adUnitId);
}
void AdSdk::ShowInterstitial(const std::string& adUnitId) {
    Show(AdKind::Interstitial, adUnitId);
}
void AdSdk::ShowRewardedAd(const std::string& adUnitId) {
    Show(AdKind::Rewarded, adUnitId);
}

// Uses find so that asking about an unknown unit does not create an entry. The answer turns false
// as soon as a show is accepted, before the ad is displayed.
bool AdSdk::IsInterstitialReady(const std::string& adUnitId) const {
    auto it = interstitials_.find(adUnitId);
    return it != interstitials_.end() && it->second.ready;
}

bool AdSdk::IsRewardedAdReady(const std::string& adUnitId) const {
    auto it = rewarded_.find(adUnitId);
    return it != rewarded_.end() && it->second.ready;
}

void AdSdk::SetHasUserConsent(bool hasConsent) {
    userConsent_ = hasConsent;
    engine::Log::Info(std::string("AdSdk: user consent ") + (hasConsent ? "given" : "not given"));
}

// Takes effect for later decisions only. Steps already in the queue keep the due time and the
// drawn outcome they were queued with.
void AdSdk::SetSettings(const SimulationSettings& settings) {
    settings_ = settings;
    settings_.fillRate = Clamp01(settings.fillRate);
    settings_.displayFailureRate = Clamp01(settings.displayFailureRate);
    settings_.watchToEndRate = Clamp01(settings.watchToEndRate);
    settings_.clickRate = Clamp01(settings.clickRate);
    settings_.loadLatencySeconds = NonNegative(settings.loadLatencySeconds);
    settings_.initLatencySeconds = NonNegative(settings.initLatencySeconds);
    settings_.adDurationSeconds = NonNegative(settings.adDurationSeconds);
}

void AdSdk::Update(double nowSeconds) {
    // Time never runs backwards: an earlier value leaves now_ as it is, but steps already due
    // still run.
    if (nowSeconds > now_) now_ = nowSeconds;
    // Take out what is due now and was queued before this call; steps queued by the handlers
    // below wait for the next Update.
    const uint64_t limit = nextSeq_;
    std::vector<std::pair<double, Step>> due;
    for (auto it = queue_.begin(); it != queue_.end() && it->first.first <= now_ + kTimeEpsilon;) {
        if (it->first.second < limit) {
            // Steps are moved out before any of them runs, so a handler that calls Reset clears
            // the queue without destroying the step being executed.
            due.emplace_back(it->first.first, std::move(it->second));
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
    const uint64_t generation = generation_;
    // Each step receives its own due time, not the time of this Update. Follow-up steps computed
    // from it therefore do not drift with the frame length: a step due at 10.0 but run at 10.016
    // still counts from 10.0.
    for (auto& [at, step] : due) {
        // The remaining steps belong to the state before the Reset and must not act on the fresh
        // one.
        if (generation_ != generation) break; // a handler reset the SDK
        step(at);
    }
}

// Accepts one close per displayed ad, and returns false when none is on screen, including while a
// show is still pending. The ad stays in shown_ until the queued step runs Finish.
bool AdSdk::CloseShownAd(bool watchedToEnd) {
    if (!shown_ || closeRequested_) return false;
    closeRequested_ = true;
    LogRequest(std::string("close the ") + KindName(shown_->kind) +
               (watchedToEnd ? " after watching it" : " early"));
    // The step remembers which show it was meant for. If the automatic close comes first and
    // another ad follows, Finish sees a different id and leaves the new ad alone.
    const uint64_t show = showId_;
    Schedule(RequestTime(),
             [this, show, watchedToEnd](double at) { Finish(show, watchedToEnd, at); });
    return true;
}

bool AdSdk::ClickShownAd() {
    if (!shown_ || shown_->kind != AdKind::Rewarded || shown_->clicked) return false;
    // Marked at once rather than in the step, so a second click is refused and the automatic click
    // that Show may have queued is skipped.
    shown_->clicked = true;
    LogRequest("click the rewarded ad");
    const uint64_t show = showId_;
    Schedule(RequestTime(), [this, show](double at) {
        if (!shown_ || showId_ != show) return;
        LogNotification(at, "rewarded ad clicked " + Quoted(shown_->adUnitId));
        onRewardedClicked_.Call(shown_->adUnitId);
    });
    return true;
}

// Assigns a fresh object in place, which drops subscriptions, queue, settings, key and clock,
// while the instance's address stays the same. Two counters survive: the higher generation tells a
// running Update or Finish to stop, and continuing the subscription ids keeps an id from before
// the reset from removing a newer handler.
void AdSdk::Reset() {
    const uint64_t generation = generation_ + 1;
    const SubscriptionId nextSubscription = nextSubscription_;
    *this = AdSdk();
    generation_ = generation;
    nextSubscription_ = nextSubscription;
}

// The later of the external clock and the last Update time, so a request is never stamped before
// now_. With now_ at 5.0, a clock reading 4.9 gives 5.0 and one reading 5.01 gives 5.01; the
// latter waits for an Update that reaches it.
double AdSdk::RequestTime() const {
    if (!clock_) return now_;
    const double t = clock_();
    return t > now_ ? t : now_;
}

void AdSdk::LogRequest(const std::string& what) const {
    if (trafficLog_)
        engine::Log::Info(fmt::format("AdSdk [t={:.3f}] request: {}", RequestTime(), what));
}

void AdSdk::LogNotification(double at, const std::string& what) const {
    if (trafficLog_) engine::Log::Info(fmt::format("AdSdk [t={:.3f}] notify: {}", at, what));
}

// The queue is ordered by due time, then by sequence number. Steps with equal due times thus run
// in the order they were queued, and no two keys collide.
void AdSdk::Schedule(double due, Step step) {
    queue_.emplace(std::pair{due, nextSeq_++}, std::move(step));
}

// Keeps the top 53 bits of the draw, as many as a double holds exactly, and scales them by 2 to
// the power -53. The result is at least 0 and always below 1.
double AdSdk::Roll() {
    return static_cast<double>(random_.Next() >> 11) * 0x1.0p-53;
}

std::map<std::string, AdSdk::UnitState>& AdSdk::Units(AdKind kind) {
    return kind == AdKind::Interstitial ? interstitials_ : rewarded_;
}

const std::map<std::string, AdSdk::UnitState>& AdSdk::Units(AdKind kind) const {
    return kind == AdKind::Interstitial ? interstitials_ : rewarded_;
}

// Answers a refused load through the queue, so the caller gets its failure in a later step like
// any other result. The unit's loading and ready flags are not touched.
void AdSdk::FailLoad(AdKind kind, const std::string& adUnitId, ErrorCode code) {
    Schedule(RequestTime(), [this, kind, adUnitId, code](double at) {
        lastLoadFailure_[{kind, adUnitId}] = at;
        LogNotification(at, fmt::format("{} load failed {} ({})", KindName(kind), Quoted(adUnitId),
                                        ErrorText(code)));
        const auto& list =
            kind == AdKind::Interstitial ? onInterstitialLoadFailed_ : onRewardedLoadFailed_;
        list.Call(adUnitId, static_cast<int32_t>(code));
    });
}

// Reports a refused show without touching showPending_ or shown_, so an ad that is pending or on
// screen carries on undisturbed.
void AdSdk::FailDisplay(AdKind kind, const std::string& adUnitId, ErrorCode code) {
    Schedule(RequestTime(), [this, kind, adUnitId, code](double at) {
        LogNotification(at, fmt::format("{} failed to display {} ({})", KindName(kind),
                                        Quoted(adUnitId), ErrorText(code)));
        const auto& list = kind == AdKind::Interstitial ? onInterstitialFailedToDisplay_
                                                        : onRewardedFailedToDisplay_;
        list.Call(adUnitId, static_cast<int32_t>(code));
    });
}

void AdSdk::Load(AdKind kind, const std::string& adUnitId) {
    if (trafficLog_) {
        std::string what = std::string("load ") + KindName(kind) + " " + Quoted(adUnitId);
        // The gap is measured from the due time of the failure. One due at 10.5 and retried from
        // its handler at 10.516 logs 0.016 s, which makes retries without a pause easy to spot.
        if (auto it = lastLoadFailure_.find({kind, adUnitId}); it != lastLoadFailure_.end())
            what +=
                fmt::format(" ({:.3f} s after its last failed load)", RequestTime() - it->second);
        if (auto it = Units(kind).find(adUnitId); it != Units(kind).end()) {
            if (it->second.loading) what += ", joins the load in flight";
            if (it->second.ready) what += ", an ad is already loaded";
        }
        LogRequest(what);
    }
    if (adUnitId.empty()) return FailLoad(kind, adUnitId, ErrorCode::InvalidAdUnit);
    if (!initialized_) return FailLoad(kind, adUnitId, ErrorCode::NotInitialized);
    UnitState& unit = Units(kind)[adUnitId];
    if (unit.loading) return; // the load in flight answers this request too
    const auto& loaded = kind == AdKind::Interstitial ? onInterstitialLoaded_ : onRewardedLoaded_;
    // A unit that already holds an ad reports "loaded" again without latency and without a draw,
    // so the repeated request does not shift later random outcomes.
    if (unit.ready) {
        Schedule(RequestTime(), [this, kind, &loaded, adUnitId](double at) {
            LogNotification(at, std::string(KindName(kind)) + " loaded " + Quoted(adUnitId));
            loaded.Call(adUnitId);
        });
        return;
    }
    unit.loading = true;
    // Drawn at the request, so the outcomes follow the order of the requests and use the fill rate
    // of that moment, however the steps later interleave.
    const bool fills = Roll() < settings_.fillRate;
    Schedule(RequestTime() + settings_.loadLatencySeconds, [this, kind, adUnitId, fills,
                                                            &loaded](double at) {
        UnitState& u = Units(kind)[adUnitId];
        // Cleared before the handlers run. Otherwise a handler that retries at once would be taken
        // for joining a load in flight and would never get an answer.
        u.loading = false;
        if (fills) {
            u.ready = true;
            lastLoadFailure_.erase({kind, adUnitId});
            LogNotification(at, std::string(KindName(kind)) + " loaded " + Quoted(adUnitId));
            loaded.Call(adUnitId);
        } else {
            lastLoadFailure_[{kind, adUnitId}] = at;
            LogNotification(at, fmt::format("{} load failed {} ({})", KindName(kind),
                                            Quoted(adUnitId), ErrorText(ErrorCode::NoFill)));
            const auto& failed =
                kind == AdKind::Interstitial ? onInterstitialLoadFailed_ : onRewardedLoadFailed_;
            failed.Call(adUnitId, static_cast<int32_t>(ErrorCode::NoFill));
        }
    });
}

void AdSdk::Show(AdKind kind, const std::string& adUnitId) {
    LogRequest(std::string("show ") + KindName(kind) + " " + Quoted(adUnitId));
    if (adUnitId.empty()) return FailDisplay(kind, adUnitId, ErrorCode::InvalidAdUnit);
    if (!initialized_) return FailDisplay(kind, adUnitId, ErrorCode::NotInitialized);
    // This check comes before the readiness check, so a show during another ad reports "another ad
    // is showing" even if its own unit has nothing loaded. Both kinds are covered, from the
    // accepted request until Finish.
    if (showPending_ || shown_) return FailDisplay(kind, adUnitId, ErrorCode::AdAlreadyShowing);
    auto& units = Units(kind);
    auto it = units.find(adUnitId);
    if (it == units.end() || !it->second.ready)
        return FailDisplay(kind, adUnitId, ErrorCode::NotReady);
    // The ad is spent when the show is accepted. If the display then fails, the unit needs a new
    // load before it can be shown again.
    it->second.ready = false;

    // Three draws for every accepted show, whatever the settings, so changing one rate does not
    // shift the outcomes of the others.
    const bool fails = Roll() < settings_.displayFailureRate;
    const bool clicks = Roll() < settings_.clickRate;
    const bool watches = Roll() < settings_.watchToEndRate;
    showPending_ = true;
    Schedule(RequestTime(), [this, kind, adUnitId, fails, clicks, watches](double at) {
        // Freed before the handlers run, so a failure handler may show a different loaded ad right
        // away.
        showPending_ = false;
        if (fails) {
            LogNotification(at, fmt::format("{} failed to display {} ({})", KindName(kind),
                                            Quoted(adUnitId), ErrorText(ErrorCode::DisplayFailed)));
            const auto& list = kind == AdKind::Interstitial ? onInterstitialFailedToDisplay_
                                                            : onRewardedFailedToDisplay_;
            list.Call(adUnitId, static_cast<int32_t>(ErrorCode::DisplayFailed));
            return;
        }
        // A new id for each displayed ad lets click and close steps left over from an earlier one
        // recognise that they are out of date.
        const uint64_t show = ++showId_;
        shown_ = ShownAd{kind, adUnitId, at, false};
        closeRequested_ = false;
        // With manual close nothing is queued here: the ad stays up until CloseShownAd is called,
        // and a click comes only from ClickShownAd.
        if (!settings_.manualClose) {
            const double duration = settings_.adDurationSeconds;
            const bool rewarded = kind == AdKind::Rewarded;
            if (clicks && rewarded) {
                Schedule(at + duration / 4, [this, show](double clickedAt) {
                    if (!shown_ || showId_ != show || shown_->clicked) return;
                    shown_->clicked = true;
                    LogNotification(clickedAt, "rewarded ad clicked " + Quoted(shown_->adUnitId));
                    onRewardedClicked_.Call(shown_->adUnitId);
                });
            }
            const bool toEnd = watches || !rewarded;
            // With a duration of 8 and a display at 10.0, the click falls at 12.0 and the close at
            // 18.0, or at 14.0 for a rewarded ad left early. Interstitials always run the full
            // time. Queued after the click, so that with a duration of 0 the click still comes
            // before the close.
            Schedule(at + (toEnd ? duration : duration / 2),
                     [this, show, toEnd](double end) { Finish(show, toEnd, end); });
        }
        LogNotification(at, std::string(KindName(kind)) + " displayed " + Quoted(adUnitId));
        const auto& displayed =
            kind == AdKind::Interstitial ? onInterstitialDisplayed_ : onRewardedDisplayed_;
        displayed.Call(adUnitId);
    });
}

void AdSdk::Finish(uint64_t show, bool watchedToEnd, double at) {
    // The first close wins. A later one, whether automatic or requested, finds no ad or a
    // different id and does nothing.
    if (!shown_ || showId_ != show) return;
    const ShownAd ad = *shown_;
    // The slot is freed before the handlers run, so a hidden or reward handler can request the
    // next show at once. The copy above keeps the unit id for the notifications.
    shown_.reset();
    if (ad.kind == AdKind::Interstitial) {
        LogNotification(at, "interstitial hidden " + Quoted(ad.adUnitId));
        onInterstitialHidden_.Call(ad.adUnitId);
        return;
    }
    // The reward comes before the hidden notification, so a game can decide on hidden whether a
    // reward was earned. An ad left early sends hidden only.
    if (watchedToEnd) {
        const uint64_t generation = generation_;
        LogNotification(at,
                        fmt::format("rewarded ad received reward {} ({} {})", Quoted(ad.adUnitId),
                                    settings_.reward.amount, settings_.reward.label));
        onRewardedReward_.Call(ad.adUnitId, settings_.reward);
        // A reward handler may have called Reset; the old ad's hidden notification must then not
        // reach handlers subscribed since.
        if (generation_ != generation) return;
    }
    LogNotification(at, "rewarded ad hidden " + Quoted(ad.adUnitId));
    onRewardedHidden_.Call(ad.adUnitId);
}

} // namespace sdk::ads
