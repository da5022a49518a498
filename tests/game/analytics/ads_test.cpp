// The ads manager on the simulated ad network, stepped at a fixed 1/64 s (binary-exact, so
// retry delays compare exactly) on a headless runtime. The network answers loads at once unless
// a test says otherwise; every ad event and every callback is written down in one timeline.

#include "game/analytics/ads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/io/app_services.h"
#include "engine/io/asset_database.h"
#include "engine/io/log.h"
#include "engine/io/preference_store.h"
#include "engine/platform/headless/headless_platform.h"
#include "game/analytics/game_analytics.h"
#include "game/analytics/player_statistics.h"
#include "game/registration/game_registration.h"
#include "sdk/analytics/analytics_sdk.h"

namespace Quelbo::Analytics {
namespace {

using PlayerStats::PlayerStatistics;
using sdk::analytics::AnalyticsSdk;

constexpr const char* kKey =
    "TestKey_0123456789-abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789-abc";
// Ties the key to the required length at compile time; otherwise a changed length would only show
// as tests whose SDK never starts.
static_assert(std::string_view(kKey).size() == AdsSettings::kSdkKeyLength);
// Whole seconds are whole numbers of steps, 2 s being 128, so the sums of steps carry no rounding.
constexpr double kStep = 1.0 / 64.0;

// A missing parameter becomes "-", which keeps every field of a note in its place and makes the
// absence visible in a comparison.
std::string Text(const EventParameters& p, const char* key) {
    const auto* v = p.Find(key);
    return v ? sdk::analytics::ToText(*v) : "-";
}

// Differences of neighbouring times: {5, 7, 11} gives {2, 4}. Fewer than two times give an empty
// list.
std::vector<double> Gaps(const std::vector<double>& times) {
    std::vector<double> gaps;
    for (std::size_t i = 1; i < times.size(); ++i)
        gaps.push_back(times[i] - times[i - 1]);
    return gaps;
}

// Holds one simulated run of the game. Tests edit `settings` and `network`, drive time through
// Frames or RunFor, and read the outcome from `notes` and `log`. The SDK, the analytics and the
// level source are reached through static access, so the fixture has to set them up and clear them
// itself.
class AdsTest : public ::testing::Test {
protected:
    AdsTest() {
        RegisterGameTypes();
        settings->AndroidInterstitialID = "int-android";
        settings->AndroidRewardID = "rw-android";
        settings->IosInterstitialID = "int-ios";
        settings->IosRewardID = "rw-ios";
        settings->MinLevelForInterstitial = 2;
        settings->TimeBetweenInterstitial = 30;
        settings->SdkKey = kKey;
        // With no latency a load is answered without waiting, so a few frames are enough to get
        // ads ready. This has to be set before FreshProcess, which hands `network` to the SDK.
        network.loadLatencySeconds = 0;
        network.adDurationSeconds = 3;
        FreshProcess();
    }
    ~AdsTest() override {
        rt.reset();
        // The level source is static and a test's source refers to a local variable of that test,
        // so it must not outlive the test.
        PlayerStatistics::SetLevelSource({});
    }

    /// A new runtime, and with it a new SDK and application services, and a new store, as at
    /// the start of a process.
    void FreshProcess() {
        // Ends the old runtime before the new one is built. The assignment alone would construct
        // the new one first, and both would exist for a moment.
        rt.reset();
        rt = std::make_unique<engine::Runtime>(std::make_unique<engine::HeadlessPlatform>(kStep));
        prefs = engine::PreferenceStore::InMemory();
        GameAnalytics::Instance().SetPreferenceStore(&prefs);
        SetNetwork();
        // Reads the member at the time of the call, so the clock follows whichever runtime `rt`
        // holds.
        Sdk().SetClock([this] { return rt->time().unscaledTime; });
        AnalyticsSdk::Instance().SetReportObserver(
            [this](const std::string& name, const EventParameters& p) {
                // One line per event: name, ad type, placement, result, connection. The expected
                // strings in the tests depend on this order.
                notes.push_back(name + " " + Text(p, "ad_type") + " " + Text(p, "placement") + " " +
                                Text(p, "result") + " " + Text(p, "connection"));
            });
    }
    // Changes to `network` are handed to the SDK here, so a test calls this after each edit and
    // before the load or show it is meant to affect.
    void SetNetwork() { Sdk().SetSettings(network); }
    /// The current run's SDK.
    static sdk::ads::AdSdk& Sdk() { return sdk::ads::AdSdk::Instance(); }

    /// A manager on a new object; its start-up comes with the next frame.
    Ads& MakeAds() {
        Ads& ads = rt->scene().CreateObject("Ads").AddComponent<Ads>();
        // Must come before the next frame, because the manager's start-up runs then. The manager
        // shares this object with the fixture, so later edits of `settings` reach it.
        ads.SetSettings(settings);
        return ads;
    }
    /// A manager that has initialised the SDK and holds both ads loaded.
    Ads& Start() {
        Ads& ads = MakeAds();
        Frames(3);
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot be
        // used in a function that returns a reference.
        EXPECT_TRUE(Sdk().IsInitialized());
        EXPECT_TRUE(ads.IsInterstitialReady() && ads.IsRewardReady());
        return ads;
    }
    /// Frames as the game runs them: the frame, then the SDK's notifications due by its time.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            rt->Step();
            // Passes the time the step has just reached, so a notification due in this frame
            // arrives after the game's own update.
            Sdk().Update(rt->time().unscaledTime);
        }
    }
    // Adding 0.5 rounds to the nearest frame count; 4 s are 256 frames.
    void RunFor(double seconds) { Frames(static_cast<int>(seconds / kStep + 0.5)); }
    Ads::Callback Note(std::string what) {
        // Copies the text, because the callback may run many frames after the caller's string is
        // gone.
        return [this, what] { notes.push_back(what); };
    }

    // As the first member it is built before the constructor's body runs and destroyed last, so it
    // spans every runtime the fixture makes.
    engine::LogCapture log;
    sdk::ads::SimulationSettings network;
    std::shared_ptr<AdsSettings> settings = std::make_shared<AdsSettings>();
    engine::PreferenceStore prefs = engine::PreferenceStore::InMemory();
    std::unique_ptr<engine::Runtime> rt;
    std::vector<std::string> notes; // ad events ("<event> <type> <placement> <result> <conn>")
                                    // and callbacks, in order
};

TEST_F(AdsTest, RewardedShowFlowsReportAndCallBackInOrder) {
    Ads& ads = MakeAds();
    // Before the SDK is up no ad is ready: one "not_available", no request, no callback.
    EXPECT_FALSE(ads.ShowRewardAd(Note("success"), Note("dismissed"), "shop", Note("error")));
    EXPECT_EQ(notes,
              std::vector<std::string>{"video_ads_available rewarded shop not_available true"});
    EXPECT_FALSE(ads.currentRequest());
    // Brings the SDK up and loads the first rewarded ad, which the first case needs.
    Frames(3);

    struct Case {
        const char* name;
        // Rates of 0 or 1 make each outcome certain, so no case depends on chance.
        double watchToEnd, click, displayFailure;
        std::vector<std::string> after; // what follows "video_ads_available ... success"
    };
    const Case cases[] = {
        {"watched: the hidden notification then only reloads",
         1,
         0,
         0,
         {"video_ads_started rewarded shop start true",
          "video_ads_watch rewarded shop watched true", "success"}},
        {"watched after a click",
         1,
         1,
         0,
         {"video_ads_started rewarded shop start true",
          "video_ads_watch rewarded shop clicked true",
          "video_ads_watch rewarded shop watched true", "success"}},
        {"closed early",
         0,
         0,
         0,
         {"video_ads_started rewarded shop start true",
          "video_ads_watch rewarded shop canceled true", "dismissed"}},
        {"failed to display", 1, 0, 1, {"video_ads_started rewarded shop cancel true", "error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        network.watchToEndRate = c.watchToEnd;
        network.clickRate = c.click;
        network.displayFailureRate = c.displayFailure;
        SetNetwork();
        // The cases share one manager, so this also proves that the previous case ended with a
        // reload.
        ASSERT_TRUE(ads.IsRewardReady());
        notes.clear();

        EXPECT_TRUE(ads.ShowRewardAd(Note("success"), Note("dismissed"), "shop", Note("error")));
        // Fatal, because the next line dereferences the request.
        ASSERT_TRUE(ads.currentRequest());
        EXPECT_EQ(ads.currentRequest()->Placement, "shop");
        EXPECT_TRUE(ads.rewardSuccessCallback() && ads.rewardDismissedCallback() &&
                    ads.rewardErrorCallback());
        // The hidden callback belongs to ShowInterstitial; a rewarded request carries the three
        // callbacks checked above instead.
        EXPECT_FALSE(ads.currentRequest()->HiddenCallback);
        Frames(1);
        EXPECT_EQ(Sdk().CurrentShownAd().has_value(), c.displayFailure == 0) << "asked to show";
        // The ad lasts 3 s, which leaves a second for its closing notifications and the reload.
        RunFor(4);

        std::vector<std::string> expected{"video_ads_available rewarded shop success true"};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(notes, expected);
        EXPECT_FALSE(ads.currentRequest());
        EXPECT_TRUE(ads.IsRewardReady()) << "a rewarded ad was asked for again";
    }
}

TEST_F(AdsTest, InterstitialLoadFailuresBackOffUpToSixtyFourSecondsAndOneSuccessResets) {
    network.fillRate = 0;
    SetNetwork();
    std::vector<double> failures;
    // Subscribed before the manager exists, so the very first failure is on the list too.
    Sdk().SubscribeInterstitialLoadFailed(
        [&](const std::string&, int32_t) { failures.push_back(rt->time().unscaledTime); });
    Ads& ads = MakeAds();
    // Nine failures give eight gaps. They add up to 254 s, and the limit of 400 s ends the loop if
    // the retries stop.
    while (failures.size() < 9 && rt->time().unscaledTime < 400)
        Frames(1);
    // The delay after failure n is 2 to the power of n, with n held at 6: 2, 4, 8, 16, 32, then 64
    // each time. Exact comparison works because of the step size.
    EXPECT_EQ(Gaps(failures), (std::vector<double>{2, 4, 8, 16, 32, 64, 64, 64}));
    // Only the delay is capped; the counter goes on rising past 6.
    EXPECT_EQ(ads.retryAttempt(), 9);

    // A rewarded ad that loads resets the counter the interstitial retries share.
    network.fillRate = 1;
    SetNetwork();
    ads.LoadRewardedAd();
    Frames(1);
    EXPECT_EQ(ads.retryAttempt(), 0);
    network.fillRate = 0;
    SetNetwork();
    failures.clear();
    // Asks directly, because the retry after the ninth failure would be 64 s away.
    ads.LoadInterstitial();
    while (failures.size() < 2 && rt->time().unscaledTime < 400)
        Frames(1);
    // The first delay is 2 s again instead of 64 s, which shows that the reset took effect.
    EXPECT_EQ(Gaps(failures), std::vector<double>{2});
    EXPECT_EQ(ads.retryAttempt(), 2);
}

TEST_F(AdsTest, RewardedLoadFailuresRetryAfterOneSecondWhileTheCounterIsZero) {
    // Both ads load here, so the counter is at zero before the network stops filling requests.
    Ads& ads = Start();
    network.fillRate = 0;
    SetNetwork();
    std::vector<double> failures;
    Sdk().SubscribeRewardedAdLoadFailed(
        [&](const std::string&, int32_t) { failures.push_back(rt->time().unscaledTime); });
    // Shown past the manager: its hidden notification finds no request and only reloads.
    Sdk().ShowRewardedAd("rw-android");
    // The shown ad runs 3 s, its reload fails, and four retries follow a second apart, about 7 s
    // in all and well inside the limit of 60 s.
    while (failures.size() < 5 && rt->time().unscaledTime < 60)
        Frames(1);
    // A counter of zero gives 2 to the power of 0, one second, and as rewarded failures leave it
    // alone the delay never grows.
    EXPECT_EQ(Gaps(failures), (std::vector<double>{1, 1, 1, 1}));
    EXPECT_EQ(ads.retryAttempt(), 0) << "rewarded failures do not raise the counter";
    EXPECT_TRUE(notes.empty()) << "nothing is reported without a request";
    EXPECT_TRUE(ads.IsRoutineRunning("LoadRW"));
}

TEST_F(AdsTest, ASecondScenesCopyDestroysItsOwnComponentAndTheSdkStartsOnce) {
    engine::AssetDatabase assets(NB_ASSETS_DIR);
    auto doc = assets.ParseScene(R"({"kind": "scene", "name": "S", "objects": [
        {"name": "Ads", "components": [{"type": "Ads",
                                        "fields": {"settings": "_AdsSettings.json"}}]}]})",
                                 "ads_test scene");
    ASSERT_TRUE(doc) << doc.error().ToString();
    const engine::ScenePtr scene = doc.value();
    // Both loads build from the same parsed scene, so the second one brings another Ads object
    // with the same settings.
    rt->RegisterScene("S", [scene](std::string&) { return scene; });
    // Switched on before the first load, since the initialise requests are counted from the log
    // further down.
    Sdk().SetTrafficLog(true);
    ASSERT_TRUE(rt->LoadSceneNow("S"));
    Ads* first = Ads::Instance();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->Settings(), nullptr) << "the shipped ads settings load";
    Frames(3);
    ASSERT_TRUE(Sdk().IsInitialized());

    // Unlike LoadSceneNow above, the change is left to the frames that follow.
    rt->LoadScene("S");
    Frames(3);
    // The first manager outlives the scene it came from and stays the instance.
    EXPECT_EQ(Ads::Instance(), first);
    int managers = 0, objects = 0;
    rt->scene().ForEachObject([&](engine::GameObject& o) {
        if (o.name() != "Ads") return;
        // Counted before the component is looked up, so the copy's object counts even after its
        // Ads component is gone.
        ++objects;
        if (o.GetComponent<Ads>()) ++managers;
    });
    EXPECT_EQ(objects, 2) << "the copy's object stays";
    EXPECT_EQ(managers, 1);
    int initialisations = 0;
    for (const std::string& line : log.Lines())
        if (line.find("request: initialise") != std::string::npos) ++initialisations;
    EXPECT_EQ(initialisations, 1);
    EXPECT_FALSE(log.Contains("Initialize called again"));
    EXPECT_FALSE(log.Contains(first->Settings()->SdkKey)) << "the key is never logged whole";
}

TEST_F(AdsTest, ConsentIsPassedOnAcceptanceOrAtAnExitWithoutIt) {
    struct Case {
        const char* name;
        bool storedBefore; // "accepted" = 1 from an earlier run
        bool acceptNow;    // the terms-of-service dialog closes during the run
        // No value means the SDK was told nothing, which is different from being told false.
        std::optional<bool> atStart, afterAccept, afterExit;
    };
    const Case cases[] = {
        {"never accepted: consent false at exit", false, false, std::nullopt, std::nullopt, false},
        {"accepted now: true at once, nothing at exit", false, true, std::nullopt, true, true},
        {"accepted earlier: not passed at start-up, nothing at exit", true, false, std::nullopt,
         std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case an empty store and an SDK without a consent value; otherwise the answer
        // of one case would leak into the next.
        FreshProcess();
        // Written after the store is replaced and before the manager starts, as if left by an
        // earlier run.
        if (c.storedBefore) prefs.SetInt(Ads::_accepted, 1);
        Ads& ads = Start();
        EXPECT_EQ(Sdk().UserConsent(), c.atStart);
        if (c.acceptNow) ads.TermsOfServiceDialogClosed();
        EXPECT_EQ(Sdk().UserConsent(), c.afterAccept);
        EXPECT_EQ(prefs.GetInt(Ads::_accepted, 0), c.storedBefore || c.acceptNow ? 1 : 0);
        // Without acceptance this passes false. With it, stored or new, the value must stay as it
        // was, which is nothing at all in the third case.
        engine::App().NotifyExit();
        EXPECT_EQ(Sdk().UserConsent(), c.afterExit);
    }
}

TEST_F(AdsTest, WithTheInternetUnreachableEveryAdEventReportsConnectionFalse) {
    // Set after the fixture's constructor, whose new runtime brings new application services, and
    // before the manager starts.
    engine::App().SetInternetReachable(false);
    Ads& ads = Start();
    EXPECT_FALSE(ads.IsInternetOk());
    network.clickRate = 1;
    network.fillRate = 0; // the reload after this show finds nothing
    SetNetwork();
    // Empty callbacks are valid; the show runs and reports without them.
    ASSERT_TRUE(ads.ShowRewardAd({}, {}, "shop", {}));
    RunFor(4);
    EXPECT_FALSE(ads.ShowRewardAd({}, {}, "shop", {}));
    // Four notes come from the show: available, started, clicked and the end of the watch. The
    // fifth is the "not_available" of the second attempt.
    ASSERT_EQ(notes.size(), 5u);
    for (const std::string& note : notes)
        EXPECT_TRUE(note.ends_with(" false")) << note;
}

TEST_F(AdsTest, InterstitialsNeedAPlayerLevelSourceAndArePacedByIt) {
    Ads& ads = Start();
    // The result has three outcomes: an error when no level source is set, false when an
    // interstitial is not allowed now, and true when it is.
    engine::Result<bool> can = ads.CanShow();
    ASSERT_FALSE(can);
    EXPECT_EQ(can.error().message, "Setup Player Level source");
    engine::Result<bool> shown = ads.ShowInterstitial(Note("hidden"), "menu");
    ASSERT_FALSE(shown);
    EXPECT_EQ(shown.error().message, "Setup Player Level source");
    Frames(1);
    EXPECT_TRUE(notes.empty());
    EXPECT_FALSE(ads.currentRequest());
    EXPECT_FALSE(Sdk().CurrentShownAd());

    int level = 1;
    // Captures `level` by reference, so assigning to the variable below changes what the manager
    // sees.
    PlayerStatistics::SetLevelSource([&] { return level; });
    EXPECT_FALSE(ads.CanShow().value()) << "below MinLevelForInterstitial";
    EXPECT_FALSE(ads.ShowInterstitial(Note("hidden"), "menu").value());
    EXPECT_TRUE(notes.empty());
    // Equal to MinLevelForInterstitial, so the limit is inclusive. No interstitial has been shown
    // yet, so there is no pause to wait for either.
    level = 2;
    EXPECT_TRUE(ads.CanShow().value());
    // The hidden callback offers a rewarded ad: that new request outlives the interstitial's.
    EXPECT_TRUE(ads.ShowInterstitial(
                       [&] {
                           // Runs inside RunFor, while the interstitial is being closed. If the
                           // manager cleared its request after this callback, the rewarded one
                           // would be lost and "success" would never come.
                           notes.push_back("hidden");
                           ads.ShowRewardAd(Note("success"), {}, "bonus", {});
                       },
                       "menu")
                    .value());
    EXPECT_FALSE(ads.CanShow().value()) << "TimeBetweenInterstitial has not passed";
    // Long enough for two ads of 3 s, one after the other.
    RunFor(8);
    EXPECT_EQ(notes,
              (std::vector<std::string>{"video_ads_available interstitial menu success true",
                                        "video_ads_started interstitial menu start true",
                                        "video_ads_watch interstitial menu watched true", "hidden",
                                        "video_ads_available rewarded bonus success true",
                                        "video_ads_started rewarded bonus start true",
                                        "video_ads_watch rewarded bonus watched true", "success"}));
    EXPECT_TRUE(ads.IsInterstitialReady()) << "reloaded after it was hidden";
    // Together with the 8 s above, 38 s have passed since the show, more than the 30 s required.
    RunFor(30);
    EXPECT_TRUE(ads.CanShow().value());
}

TEST_F(AdsTest, AdUnitsFollowThePlatformAndTheKeyComesFromSettingsOrTheEnvironment) {
    // Linux is expected to use the Android ad units.
    const std::pair<const char*, const char*> platforms[] = {
        {engine::AppServices::kLinux, "int-android"},
        {engine::AppServices::kAndroid, "int-android"},
        {engine::AppServices::kIos, "int-ios"}};
    for (const auto& [platform, interstitial] : platforms) {
        SCOPED_TRACE(platform);
        engine::App().SetPlatform(platform);
        EXPECT_EQ(settings->InterstitialID(), interstitial);
        // Replaces the leading "int" with "rw", so "int-ios" becomes "rw-ios" and the table needs
        // only one identifier per platform.
        EXPECT_EQ(settings->RewardID(), std::string(interstitial).replace(0, 3, "rw"));
    }

    Ads& ads = MakeAds();
    // Expects the environment variable to be unset when the test begins, as a well-formed value
    // there would win over the settings.
    EXPECT_EQ(ads.SdkKey(), kKey);
    // Has the required length, so it is accepted and takes precedence over the key in the
    // settings.
    const std::string other(AdsSettings::kSdkKeyLength, 'Z');
    ASSERT_EQ(setenv(AdsSettings::kSdkKeyVariable, other.c_str(), 1), 0);
    EXPECT_EQ(ads.SdkKey(), other);
    ASSERT_EQ(setenv(AdsSettings::kSdkKeyVariable, "not-a-key-secret", 1), 0);
    // A malformed variable is passed over in favour of the settings. The log names the variable
    // but must not contain its value.
    EXPECT_EQ(ads.SdkKey(), kKey);
    EXPECT_TRUE(log.Contains(AdsSettings::kSdkKeyVariable));
    EXPECT_FALSE(log.Contains("not-a-key-secret"));
    // The environment belongs to the whole process, so a value left here would reach the check
    // below and later tests.
    unsetenv(AdsSettings::kSdkKeyVariable);

    // A key of the wrong form is refused when the asset loads, without being shown.
    engine::AssetDatabase assets(NB_ASSETS_DIR);
    auto bad = assets.ParseAsset(
        R"({"kind": "asset", "type": "AdsSettings", "fields": {"SdkKey": "short-secret"}})",
        "bad.json");
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().ToString().find("SdkKey"), std::string::npos);
    // The message gives the length, 12 for "short-secret", so the mistake can be found without the
    // text being shown.
    EXPECT_NE(bad.error().ToString().find("found 12 characters"), std::string::npos);
    EXPECT_EQ(bad.error().ToString().find("short-secret"), std::string::npos);

    // Without any key the manager says where to set one and leaves the SDK alone.
    settings->SdkKey.clear();
    // These are the first frames since MakeAds, so the manager starts only now, with the key
    // already cleared in the settings it shares.
    Frames(2);
    EXPECT_TRUE(log.Contains("no SDK key"));
    EXPECT_FALSE(Sdk().IsInitialized());
}

} // namespace
} // namespace Quelbo::Analytics
