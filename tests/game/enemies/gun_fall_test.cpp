// A lost level that teaches: the gun that fell tells how (its lane, the most units it held in
// the fight and its opponent's), and the lose panel turns that into its lines. Real ships
// against real player guns in the enemy fixture's small battle.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "enemy_fixture.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/io/fields.h"
#include "game/core/stage_manager.h"
#include "game/ui/level_summary.h"
#include "game/ui/result_screens.h"
#include "support/case_names.h"

using namespace engine;
using namespace enemytest;

namespace {

struct FallCase {
    const char* name;
    bool rammer;     // a suicide ship, else a distance ship
    int shipHP;      // the ship's units
    int gunUnits;    // the player's gun's units before the ship comes
    FallCause cause; // what the panel makes of the fall
    const char* why; // its second line
};

const FallCase kFalls[] = {
    {"a rammer reaches a manned gun", true, 5, 3, FallCause::rammed,
     "A rammer reached the right gun"},
    {"a rammer reaches an empty gun", true, 5, 0, FallCause::rammed,
     "A rammer reached the right gun"},
    {"a gunboat shoots an empty gun", false, 4, 0, FallCause::noCrew,
     "It had no crew to fire back"},
    {"a gunboat outguns a small crew", false, 9, 2, FallCause::outgunned,
     "The ship held more units than the gun"},
};

class GunFallTest : public EnemyTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(GunFallTest, TheFirstFallNamesItsLaneAndCauseOnTheLosePanel) {
    const FallCase& c = GetParam();
    PlayerGun& gun = MakePlayerGun(GunPlacement::right);
    if (c.gunUnits > 0) gun.AddUnits(c.gunUnits);
    // Classified as it is raised, as the panel does: the opponent may be gone a frame later.
    std::vector<std::pair<GunPlacement, FallCause>> falls;
    gun.OnGunFallEvent.AddListener(
        [&](const GunFall& f) { falls.emplace_back(f.lane, ClassifyFall(f)); });

    // The lose panel: ULose on a holder whose first child is the hidden panel with its lines.
    GameObject& holder = rt.scene().CreateObject("Lose");
    GameObject& panel = rt.scene().CreateObject("LosePanel", &holder.transform());
    panel.SetActive(false);
    auto line = [&](const char* name) {
        return &rt.scene().CreateObject(name, &holder.transform()).AddComponent<TextLabel>();
    };
    auto& lose = holder.AddComponent<ULose>();
    lose.gunFellText = line("GunFell");
    lose.whyText = line("Why");
    lose.adviceText = line("Advice");

    if (c.rammer) {
        Transform& spawn = Point("Spawn", {kLaneX[2], 0, 3.0f});
        Spawn<EnemySuicide>(SuicideShip(), spawn, nullptr,
                            Entry(GunPlacement::right, c.shipHP, 0.0f, 2.0f));
    } else {
        // Its gun comes within range of the player's well before the ship rests.
        Transform& target = Point("Target", {kLaneX[2], 0, 2.0f});
        Spawn<EnemyDistance>(DistanceShip(true), *spawnPoints[2], &target,
                             Entry(GunPlacement::right, c.shipHP, 0.0f, 4.0f));
    }
    for (int frame = 0; frame < 60 * 40 && !panel.activeSelf(); ++frame)
        Steps(1);

    ASSERT_TRUE(stage->isLevelEnded());
    ASSERT_EQ(falls.size(), 1u) << "one fall, raised once";
    EXPECT_EQ(falls[0].first, GunPlacement::right);
    EXPECT_EQ(falls[0].second, c.cause);
    ASSERT_TRUE(panel.activeSelf());
    EXPECT_EQ(lose.gunFellText->text, "The right gun fell");
    EXPECT_EQ(lose.whyText->text, c.why);
    EXPECT_EQ(lose.adviceText->text, DescribeLoss(c.cause, GunPlacement::right).advice);
}

INSTANTIATE_TEST_SUITE_P(Causes, GunFallTest, ::testing::ValuesIn(kFalls),
                         testing_support::NameOfCase());

// Every cause has its own lines and names the gun's lane; without a fall seen the panel names
// no gun and keeps its plain line.
TEST(LossText, EachCauseNamesTheLaneAndSaysWhatToDo) {
    const FallCause causes[] = {FallCause::rammed, FallCause::noCrew, FallCause::outgunned,
                                FallCause::underFire};
    std::vector<std::string> advice;
    for (FallCause cause : causes)
        for (GunPlacement lane : kAllLanes) {
            SCOPED_TRACE(std::to_string(static_cast<int>(cause)) + " " +
                         std::string(EnumName(lane)));
            const LossText text = DescribeLoss(cause, lane);
            const std::string word =
                lane == GunPlacement::center ? "centre" : std::string(EnumName(lane));
            EXPECT_EQ(text.fell, "The " + word + " gun fell");
            EXPECT_FALSE(text.advice.empty());
            if (cause == FallCause::rammed) {
                EXPECT_NE(text.why.find(word), std::string::npos) << text.why;
            }
            if (lane == GunPlacement::left) advice.push_back(text.advice);
        }
    std::sort(advice.begin(), advice.end());
    EXPECT_EQ(std::unique(advice.begin(), advice.end()), advice.end()) << "one hint per cause";
    EXPECT_EQ(DescribeLoss(FallCause::unknown, GunPlacement::right).fell, "A gun fell");
}

} // namespace
