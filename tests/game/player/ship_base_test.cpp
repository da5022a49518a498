// The ship base: paying for dispatches, the dispatch queue, the reinforcement and its flash.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "game/core/game_manager.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"
#include "player_fixture.h"

using namespace engine;
using namespace playertest;

namespace {

// Each test calls Build() itself, which leaves room to set statics before the scene exists.
// WatchDepartures() has to follow Build(), because it needs the progress manager.
class ShipBase : public PlayerTest {
protected:
    /// Records when each running unit leaves (OnRunningUnitSpawn) and toward which gun.
    void WatchDepartures() {
        progress->OnRunningUnitSpawn.AddListener([this] { leftAt.push_back(Now()); });
    }
    // Departure times in seconds, oldest first. It stays empty until WatchDepartures() has run, so
    // an emptiness check means something only after that call.
    std::vector<double> leftAt;
};

// A tap is paid for at once but served later: the label drops with each accepted tap, while the
// units leave one by one, spaced by the spawn timer.
TEST_F(ShipBase, BaseOfThreeAndFiveQuickTaps) {
    Build();
    WatchDepartures();
    base->AddUnitsToBase(3);
    std::vector<std::string> labels;
    double firstTap = 0;
    for (int i = 0; i < 5; ++i) {
        Tap(GunScreen(GunPlacement::left));
        if (i == 0) firstTap = Now();
        // The label is read straight after each tap, before the queue has drained, so it shows
        // what was paid and not what has left.
        labels.push_back(BaseLabel());
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"2", "1", "0", "0", "0"}));
    Steps(60);
    // This must be an ASSERT, since the loop below indexes three entries.
    ASSERT_EQ(leftAt.size(), 3u) << "the last two taps are ignored";
    const double timer = config->runningUnitSpawnTimer;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The first unit leaves with its tap and the others at one and two timer lengths after it.
        // Departures fall on frame boundaries, so one and a half frames (25 ms) of slack is
        // allowed.
        EXPECT_NEAR(leftAt[i] - firstTap, i * timer, 1.5 / 60.0);
    }
    EXPECT_EQ(base->baseUnits(), 0);
    EXPECT_FALSE(base->isSpawning());
    EXPECT_EQ(base->unitsToSpawn(), 0);
}

TEST_F(ShipBase, EmptyBaseIgnoresATapWithoutBouncing) {
    Build();
    WatchDepartures();
    Tap(GunScreen(GunPlacement::center));
    Steps(5);
    EXPECT_EQ(BaseLabel(), "0");
    EXPECT_TRUE(leftAt.empty());
    EXPECT_EQ(base->unitsToSpawn(), 0);
    EXPECT_FALSE(baseAnimator->GetBool("BounceBase"));

    // The same tap is repeated with one unit in the base, which shows that the refusal above came
    // from the empty base and not from the tap position.
    base->AddUnitsToBase(1);
    Tap(GunScreen(GunPlacement::center));
    EXPECT_TRUE(baseAnimator->GetBool("BounceBase")) << "an accepted tap bounces the base";
}

// The taps go center, right, left, an order that matches no sweep across the lanes, so a queue
// sorted by lane would fail here.
TEST_F(ShipBase, UnitsLeaveInRequestOrderWhateverTheirLanes) {
    Build();
    base->AddUnitsToBase(3);
    std::vector<PlayerGun*> order;
    progress->OnRunningUnitSpawn.AddListener([&] {
        // The unit just made is the newest Unit in the scene.
        Unit* newest = nullptr;
        // Each hit overwrites the previous one, so the last Unit visited wins. This relies on
        // objects being visited in creation order and on the event firing after the unit has its
        // gun.
        rt.scene().ForEachObject([&](GameObject& o) {
            if (Unit* u = o.GetComponent<Unit>()) newest = u;
        });
        // A missing unit is recorded as null, so it shows up as a mismatch in the final comparison
        // instead of a crash inside the listener.
        order.push_back(newest ? newest->playerGun() : nullptr);
    });
    Tap(GunScreen(GunPlacement::center));
    Tap(GunScreen(GunPlacement::right)); // while the first pause runs
    Tap(GunScreen(GunPlacement::left));
    Steps(40);
    EXPECT_EQ(order, (std::vector<PlayerGun*>{&Gun(GunPlacement::center), &Gun(GunPlacement::right),
                                              &Gun(GunPlacement::left)}));
}

TEST_F(ShipBase, ReinforcementComesOneFullPeriodAfterCreationAndFlashes) {
    Build();
    const Color original = baseMesh->material().baseColor();
    // Adding 0.5 before the cast rounds to the nearest frame: a period of 2.5 s gives 150 frames.
    const int period = static_cast<int>(config->spawnTimerAdditionalUnitInBase * 60 + 0.5);
    // Stops two frames short of the period, so that rounding cannot let the reinforcement slip in
    // before the zero check.
    Steps(period - 2);
    EXPECT_EQ(base->baseUnits(), 0) << "nothing at creation or before one full period";
    EXPECT_FALSE(baseAnimator->GetBool("BounceBase"));
    StepUntil([&] { return base->baseUnits() > 0; }, 5);
    const double reinforcedAt = Now();
    // The clock value is compared directly with the period, which holds because no frames ran
    // before the wait began.
    EXPECT_NEAR(reinforcedAt, config->spawnTimerAdditionalUnitInBase, 1.5 / 60.0);
    EXPECT_EQ(base->baseUnits(), config->additionalUnitsToSpawn);
    EXPECT_EQ(BaseLabel(), std::to_string(config->additionalUnitsToSpawn));
    EXPECT_TRUE(baseAnimator->GetBool("BounceBase"));

    // The flash: to white over one half, back to the original colour over the other.
    const double half = config->flashDuration;
    double peakAt = 0;
    // The -1 marks the halfway sample as not yet taken; a colour channel does not go below zero.
    float peak = 0, halfwayBack = -1;
    while (Now() < reinforcedAt + 2 * half + 0.05) {
        Steps(1);
        const float r = baseMesh->material().baseColor().r;
        // The strict comparison keeps the first frame that reached the maximum, so a plateau at
        // white does not push the peak time later.
        if (r > peak) {
            peak = r;
            peakAt = Now();
        }
        // Takes one sample, in the first frame at or after three quarters of the flash. With a
        // half of 0.2 s that is 0.3 s after the reinforcement.
        if (halfwayBack < 0 && Now() >= reinforcedAt + 1.5 * half) halfwayBack = r;
    }
    EXPECT_NEAR(peak, 1.0f, 0.02f);
    EXPECT_NEAR(peakAt - reinforcedAt, half, 2.5 / 60.0);
    // Quadratic-out easing is most of the way back by then (about 0.29 from 0.2 and 1.0 at
    // this frame rate), but a jump would already sit on the original colour.
    EXPECT_GT(halfwayBack, original.r + 0.05f) << "the way back is a tween, not a jump";
    EXPECT_LT(halfwayBack, 0.95f);
    const Color after = baseMesh->material().baseColor();
    EXPECT_NEAR(after.r, original.r, 0.01);
    EXPECT_NEAR(after.b, original.b, 0.01);

    // The loop has already run 2 * half + 0.05 s into the second period, so one more period passes
    // the second reinforcement. It stops before the third as long as that flash time is shorter
    // than a period.
    Steps(period);
    EXPECT_EQ(base->baseUnits(), 2 * config->additionalUnitsToSpawn);
}

struct LevelEndCase {
    const char* name;
    bool won;
    bool keepsGrowing;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter in
// failure messages.
void PrintTo(const LevelEndCase& c, std::ostream* os) {
    *os << c.name << (c.keepsGrowing ? " (the base keeps growing)" : " (the base stops)");
}

class ShipBaseLevelEnd : public ShipBase, public ::testing::WithParamInterface<LevelEndCase> {};

TEST_P(ShipBaseLevelEnd, OnlyALostLevelStopsTheReinforcement) {
    Build();
    base->AddUnitsToBase(2);
    if (GetParam().won)
        stage->WinGame();
    else
        stage->FailGame();
    Steps(60); // the level-end event comes after the result delay
    ASSERT_TRUE(stage->isLevelEnded());
    // Counted after the level has ended, so a reinforcement that came during the result delay does
    // not pass for later growth.
    const int before = base->baseUnits();
    // Two whole periods guarantee that at least one reinforcement falls due, wherever in its
    // period the timer stood.
    Steps(static_cast<int>(config->spawnTimerAdditionalUnitInBase * 60) * 2);
    EXPECT_EQ(base->baseUnits() > before, GetParam().keepsGrowing);
}

// The case name becomes the test name's suffix, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Outcomes, ShipBaseLevelEnd,
                         ::testing::Values(LevelEndCase{"Won", true, true},
                                           LevelEndCase{"Lost", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShipBase, LevelLossLeavesTheDispatchRunning) {
    Build();
    base->AddUnitsToBase(3);
    Tap(GunScreen(GunPlacement::right));
    Tap(GunScreen(GunPlacement::right));
    // Invoking the event directly skips the result delay, so the loss arrives right behind the
    // taps. Going through FailGame() would give the queue time to empty first.
    stage->OnLevelEndEvent.Invoke(false);
    Steps(30);
    EXPECT_EQ(base->unitsToSpawn(), 0) << "both queued units were sent";
}

TEST_F(ShipBase, StartsWithTheUnitsTheGunsHeldAtTheCheckpoint) {
    // Has to be set before Build(), because the base takes its starting count from this static
    // while the scene is set up.
    GameManager::unitsFromGuns = 19;
    Build();
    EXPECT_EQ(base->baseUnits(), 19);
    base->AddUnitsToBase(10); // the replayed wave's units, as the spawner adds them
    EXPECT_EQ(base->baseUnits(), 29);
    EXPECT_EQ(BaseLabel(), "29");
}

TEST_F(ShipBase, GetCorrectPathMapsEachLane) {
    Build();
    EXPECT_EQ(base->GetCorrectPath(GunPlacement::left), base->pathLeft.Get());
    EXPECT_EQ(base->GetCorrectPath(GunPlacement::center), base->pathCenter.Get());
    EXPECT_EQ(base->GetCorrectPath(GunPlacement::right), base->pathRight.Get());
}

TEST_F(ShipBase, QueuedUnitOfADestroyedGunIsSentAndAddsNothing) {
    Build();
    base->AddUnitsToBase(3);
    Tap(GunScreen(GunPlacement::left));
    Tap(GunScreen(GunPlacement::right)); // waits in the queue
    // The left unit left with its tap; the right one is already paid for when its gun goes.
    rt.scene().Destroy(Gun(GunPlacement::right).gameObject());
    Steps(1);
    // Counting starts here, after the left unit's departure, so the expected 1 is the right unit
    // alone.
    int departures = 0;
    progress->OnRunningUnitSpawn.AddListener([&] { ++departures; });
    Steps(20);
    EXPECT_EQ(departures, 1) << "the unit of the destroyed gun still leaves";
    Steps(2);
    EXPECT_EQ(CountLive<Unit>(rt.scene()), 1) << "and vanishes at once; the left unit runs on";
}

} // namespace
