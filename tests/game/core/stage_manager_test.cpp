/*
 * Checks how a level's start and end are decided, timed and reported. Boot creates the stage
 * manager, the first frame reports the level start, and WinGame or FailGame fixes the outcome,
 * which reaches the listeners of the end event after a delay. Two clocks are involved: the delay
 * runs on the runtime's game time, advanced by frames, while the reported duration comes from the
 * wall clock, which a test advances by hand. Listeners can be added only after Boot.
 */
#include "game/core/stage_manager.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "flow_fixture.h"
#include "game/analytics/game_analytics.h"
#include "game/core/tap_manager.h"

namespace {

using flowtest::FlowFixture;

class StageManagerTest : public FlowFixture {
protected:
    // The touch surface has to be listed before a test calls Boot, so that its tap manager is
    // created, and subscribes, as part of the boot. The tests find it by the path
    // "UI/TouchSurface", so both names matter.
    void SetUp() override {
        FlowFixture::SetUp();
        engine::TemplateNode ui;
        ui.name = "UI";
        engine::TemplateNode tap;
        tap.name = "TouchSurface";
        tap.components.push_back(engine::ComponentSpec::Of<TapManager>());
        ui.children.push_back(tap);
        extraRoots.push_back(ui);
    }
    StageManager& Stage() { return *GameManager::stageManager(); }
    /// Boots, subscribes `ends` to the level end, and runs the first frame (the level start).
    void BootAndStart() {
        Boot();
        Stage().OnLevelEndEvent.AddListener([this](bool won) { ends.push_back(won); });
        rt->Step();
    }
    /// Runs frames until `seconds` of game time have passed.
    void RunFor(double seconds) {
        // The small slack absorbs rounding in the summed frame times: at 1/60 s a frame, 0.5 s
        // takes 30 frames, and a sum landing just under 0.5 must not cost a 31st.
        const double until = rt->time().time + seconds - 1e-9;
        while (rt->time().time < until)
            rt->Step();
    }

    std::vector<bool> ends;
};

TEST_F(StageManagerTest, LevelStartReportsTheCountersPlusOne) {
    store->SetInt("CurrentLevel", 7);
    store->SetInt("CurrentLoopLevel", 2);
    SetLevelCount(3);
    GameManager::currentLevelCount = 4;
    Boot();
    EXPECT_TRUE(EventLines().empty()) << "reported before the first frame, not on creation";
    rt->Step();
    // 7 - 3 * 2 = 1: index 1 plays.
    ASSERT_EQ(EventLines().size(), 1u);
    // Counters are stored from zero and reported from one: the level index 1 becomes level_number
    // 2, the count 4 becomes 5, the level 7 becomes 8 and the loop 2 becomes 3.
    EXPECT_EQ(EventLines()[0], "SendEvent: level_start: level_number 2;level_name Level;"
                               "level_count 5;level 8;level_diff standard;level_loop 3;"
                               "level_random 0;level_type normal;");
    // The same parameters are stored under this key with "=" in place of the space and no closing
    // semicolon.
    EXPECT_EQ(store->GetString("lastLevelStartParams"),
              "level_number=2;level_name=Level;level_count=5;level=8;level_diff=standard;"
              "level_loop=3;level_random=0;level_type=normal");
    EXPECT_EQ(Stage().lvlStartTime(), clock->Now());
}

TEST_F(StageManagerTest, FinishReportsWholeWallClockSecondsAndTheOutcome) {
    struct Case {
        bool win;
        double seconds;
        const char* line;
    };
    // Both times have a fraction close to one, so rounding would give 43 and 8; the expected 42
    // and 7 show that it is cut off.
    const Case cases[] = {
        {true, 42.9,
         "SendEvent: level_finish: level_number 1;level_name Level;level_count 1;level 1;"
         "level_diff standard;level_loop 1;level_random 0;level_type normal;result win;"
         "time 42;progress 100;"},
        {false, 7.999,
         "SendEvent: level_finish: level_number 1;level_name Level;level_count 1;level 1;"
         "level_diff standard;level_loop 1;level_random 0;level_type normal;result lose;"
         "time 7;progress 0;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RestartProcess();
        BootAndStart();
        // Drops the level_start line of this boot, so the single line expected below is the
        // finish.
        log.Clear();
        // The wall clock runs on its own (time in the background counts); the decision and
        // the result delay are part of the level time as well.
        clock->Advance(c.seconds - 0.5);
        c.win ? Stage().WinGame() : Stage().FailGame();
        clock->Advance(0.5);
        RunFor(0.5);
        ASSERT_EQ(EventLines().size(), 1u);
        EXPECT_EQ(EventLines()[0], c.line);
        EXPECT_EQ(ends, std::vector<bool>{c.win});
        // The vector belongs to the fixture and outlives the restart, so the outcome of this case
        // would otherwise show up in the next.
        ends.clear();
    }
}

TEST_F(StageManagerTest, FirstDecisionIsFinalAndTheEndIsRaisedOnceAfterTheDelay) {
    BootAndStart();
    Stage().WinGame();
    Stage().FailGame(); // the same frame: ignored
    EXPECT_TRUE(Stage().isLevelEnded());
    // Stops one frame short, after 29 of the 30 frames, so that the next Step alone crosses the
    // delay.
    RunFor(0.5 - 1.0 / 60);
    EXPECT_TRUE(ends.empty()) << "not before delayBeforeResultWin";
    rt->Step();
    EXPECT_EQ(ends, std::vector<bool>{true});
    Stage().FailGame(); // a gun lost after the win does not turn it into a loss
    Stage().WinGame();
    RunFor(2);
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_EQ(EventLines().size(), 2u) << "one start, one finish";
    EXPECT_TRUE(Stage().isLevelEnded());
}

TEST_F(StageManagerTest, ResultDelayIsReadWhenTheDecisionIsMade) {
    config->delayBeforeResultLose = 0.5f;
    BootAndStart();
    // Three values tell the possible moments apart: 0.5 from the boot would end the level before
    // the first check, 3.0 would leave it running after the second, and only 1.0, set just before
    // the decision, fits both.
    config->delayBeforeResultLose = 1.0f;
    Stage().FailGame();
    config->delayBeforeResultLose = 3.0f; // too late to matter
    RunFor(1.0 - 1.0 / 60);
    EXPECT_TRUE(ends.empty());
    rt->Step();
    EXPECT_EQ(ends, std::vector<bool>{false});
}

TEST_F(StageManagerTest, ListenersRunInSubscriptionOrderAndTheTapRelayHidesItself) {
    Boot(); // the tap manager subscribed on creation, first
    std::vector<std::string> order;
    engine::GameObject* surface = rt->scene().FindPath("UI/TouchSurface");
    ASSERT_NE(surface, nullptr);
    // Notes the state of the surface at the moment this listener runs; a check after the event
    // could not show that the tap manager had hidden it before the second listener was called.
    Stage().OnLevelEndEvent.AddListener([&](bool) {
        order.push_back(surface->activeSelf() ? "second:surface-shown" : "second:surface-hidden");
    });
    Stage().OnLevelEndEvent.AddListener([&](bool) { order.push_back("third"); });
    rt->Step();
    Stage().FailGame();
    RunFor(0.5);
    EXPECT_EQ(order, (std::vector<std::string>{"second:surface-hidden", "third"}));
    EXPECT_FALSE(surface->activeSelf());
}

TEST_F(StageManagerTest, TapManagerRelaysDownAndUpByName) {
    Boot();
    int downs = 0, ups = 0;
    Stage().OnTapDownEvent.AddListener([&] { ++downs; });
    Stage().OnTapUpEvent.AddListener([&] { ++ups; });
    auto* tap = rt->scene().FindPath("UI/TouchSurface")->GetComponent<TapManager>();
    tap->CallMethod("OnTapDown");
    tap->CallMethod("OnTapUp");
    tap->OnTapDown();
    // One press came by name and one by a direct call, and both count.
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(ups, 1);
}

TEST_F(StageManagerTest, WinGameAndFailGameAreCallableByName) {
    BootAndStart();
    Stage().CallMethod("FailGame");
    Stage().CallMethod("WinGame");
    RunFor(0.5);
    EXPECT_EQ(ends, std::vector<bool>{false});
}

} // namespace
