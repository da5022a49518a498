/*
 * Drives the ad panel over the simulated SDK the way a viewer would, with taps. SetUp brings a
 * rewarded ad onto the panel, Tap feeds it a press and a release, and the recorded notifications
 * and drawn texts show the outcome. Panel and tests share one SDK instance, so what a tap sets off
 * is read from the notes after a further Update. Time is the seconds handed to Update, so no test
 * really waits.
 */
#include "sdk/ads/ad_panel.h"

#include "engine/core/runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sdk::ads {
namespace {

constexpr const char* kKey =
    "k3yPrefixAndTheRestOfAFairlyLongSecretToken_0123456789-abcdefghijklmnopqrstuvwxyzABCDE";
constexpr engine::Vec2 kScreen{1080, 1920};

// Keeps the texts a panel draws.
class TextPainter final : public engine::OverlayPainter {
public:
    void FillRect(const engine::OverlayRect&, const engine::Color&, float) override {}
    void Text(std::string_view text, engine::Vec2, float, const engine::Color&, bool) override {
        texts.emplace_back(text);
    }
    // Matches a whole drawn text, so "3" is not found inside a longer one.
    bool Has(const std::string& text) const {
        for (const auto& t : texts)
            if (t == text) return true;
        return false;
    }
    std::vector<std::string> texts;
};

// A rewarded ad open on the panel in manual-close mode (3 s long), with its notifications noted.
class AdPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdk.Reset();
        SimulationSettings settings;
        settings.loadLatencySeconds = 0;
        settings.adDurationSeconds = 3;
        settings.manualClose = true;
        sdk.SetSettings(settings);
        sdk.SubscribeRewardedAdClicked([this](const std::string&) { notes.push_back("clicked"); });
        sdk.SubscribeRewardedAdReceivedReward(
            [this](const std::string&, const Reward&) { notes.push_back("reward"); });
        sdk.SubscribeRewardedAdHidden([this](const std::string&) { notes.push_back("hidden"); });
        sdk.SetSdkKey(kKey);
        sdk.Initialize();
        // Delivers the initialisation first, because a load requested before it is refused.
        sdk.Update(0);
        sdk.LoadRewardedAd("rw");
        sdk.Update(0);
        EXPECT_FALSE(panel.Covers());
        sdk.ShowRewardedAd("rw");
        sdk.Update(0);
        ASSERT_TRUE(panel.Covers());
    }
    void TearDown() override { sdk.Reset(); }

    /// A tap that presses at `down` and releases at `up`.
    void Tap(engine::Vec2 down, engine::Vec2 up) {
        engine::PointerState p;
        p.Press(down);
        panel.OnPointer(p, kScreen);
        // Starts a new frame, so the panel sees the press and the release in two separate calls.
        p.BeginFrame();
        p.Move(up);
        p.Release();
        panel.OnPointer(p, kScreen);
    }
    void Tap(engine::Vec2 at) { Tap(at, at); }

    engine::Runtime rt; // the run that holds the SDK
    // Stays below rt, since members are built in order and the instance lives in that run.
    AdSdk& sdk = AdSdk::Instance();
    AdPanel panel{sdk};
    std::vector<std::string> notes;
    const AdPanel::Layout layout = AdPanel::LayoutFor(kScreen);
};

TEST_F(AdPanelTest, ClosingBeforeTheCountdownEndsDismissesAndAfterGrantsTheReward) {
    struct Case {
        const char* name;
        double closeAt;
        bool visitFirst;
        std::vector<std::string> notes;
    };
    const Case cases[] = {{"early", 1.0, false, {"hidden"}},
                          {"after the countdown", 3.0, false, {"reward", "hidden"}},
                          {"visited, then early", 0.5, true, {"clicked", "hidden"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case uses the ad opened by the fixture; each case ends with it closed, so the
        // next opens another.
        if (!panel.Covers()) SetUp();
        notes.clear();
        const double shownAt = sdk.CurrentShownAd()->displayedAtSeconds;
        if (c.visitFirst) {
            Tap(layout.visitButton.Center());
            sdk.Update(shownAt);
        }
        sdk.Update(shownAt + c.closeAt);
        Tap(layout.closeButton.Center());
        // Same time again: this delivers what the tap queued without moving the countdown. Closing
        // at 1.0 of 3 s gives "hidden" alone, closing at 3.0 gives "reward" before it.
        sdk.Update(shownAt + c.closeAt);
        EXPECT_EQ(notes, c.notes);
        EXPECT_FALSE(panel.Covers());
    }
}

TEST_F(AdPanelTest, ShowsTheCountdownAndActsOnlyOnAReleaseOverThePressedButton) {
    TextPainter painter;
    panel.Draw(painter, kScreen);
    EXPECT_TRUE(painter.Has("Rewarded ad"));
    EXPECT_TRUE(painter.Has("3"));
    EXPECT_EQ(panel.SecondsLeft(), 3);

    Tap(layout.closeButton.Center(), layout.card.Center()); // slid off the button
    Tap(layout.card.Center(), layout.closeButton.Center()); // slid onto it
    // Flushes the queue at the current time, so empty notes prove that neither slide did anything.
    sdk.Update(sdk.Now());
    EXPECT_TRUE(notes.empty());
    EXPECT_TRUE(panel.Covers());

    // With 2.5 of 3 s gone, 0.5 s remains and is shown as 1: the countdown rounds up.
    sdk.Update(sdk.Now() + 2.5);
    EXPECT_EQ(panel.SecondsLeft(), 1);
    sdk.Update(sdk.Now() + 0.5);
    painter.texts.clear();
    panel.Draw(painter, kScreen);
    EXPECT_TRUE(painter.Has("Reward earned"));
    EXPECT_TRUE(panel.Covers()) << "the ad waits for the viewer to close it";
}

} // namespace
} // namespace sdk::ads
