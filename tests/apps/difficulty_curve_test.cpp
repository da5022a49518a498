// The difficulty curve of the shipped levels, from a small balance sweep: levels 1, 9 and 14 with
// the idle player and the three profiles over seeds 1 to 5, read from the report's JSON.
//
// The curve itself is stated over 20 seeds (docs/balance.md): levels 1 to 3 are won by every
// profile on every seed; in levels 4 to 9 the expert always wins, the casual player at least 70 %
// of the time and the novice less than half of the time by level 9; in levels 10 to 14 the
// expert wins at least 90 %, the casual player 20 to 70 % and the novice at most 20 %; the idle
// player loses everything, and an expert's win in the late levels leaves at most a quarter of
// the units the level handed out.
//
// Five seeds cannot pin a rate, so each bound below is one that a level meeting the curve keeps
// on all but a few sets of five seeds (binomial tails):
//   - 100 % and 0 % rates are exact: all five or none;
//   - casual at level 9 (at least 70 %) wins at least 2 of 5: at exactly 70 %, 1 or 0 wins come
//     up 3 % of the time;
//   - novice at level 9 (below 50 %) wins at most 4 of 5: 5 of 5 comes up 3 % of the time at 50 %;
//   - expert at level 14 (at least 90 %) wins at least 3 of 5: 2 or fewer, under 1 % at 90 %;
//   - casual at level 14 (20 to 70 %) wins between 1 and 4 of 5: no bound on five seeds is safe
//     at both edges of so wide a band (at 20 %, five losses come up a third of the time), so
//     this one only catches a level the casual player always or never wins; at the 30 to 35 %
//     the level is tuned to, it fails on about one set of five seeds in eight;
//   - novice at level 14 (at most 20 %) wins at most 2 of 5: 3 or more, 6 % of the time at 20 %;
//   - the margin holds run by run, so every expert win at level 14 keeps it.
// The seeds are fixed, so for the shipped data this is no lottery: these are the first five of
// the twenty runs in docs/balance.md's table, and a level that passes passes every time.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "support/balance_sweep.h"
#include "support/game_run.h"
#include "support/temp_dir.h"

namespace {

using testing_support::GameRun;
using testing_support::ReadWholeFile;
using testing_support::RunGameCommand;
using testing_support::Sweep;

constexpr int kSeeds = 5;

/// Plays `level` of the shipped list with every player over seeds 1 to kSeeds and adds the
/// report's cells to `sweep`.
void SweepLevel(const testing_support::TempDir& dir, int level, Sweep& sweep) {
    const std::string json = (dir / ("level" + std::to_string(level) + ".json")).string();
    const GameRun run = RunGameCommand(
        dir.path(), {"balance", "--levels", std::to_string(level), "--players",
                     "idle,novice,casual,expert", "--seeds", std::to_string(kSeeds), "--jobs",
                     "4", "--json", json});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const Sweep cells = testing_support::ReadSweep(nlohmann::json::parse(ReadWholeFile(json)));
    sweep.insert(cells.begin(), cells.end());
}

struct Bound {
    int level;
    const char* player;
    int minWins, maxWins; // of kSeeds runs
};

TEST(DifficultyCurve, TheShippedLevelsHoldTheCurveAtLevelsOneNineAndFourteen) {
    testing_support::TempDir dir;
    Sweep sweep;
    for (int level : {1, 9, 14})
        SweepLevel(dir, level, sweep);
    if (HasFatalFailure()) return;

    const Bound bounds[] = {
        // The learning level: everyone who presses wins.
        {1, "idle", 0, 0},
        {1, "novice", 5, 5},
        {1, "casual", 5, 5},
        {1, "expert", 5, 5},
        // The end of the middle levels: the novice already loses more than it wins.
        {9, "idle", 0, 0},
        {9, "novice", 0, 4},
        {9, "casual", 2, 5},
        {9, "expert", 5, 5},
        // The last level: the casual player wins some and loses some, the novice hardly ever.
        {14, "idle", 0, 0},
        {14, "novice", 0, 2},
        {14, "casual", 1, 4},
        {14, "expert", 3, 5},
    };
    for (const Bound& b : bounds) {
        SCOPED_TRACE("level " + std::to_string(b.level) + " " + b.player);
        const auto cell = sweep.find({b.level, b.player});
        ASSERT_NE(cell, sweep.end());
        EXPECT_EQ(cell->second.runs, kSeeds);
        EXPECT_GE(cell->second.wins, b.minWins);
        EXPECT_LE(cell->second.wins, b.maxWins);
    }

    // The margin shrinks: an expert's win at the last level leaves at most a quarter of what the
    // level handed out, in the base and the guns together.
    const testing_support::SweepCell& expert = sweep.at({14, "expert"});
    for (std::size_t i = 0; i < expert.leftAtWin.size(); ++i) {
        SCOPED_TRACE("expert win " + std::to_string(i + 1));
        EXPECT_GT(expert.givenAtWin[i], 0);
        EXPECT_LE(4 * expert.leftAtWin[i], expert.givenAtWin[i])
            << expert.leftAtWin[i] << " left of " << expert.givenAtWin[i];
    }
}

} // namespace
