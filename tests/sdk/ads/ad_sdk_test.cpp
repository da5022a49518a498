/*
 * Checks the simulated ad SDK through the notifications it delivers, which the fixture writes down
 * as short texts in one list. Requests, clicks and closes only queue their notifications; a later
 * Update, which takes an absolute time, or Advance, which takes a step, hands them out. A test
 * therefore makes a request, moves time, then compares the list. Start must come before
 * LoadRewarded, and both empty the list so that a test sees just its own traffic. The SDK instance
 * outlives a single SetUp, so SetUp and TearDown both reset it.
 */
#include "sdk/ads/ad_sdk.h"

#include "engine/core/runtime.h"
#include "engine/io/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sdk::ads {
namespace {

// The logging test expects this key's length, 86 characters, so a key of another length needs that
// expectation changed too.
constexpr const char* kKey =
    "k3yPrefixAndTheRestOfAFairlyLongSecretToken_0123456789-abcdefghijklmnopqrstuvwxyzABCDE";

// Subscribes to every notification and writes each one down as "<what> <ad unit> [extra]".
class AdSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Several tests call SetUp again midway for a fresh SDK. The reset drops the handlers of
        // the earlier round, which would otherwise note everything twice. It leaves the notes
        // alone; Start empties those.
        sdk.Reset();
        sdk.SubscribeSdkInitialized([this](const SdkConfiguration&) { Note("initialized"); });
        sdk.SubscribeInterstitialLoaded([this](const std::string& id) { Note("i_loaded " + id); });
        sdk.SubscribeInterstitialDisplayed(
            [this](const std::string& id) { Note("i_displayed " + id); });
        sdk.SubscribeInterstitialLoadFailed([this](const std::string& id, int32_t code) {
            Note("i_load_failed " + id + " " + std::to_string(code));
        });
        sdk.SubscribeInterstitialFailedToDisplay([this](const std::string& id, int32_t code) {
            Note("i_display_failed " + id + " " + std::to_string(code));
        });
        sdk.SubscribeInterstitialHidden([this](const std::string& id) { Note("i_hidden " + id); });
        sdk.SubscribeRewardedAdLoaded([this](const std::string& id) { Note("r_loaded " + id); });
        sdk.SubscribeRewardedAdLoadFailed([this](const std::string& id, int32_t code) {
            Note("r_load_failed " + id + " " + std::to_string(code));
        });
        sdk.SubscribeRewardedAdFailedToDisplay([this](const std::string& id, int32_t code) {
            Note("r_display_failed " + id + " " + std::to_string(code));
        });
        sdk.SubscribeRewardedAdDisplayed(
            [this](const std::string& id) { Note("r_displayed " + id); });
        sdk.SubscribeRewardedAdClicked([this](const std::string& id) { Note("r_clicked " + id); });
        sdk.SubscribeRewardedAdHidden([this](const std::string& id) { Note("r_hidden " + id); });
        sdk.SubscribeRewardedAdReceivedReward([this](const std::string& id, const Reward& r) {
            Note("r_reward " + id + " " + r.label + " " + std::to_string(r.amount));
        });
    }
    void TearDown() override { sdk.Reset(); }

    void Note(const std::string& what) { notes.push_back(what); }

    // Key set, initialised, notes cleared.
    void Start(const SimulationSettings& settings = {}) {
        // Settings go in before Initialize so that they already hold for it. The single Update at
        // time 0 has to complete the initialisation, so settings with an initialisation latency
        // above zero do not work here.
        sdk.SetSettings(settings);
        sdk.SetSdkKey(kKey);
        sdk.Initialize();
        sdk.Update(0.0);
        // A failed ASSERT leaves this helper only; the calling test runs on.
        ASSERT_TRUE(sdk.IsInitialized());
        notes.clear();
    }

    // A rewarded ad loaded for "rw", notes cleared.
    void LoadRewarded() {
        sdk.LoadRewardedAd("rw");
        // Lands exactly on the moment the answer is due. The settings must let the load find an
        // ad, or the check below fails.
        sdk.Advance(sdk.Settings().loadLatencySeconds);
        ASSERT_TRUE(sdk.IsRewardedAdReady("rw"));
        notes.clear();
    }

    engine::Runtime rt; // the run that holds the SDK
    AdSdk& sdk = AdSdk::Instance();
    std::vector<std::string> notes;
};

TEST_F(AdSdkTest, InitialisesOnlyWithAKeyAndNeverLogsTheWholeKey) {
    engine::LogCapture log;
    // No key is set yet, so this is refused with a log line and nothing is left pending for the
    // Update that follows.
    sdk.Initialize();
    sdk.Update(1.0);
    EXPECT_FALSE(sdk.IsInitialized());
    EXPECT_TRUE(log.Contains("without an SDK key"));

    SimulationSettings settings;
    settings.initLatencySeconds = 0.5;
    sdk.SetSettings(settings);
    sdk.SetSdkKey(kKey);
    sdk.Initialize();
    EXPECT_TRUE(notes.empty()) << "notifications wait for Update";
    // Initialisation was requested at 1.0 with 0.5 s latency, so it is due at 1.5: nothing at 1.4,
    // the notification at 1.5.
    sdk.Update(1.4);
    EXPECT_TRUE(notes.empty());
    sdk.Update(1.5);
    EXPECT_EQ(notes, std::vector<std::string>{"initialized"});

    sdk.Initialize(); // ignored
    sdk.Update(5.0);
    EXPECT_EQ(notes.size(), 1u);

    const std::string key = kKey;
    // The log may show the first four characters and the length. Five leading characters, or a
    // stretch from the middle, would already be too much.
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.find(key.substr(0, 5)), std::string::npos) << line;
        EXPECT_EQ(line.find(key.substr(10, 20)), std::string::npos) << line;
    }
    EXPECT_TRUE(log.Contains("k3yP..., 86 characters"));
}

TEST_F(AdSdkTest, LoadAnswersAfterTheLatencyAndRequestsBeforeInitialisationFail) {
    sdk.SetSdkKey(kKey);
    sdk.LoadRewardedAd("rw");
    sdk.LoadInterstitial("");
    // Refused requests are answered through the queue as well, and Update delivers them although
    // the SDK was never initialised.
    sdk.Update(0.0);
    EXPECT_EQ(notes, (std::vector<std::string>{"r_load_failed rw 2", "i_load_failed  6"}));

    SimulationSettings settings;
    settings.loadLatencySeconds = 2.0;
    Start(settings);
    sdk.Update(10.0);
    sdk.LoadInterstitial("in");
    sdk.LoadInterstitial("in"); // joins the load in flight
    // Loads asked for at 10.0 with 2 s latency are due at 12.0. The two requests share one answer,
    // so a single "i_loaded in" is expected then.
    sdk.Update(11.99);
    EXPECT_TRUE(notes.empty());
    EXPECT_FALSE(sdk.IsInterstitialReady("in"));
    sdk.Update(12.0);
    EXPECT_EQ(notes, std::vector<std::string>{"i_loaded in"});
    EXPECT_TRUE(sdk.IsInterstitialReady("in"));
    EXPECT_FALSE(sdk.IsRewardedAdReady("in")) << "kinds are kept apart";

    sdk.LoadInterstitial("in"); // already loaded: answered at once
    // Time stands still here, so the second answer shows that a load for an ad already held skips
    // the latency.
    sdk.Update(12.0);
    EXPECT_EQ(notes, (std::vector<std::string>{"i_loaded in", "i_loaded in"}));
}

TEST_F(AdSdkTest, FillRateDecidesTheShareOfLoadsThatFindAnAd) {
    struct Case {
        double fillRate;
        int minLoaded, maxLoaded;
    };
    // At a rate of 0.3, 400 loads should find about 120 ads. The range of 30 either way leaves
    // room for chance, while rates 0 and 1 must be exact.
    const Case cases[] = {{0.0, 0, 0}, {1.0, 400, 400}, {0.3, 90, 150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fillRate);
        // Each case needs a fresh SDK: handlers left from the case before would note every failure
        // twice and push the sum below past 400.
        SetUp();
        SimulationSettings settings;
        settings.fillRate = c.fillRate;
        settings.loadLatencySeconds = 0.0;
        Start(settings);
        int loaded = 0, failed = 0;
        for (int i = 0; i < 400; ++i) {
            sdk.LoadRewardedAd("rw");
            sdk.Advance(0.1);
            if (sdk.IsRewardedAdReady("rw")) {
                ++loaded;
                sdk.ShowRewardedAd("rw"); // use it up so the next load draws again
                // The zero step opens the ad and the long one lets it run out. It has to be gone
                // before the next round, because a show is refused while another ad is open.
                sdk.Advance(0.0);
                sdk.Advance(10.0);
            }
        }
        // Counts the notes that begin with a load failure of code 1, no fill. Together with the
        // ads found they must make 400, so no load goes unanswered or fails for another reason.
        for (const auto& n : notes)
            if (n.rfind("r_load_failed rw 1", 0) == 0) ++failed;
        EXPECT_GE(loaded, c.minLoaded);
        EXPECT_LE(loaded, c.maxLoaded);
        EXPECT_EQ(loaded + failed, 400);
    }
}

// Runs loads and shows with every rate at one half and returns what was delivered.
std::vector<std::string> RunScript(AdSdk& sdk, std::vector<std::string>& notes, uint64_t seed) {
    // Needs an initialised SDK and an empty list, both left by Start, since the whole list is
    // returned as the result.
    SimulationSettings settings;
    settings.fillRate = 0.5;
    settings.displayFailureRate = 0.5;
    settings.clickRate = 0.5;
    settings.watchToEndRate = 0.5;
    settings.loadLatencySeconds = 0.25;
    settings.adDurationSeconds = 1.0;
    sdk.SetSettings(settings);
    // Seeding right before the loop makes each run draw its chances from the same starting point.
    sdk.SetSeed(seed);
    for (int i = 0; i < 60; ++i) {
        sdk.LoadRewardedAd("rw");
        sdk.LoadInterstitial("in");
        // Longer than the 0.25 s load latency, so both loads are answered before the first show.
        // The 2 s steps below likewise outlast the 1 s ads.
        sdk.Advance(0.5);
        // Shown even when the load found nothing; that gives a failed-to-display note, which
        // belongs to the replay too.
        sdk.ShowRewardedAd("rw");
        sdk.Advance(2.0);
        sdk.ShowInterstitial("in");
        sdk.Advance(2.0);
    }
    return notes;
}

TEST_F(AdSdkTest, SameSeedReplaysTheSameNotifications) {
    Start();
    const auto first = RunScript(sdk, notes, 42);
    SetUp();
    Start();
    const auto second = RunScript(sdk, notes, 42);
    SetUp();
    Start();
    const auto other = RunScript(sdk, notes, 43);
    // Each round brings at least four notes, one answer for each of its two loads and two shows,
    // so 60 rounds give 240 or more. The bound keeps the comparison from passing on nearly empty
    // lists.
    EXPECT_GT(first.size(), 200u);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
}

TEST_F(AdSdkTest, RewardedShowDeliversItsNotificationsInOrderAndOnTime) {
    struct Case {
        const char* name;
        double watchToEndRate, clickRate;
        std::vector<std::pair<double, std::vector<std::string>>> expected; // time -> new notes
    };
    // Times count from the show, and an empty list means nothing new by then. With a 4 s ad the
    // click comes at 1.0, a quarter of the way, and an ad closed early goes at 2.0, halfway. The
    // reward precedes the hidden note within the same Update.
    const Case cases[] = {
        {"watched and clicked",
         1.0,
         1.0,
         {{0.0, {"r_displayed rw"}},
          {1.0, {"r_clicked rw"}},
          {3.99, {}},
          {4.0, {"r_reward rw gems 5", "r_hidden rw"}}}},
        {"closed early", 0.0, 0.0, {{0.0, {"r_displayed rw"}}, {1.99, {}}, {2.0, {"r_hidden rw"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SimulationSettings settings;
        settings.watchToEndRate = c.watchToEndRate;
        settings.clickRate = c.clickRate;
        settings.adDurationSeconds = 4.0;
        settings.reward = {"gems", 5};
        Start(settings);
        LoadRewarded();
        const double shownAt = sdk.Now();
        sdk.ShowRewardedAd("rw");
        // Checked before any Update: the ad is taken by the call itself, not when its display is
        // notified.
        EXPECT_FALSE(sdk.IsRewardedAdReady("rw")) << "showing consumes the ad";
        for (const auto& [at, expected] : c.expected) {
            // Emptied at each step, so a note that comes too early or too late shows up against
            // the wrong time.
            notes.clear();
            sdk.Update(shownAt + at);
            EXPECT_EQ(notes, expected) << "at +" << at;
        }
        EXPECT_FALSE(sdk.CurrentShownAd().has_value());
    }
}

TEST_F(AdSdkTest, ManualCloseKeepsTheAdOpenUntilTheViewerClosesIt) {
    SimulationSettings settings;
    settings.manualClose = true;
    Start(settings);
    LoadRewarded();
    sdk.ShowRewardedAd("rw");
    sdk.Advance(0.0);
    // Ten minutes pass in one step, and still no closing note may appear on its own.
    sdk.Advance(600.0);
    EXPECT_EQ(notes, std::vector<std::string>{"r_displayed rw"});
    ASSERT_TRUE(sdk.CurrentShownAd().has_value());
    EXPECT_EQ(sdk.CurrentShownAd()->kind, AdKind::Rewarded);

    EXPECT_TRUE(sdk.ClickShownAd());
    EXPECT_FALSE(sdk.ClickShownAd()) << "one click per ad";
    // The argument says whether the ad was watched to the end, and true earns the reward. The call
    // only marks the ad as closing, so a second call is refused even before the notes are
    // delivered.
    EXPECT_TRUE(sdk.CloseShownAd(true));
    EXPECT_FALSE(sdk.CloseShownAd(false)) << "already closing";
    sdk.Advance(0.0);
    EXPECT_EQ(notes, (std::vector<std::string>{"r_displayed rw", "r_clicked rw",
                                               "r_reward rw reward 1", "r_hidden rw"}));
    EXPECT_FALSE(sdk.CloseShownAd(true)) << "nothing open";

    // Closed before the end: hidden only. An interstitial is closed the same way.
    LoadRewarded();
    sdk.ShowRewardedAd("rw");
    sdk.Advance(0.0);
    sdk.CloseShownAd(false);
    sdk.LoadInterstitial("in");
    // One step delivers both the rewarded ad's hidden note and the interstitial's load, in that
    // order, and so frees the screen for the next show.
    sdk.Advance(1.0);
    sdk.ShowInterstitial("in");
    sdk.Advance(0.0);
    EXPECT_FALSE(sdk.ClickShownAd()) << "interstitials have no click notification";
    // Passing true gives no reward for an interstitial; the notes below end with its hidden note.
    sdk.CloseShownAd(true);
    sdk.Advance(0.0);
    EXPECT_EQ(notes, (std::vector<std::string>{"r_displayed rw", "r_hidden rw", "i_loaded in",
                                               "i_displayed in", "i_hidden in"}));
}

TEST_F(AdSdkTest, ShowFailuresAreNotifiedAsFailedToDisplay) {
    SimulationSettings settings;
    settings.displayFailureRate = 1.0;
    Start(settings);
    sdk.ShowRewardedAd("rw"); // nothing loaded
    sdk.Advance(0.0);
    sdk.LoadRewardedAd("rw");
    sdk.Advance(1.0);
    sdk.ShowRewardedAd("rw");
    sdk.Advance(0.0);
    EXPECT_FALSE(sdk.IsRewardedAdReady("rw")) << "a failed display uses the ad up";

    settings.displayFailureRate = 0.0;
    settings.manualClose = true;
    // New settings take hold on a running SDK, with no further Initialize. Manual close then keeps
    // the rewarded ad open while the interstitial is tried.
    sdk.SetSettings(settings);
    sdk.LoadRewardedAd("rw");
    sdk.LoadInterstitial("in");
    sdk.Advance(1.0);
    sdk.ShowRewardedAd("rw");
    sdk.ShowInterstitial("in"); // one ad at a time
    sdk.Advance(0.0);
    // The codes keep the causes apart: 3 with nothing loaded, 4 for a display that the failure
    // rate turned down, 5 while another ad is open.
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "r_display_failed rw 3", "r_loaded rw", "r_display_failed rw 4",
                         "r_loaded rw", "i_loaded in", "r_displayed rw", "i_display_failed in 5"}));
    EXPECT_TRUE(sdk.IsInterstitialReady("in")) << "the refused show keeps its ad";
}

TEST_F(AdSdkTest, NotificationsQueuedByAHandlerWaitForTheNextUpdate) {
    SimulationSettings settings;
    settings.fillRate = 0.0;
    // With no latency the retry is due as soon as it is made. If Update also delivered notes
    // queued during its own delivery, it would never return.
    settings.loadLatencySeconds = 0.0;
    Start(settings);
    int failures = 0;
    sdk.SubscribeRewardedAdLoadFailed([&](const std::string& id, int32_t) {
        ++failures;
        sdk.LoadRewardedAd(id); // retry at once, as a careless caller might
    });
    sdk.LoadRewardedAd("rw");
    for (int frame = 1; frame <= 3; ++frame) {
        sdk.Advance(1.0 / 60);
        // One failure per frame: frame 1 answers the request above, frames 2 and 3 the retry made
        // in the frame before.
        EXPECT_EQ(failures, frame);
    }
}

TEST_F(AdSdkTest, UnsubscribedHandlersAreNotCalled) {
    Start();
    int calls = 0;
    // Declared ahead of both handlers because the first one reads it by reference, at delivery,
    // when it already holds the id assigned below.
    SubscriptionId second = 0;
    sdk.SubscribeRewardedAdLoaded([&](const std::string&) {
        ++calls;
        sdk.Unsubscribe(second); // removed while the notification is being delivered
    });
    // Adds 100 so that a wrong call stands out: 101 in place of 1.
    second = sdk.SubscribeRewardedAdLoaded([&](const std::string&) { calls += 100; });
    sdk.LoadRewardedAd("rw");
    sdk.Advance(5.0);
    EXPECT_EQ(calls, 1);
}

TEST_F(AdSdkTest, ConsentIsRecordedAndPassedWithInitialisation) {
    std::optional<bool> seen;
    // Joins the fixture's own handler for the same notification; both are called.
    sdk.SubscribeSdkInitialized([&](const SdkConfiguration& c) { seen = c.hasUserConsent; });
    EXPECT_FALSE(sdk.UserConsent().has_value());
    sdk.SetHasUserConsent(false);
    sdk.SetSdkKey(kKey);
    sdk.Initialize();
    sdk.Update(0.0);
    // A refusal must arrive as false, not as the empty optional that stands for no answer
    // recorded.
    EXPECT_EQ(seen, std::optional<bool>(false));
    sdk.SetHasUserConsent(true);
    EXPECT_EQ(sdk.UserConsent(), std::optional<bool>(true));
}

} // namespace
} // namespace sdk::ads

namespace sdk::ads {
namespace {

TEST_F(AdSdkTest, AnIdFromBeforeAResetNeverRemovesAHandlerAddedAfter) {
    // Drops the fixture's handlers, so that the handler below and the one added after the next
    // reset are each the first of their round. If ids started over with a reset, the two would be
    // equal and the late Unsubscribe would remove the new handler, leaving calls at 0.
    sdk.Reset();
    const SubscriptionId old = sdk.SubscribeRewardedAdLoaded([](const std::string&) {});
    sdk.Reset();
    int calls = 0;
    sdk.SubscribeRewardedAdLoaded([&](const std::string&) { ++calls; });
    sdk.Unsubscribe(old); // a component of the earlier life lets go late
    Start();
    sdk.LoadRewardedAd("rw");
    sdk.Advance(1.0);
    EXPECT_EQ(calls, 1);
}

TEST_F(AdSdkTest, WithAClockRequestsTakeTheCallersTimeAndTheTrafficLogFollowsThem) {
    double now = 0;
    // The SDK reads now by reference, so assigning to it below moves the caller's time without an
    // Update.
    sdk.SetClock([&] { return now; });
    sdk.SetTrafficLog(true);
    SimulationSettings settings;
    settings.fillRate = 0.0;
    settings.loadLatencySeconds = 0.5;
    Start(settings);
    // Begins after Start, which keeps the lines about initialisation out of the exact comparison
    // at the end.
    engine::LogCapture log;
    // A request made in a frame that the SDK has not been updated for yet takes that frame's
    // time, so its answer is not early by a frame.
    now = 2.0;
    sdk.LoadInterstitial("in");
    // The last Update was at 0 but the clock said 2.0, so the answer is due at 2.0 + 0.5 = 2.5.
    // Counted from the last Update it would have been due at 0.5 and would arrive here.
    sdk.Update(2.49);
    EXPECT_TRUE(notes.empty());
    sdk.Update(2.5);
    EXPECT_EQ(notes, std::vector<std::string>{"i_load_failed in 1"});
    now = 6.5;
    sdk.LoadInterstitial("in");
    // The request line is written at once, without another Update. Its 4.000 s run from the
    // failure delivered at 2.5 to the request at 6.5, not from the first request at 2.0.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "AdSdk [t=2.000] request: load interstitial \"in\"",
                               "AdSdk [t=2.500] notify: interstitial load failed \"in\" (error 1 "
                               "no fill)",
                               "AdSdk [t=6.500] request: load interstitial \"in\" (4.000 s after "
                               "its last failed load)"}));
}

} // namespace
} // namespace sdk::ads
