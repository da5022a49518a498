// PlayerGun: registration, growth, loss, checkpoint save, level end, the dotted line.

#include "combat_fixture.h"

#include <algorithm>
#include <memory>

#include "engine/core/scene.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/ui/text_label.h"
#include "game/combat/gun_danger.h"
#include "game/combat/gun_fire_and_animation.h"
#include "game/core/game_manager.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"

using namespace engine;
using namespace combattest;

namespace {

// Drives player guns mostly through direct calls, stepping frames only where an effect needs time
// or a requested destruction has to complete.
class PlayerGunTest : public CombatTest {
protected:
    /// One running unit sent off and arrived with `units`.
    static void Arrive(PlayerGun& gun, int units) {
        // Sending and arriving are paired so that no unit stays counted as on its way, which would
        // keep the dotted line showing.
        gun.AddRunningUnits();
        gun.AddUnits(units);
    }
    static std::string ModelName(const PlayerGun& gun) { return gun.thisGun->name(); }
    // Raises the event directly, so the guns' reaction is tested apart from whatever makes the
    // stage end a level.
    void RaiseLevelEnd(bool won) { stage->OnLevelEndEvent.Invoke(won); }
};

// No frame is stepped here: attaching the component already registers the gun and sets its size,
// pace and aim transform.
TEST_F(PlayerGunTest, RegistersInItsLaneAndStartsSmallWithTheSmallPace) {
    PlayerGun& gun = MakePlayerGun(GunPlacement::right);
    EXPECT_EQ(progress->GetPlayerGun(GunPlacement::right), &gun);
    EXPECT_EQ(progress->GetPlayerGun(GunPlacement::left), nullptr);
    EXPECT_EQ(gun.gunType(), GunType::small);
    EXPECT_EQ(gun.unitNumber(), 0);
    EXPECT_FLOAT_EQ(gun.shotingSpeed(), config->smallGunSpeed);
    EXPECT_EQ(gun.warObjTransform(), &gun.thisGun->transform());
}

// Growth is checked on arrival and moves at most one size. A jump to 25 gives only middle although
// it is past 20, and the next arrival, at 26, gives big. Size also never drops in these cases: 12
// makes a middle gun, a hit of 5 leaves 7, one arrival makes 8, and it is still middle.
TEST_F(PlayerGunTest, GrowsAtExactlyTheThresholdsAndOneStepPerArrival) {
    struct Case {
        const char* name;
        std::vector<int> arrivals;
        std::vector<GunType> sizes; // after each arrival
    };
    const Case cases[] = {
        {"9 then 10 grows to middle", {9, 1}, {GunType::small, GunType::middle}},
        {"19 then 20 grows to big", {10, 9, 1}, {GunType::middle, GunType::middle, GunType::big}},
        {"a jump across both thresholds grows one step per arrival",
         {25, 1},
         {GunType::middle, GunType::big}},
        {"a middle gun hit below middleGunUnits stays middle",
         {12, -5, 1},
         {GunType::middle, GunType::middle, GunType::middle}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerGun& gun = MakePlayerGun(GunPlacement::left);
        for (std::size_t i = 0; i < c.arrivals.size(); ++i) {
            // A negative entry stands for a hit, so -5 becomes MinusHP(5) rather than an arrival.
            if (c.arrivals[i] < 0)
                gun.MinusHP(-c.arrivals[i]);
            else
                Arrive(gun, c.arrivals[i]);
            EXPECT_EQ(gun.gunType(), c.sizes[i]) << "after step " << i;
        }
        // The cases share one lane, so the old gun must be fully gone, which takes a frame, before
        // the next one registers there.
        rt.scene().Destroy(gun.gameObject());
        Steps(1);
    }
}

TEST_F(PlayerGunTest, GrowingReplacesTheModelTakesTheNewPaceAndFlashesWhite) {
    PlayerGun& gun = MakePlayerGun(GunPlacement::center);
    // The Ref turns false once its object is destroyed, so it can be tested after the model is
    // gone, when a plain pointer would dangle.
    Ref<GameObject> small(gun.thisGun);
    Arrive(gun, config->middleGunUnits);
    EXPECT_EQ(ModelName(gun), "MiddleModel");
    EXPECT_TRUE(gun.thisGun->transform().IsChildOf(gun.transform()));
    // The aim transform must move to the new model along with thisGun; left behind, it would point
    // into the destroyed small one.
    EXPECT_EQ(gun.warObjTransform(), &gun.thisGun->transform());
    EXPECT_FLOAT_EQ(gun.shotingSpeed(), config->middleGunSpeed);
    GunFireAndAnimation& fire = *gun.gunFireAndAnimation();
    EXPECT_FLOAT_EQ(fire.animator()->GetFloat("ShotingSpeed"), 1.0f / config->middleGunSpeed);
    // The replaced model is only marked for destruction during the arrival and disappears when a
    // frame completes.
    Steps(1);
    EXPECT_FALSE(small) << "the small model is gone";

    // Every material of the new model's mesh goes to white and back to its own colour.
    MeshRenderer& mesh = *fire.gunSkinnedMeshRenderer;
    ASSERT_EQ(mesh.materials().size(), 2u);
    const Color grey = CombatTest::kBodyColors[0], dark = CombatTest::kBodyColors[1];
    float brightest[2] = {0, 0};
    // Covers the way to white and the way back, plus three spare frames: a flashDuration of 0.25 s
    // would give 30 + 3 = 33.
    const int frames = static_cast<int>(2 * config->flashDuration * 60) + 3;
    for (int f = 0; f < frames; ++f) {
        Steps(1);
        for (int i = 0; i < 2; ++i)
            brightest[i] = std::max(brightest[i], mesh.materials()[i].baseColor().b);
    }
    // Blue starts at 0.5 and 0.25 in the two materials, so a peak near 1 in each shows that both
    // were flashed, not just the first.
    EXPECT_NEAR(brightest[0], 1.0f, 0.02f);
    EXPECT_NEAR(brightest[1], 1.0f, 0.02f);
    // The comparison is exact: the flash has to restore the stored colour, not merely end close to
    // it.
    EXPECT_EQ(mesh.materials()[0].baseColor(), grey);
    EXPECT_EQ(mesh.materials()[1].baseColor(), dark);
}

// Zero units is a living state; the gun is lost only when a hit takes the count below zero. Here
// one unit goes to 0, and the next hit takes it to -1 and ends the level.
TEST_F(PlayerGunTest, ZeroUnitsSurvivesAndTheNextHitLosesTheLevel) {
    PlayerGun& gun = MakePlayerGun(GunPlacement::center);
    Arrive(gun, 1);
    gun.MinusHP(1);
    Steps(1);
    EXPECT_EQ(gun.unitNumber(), 0);
    EXPECT_FALSE(stage->isLevelEnded());
    EXPECT_EQ(progress->GetPlayerGun(GunPlacement::center), &gun);

    Ref<PlayerGun> ref(gun);
    gun.MinusHP(1);
    EXPECT_EQ(gun.unitNumber(), -1);
    EXPECT_TRUE(stage->isLevelEnded()) << "FailGame was called";
    // The gun leaves the registry within the hit itself, while its object lasts until the frame
    // ends. That gap is why a further hit can still reach it and must be ignored.
    EXPECT_EQ(progress->GetPlayerGun(GunPlacement::center), nullptr);
    EXPECT_EQ(Explosions(), 1);
    gun.MinusHP(1); // a second bullet of the same frame: no second explosion
    EXPECT_EQ(Explosions(), 1);
    Steps(1);
    EXPECT_FALSE(ref);

    // The level-end event skips the destroyed gun.
    StepSeconds(config->delayBeforeResultLose + 0.1);
    EXPECT_EQ(Explosions(), 1);
}

// Each registered gun answers the event by adding its own units to the shared total: 7 + 0 + 12 =
// 19. The sizes are stored by lane in the order left, center, right, and an empty gun still
// records its size.
TEST_F(PlayerGunTest, CheckpointAddsEachGunsUnitsAndRecordsItsSize) {
    PlayerGun& left = MakePlayerGun(GunPlacement::left);
    PlayerGun& center = MakePlayerGun(GunPlacement::center);
    PlayerGun& right = MakePlayerGun(GunPlacement::right);
    Arrive(left, 7);
    (void)center;
    Arrive(right, 12);
    GameManager::unitsFromGuns = 0; // the checkpoint resets it just before raising the event
    progress->OnCheckpointActivated.Invoke();
    EXPECT_EQ(GameManager::unitsFromGuns, 19);
    EXPECT_EQ(GameManager::gunTypes[0], GunType::small);
    EXPECT_EQ(GameManager::gunTypes[1], GunType::small);
    EXPECT_EQ(GameManager::gunTypes[2], GunType::middle);
}

TEST_F(PlayerGunTest, ARecordedSizeIsRestoredOnCreationWithItsPace) {
    // The sizes must be in place before the guns are made, since creation reads them. Each lane
    // gets a different one, so a gun reading the wrong slot would show the wrong model.
    GameManager::gunTypes = {GunType::big, GunType::middle, GunType::small};
    const std::pair<GunPlacement, const char*> cases[] = {{GunPlacement::left, "BigModel"},
                                                          {GunPlacement::center, "MiddleModel"},
                                                          {GunPlacement::right, "SmallModel"}};
    for (auto [lane, model] : cases) {
        SCOPED_TRACE(model);
        PlayerGun& gun = MakePlayerGun(lane);
        EXPECT_EQ(ModelName(gun), model);
        EXPECT_EQ(gun.unitNumber(), 0) << "the saved units go to the base, not the gun";
    }
}

// The same two guns receive both outcomes, victory first, because a defeat destroys them.
TEST_F(PlayerGunTest, LevelEndDefeatExplodesEveryRemainingGunAndVictoryKeepsThem) {
    PlayerGun& a = MakePlayerGun(GunPlacement::left);
    PlayerGun& b = MakePlayerGun(GunPlacement::right);
    Ref<PlayerGun> ra(a), rb(b);
    RaiseLevelEnd(true);
    Steps(1);
    EXPECT_TRUE(ra && rb);
    EXPECT_EQ(Explosions(), 0);

    RaiseLevelEnd(false);
    // Explosions and the removal from the registry happen inside the event; only the objects
    // themselves need another frame to go.
    EXPECT_EQ(Explosions(), 2);
    EXPECT_EQ(progress->GetPlayerGun(GunPlacement::left), nullptr);
    EXPECT_EQ(progress->GetPlayerGun(GunPlacement::right), nullptr);
    Steps(1);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
}

// The line follows a count of units under way, not a flag: two departures make 2, the first
// arrival leaves 1 and the line stays, the second leaves 0 and hides it.
TEST_F(PlayerGunTest, DottedLineIsHiddenOnlyAfterTheLastUnitOnTheWayArrives) {
    PlayerGun& gun = MakePlayerGun(GunPlacement::left);
    GameObject& line = *gun.dottedLine;
    EXPECT_FALSE(line.activeSelf());
    gun.AddRunningUnits();
    gun.AddRunningUnits();
    EXPECT_TRUE(line.activeSelf());
    gun.AddUnits(1);
    EXPECT_TRUE(line.activeSelf()) << "one unit still on its way";
    gun.AddUnits(1);
    EXPECT_FALSE(line.activeSelf());
    EXPECT_EQ(gun.unitsRunning(), 0);
}

TEST_F(PlayerGunTest, EveryArrivalRestartsTheSamePunch) {
    PlayerGun& gun = MakePlayerGun(GunPlacement::left);
    EXPECT_FALSE(gun.punchTween().IsPlaying()) << "created paused";
    Arrive(gun, 1);
    // A few frames let the punch move the scale away from 1 before it is compared.
    Steps(3);
    EXPECT_TRUE(gun.punchTween().IsPlaying());
    EXPECT_NE(gun.transform().localScale(), Vec3(1, 1, 1));
    StepSeconds(config->gunPunchAnimDuration + 0.1);
    // A finished tween that is still active can be restarted, which the second arrival below
    // depends on; the scale must also be back at exactly 1, or repeated punches would add up.
    EXPECT_TRUE(gun.punchTween().IsActive()) << "kept after completion";
    EXPECT_EQ(gun.transform().localScale(), Vec3(1, 1, 1));
    Arrive(gun, 1);
    Steps(3);
    EXPECT_TRUE(gun.punchTween().IsPlaying());
}

TEST_F(PlayerGunTest, TargetsTheFirstEnemyOfItsLaneAndKeepsFiringWhileGrowing) {
    PlayerGun& gun = MakePlayerGun(GunPlacement::center);
    // Both targets stand at the same point, so distance cannot decide between them and only the
    // lane can.
    MakeTarget({0, 0, 1.5f}, 50, GunPlacement::left); // another lane
    TestTarget& enemy = MakeTarget({0, 0, 1.5f}, 50, GunPlacement::center);
    // One unit short of the threshold lets the gun search, aim and fire while small, so that the
    // single arrival later makes it grow in mid-fire.
    Arrive(gun, config->middleGunUnits - 1);
    StepSeconds(1.5);
    EXPECT_EQ(gun.targetWarObject(), &enemy);
    ASSERT_TRUE(gun.isShoting());

    Arrive(gun, 1); // grows while firing
    Steps(1);
    EXPECT_EQ(ModelName(gun), "MiddleModel");
    // The new model brings its own animator, which starts without the shooting flag, so growing
    // has to pass the firing state on.
    EXPECT_TRUE(gun.gunFireAndAnimation()->animator()->GetBool("isShoting"))
        << "the new model opens fire at once";
    const int hitsBefore = enemy.hits;
    StepSeconds(2.0);
    EXPECT_GT(enemy.hits, hitsBefore);
}

// Growing swaps the model while the turn is still rotating the old one. The gun must not be left
// waiting for a turn whose model is gone.
TEST_F(PlayerGunTest, GrowingDuringTheAimingTurnStillTracksTheTarget) {
    PlayerGun& gun = MakePlayerGun(GunPlacement::center);
    MakeTarget({1.5f, 0, 0}, 50, GunPlacement::center); // heading 90
    Arrive(gun, config->middleGunUnits - 1);
    StepSeconds(0.3); // the turn is under way
    // These two checks pin the moment: the turn has started but tracking has not.
    ASSERT_TRUE(gun.canRotateToTarget());
    ASSERT_FALSE(gun.lookAtTarget());
    Arrive(gun, 1);
    // Long enough even if the whole 90 degrees were covered at the default tracking rate of 25
    // degrees a second, which takes 3.6 s.
    StepSeconds(5.0);
    EXPECT_TRUE(gun.lookAtTarget());
    EXPECT_NEAR(gun.thisGun->transform().eulerAngles().y, 90.0f, 0.5f);
}

// Registration follows the active state at once in both directions; no frame is stepped between
// the switch and the lookup.
TEST_F(PlayerGunTest, AGunSwitchedOffLeavesTheRegistryUntilSwitchedOnAgain) {
    PlayerGun& gun = MakePlayerGun(GunPlacement::right);
    gun.gameObject().SetActive(false);
    EXPECT_EQ(progress->GetPlayerGun(GunPlacement::right), nullptr);
    gun.gameObject().SetActive(true);
    EXPECT_EQ(progress->GetPlayerGun(GunPlacement::right), &gun);
}

// A gun facing an engaged enemy with more units than it holds shows its warning, an empty gun
// too: the ring under it appears and throbs, and its number turns toward the warning colour;
// in range with fewer units, or out of range with more, it does not. The warning ends with the
// danger.
TEST_F(PlayerGunTest, AGunOutnumberedInRangeThrobsRed) {
    struct Case {
        const char* name;
        float enemyZ; // in range below GameConfig.shotDistance
        int enemyUnits;
        int gunUnits;
        bool danger;
    };
    const Case cases[] = {{"outnumbered in range", 1.5f, 8, 3, true},
                          {"outnumbering in range", 1.5f, 2, 3, false},
                          {"outnumbered out of range", 9.0f, 8, 3, false},
                          {"empty in range", 1.5f, 1, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GunPlacement lane = GunPlacement::center;
        const float x = 0;
        PlayerGun& gun = MakePlayerGun(lane, {x, 0, 0});
        TextLabel& number = rt.scene().CreateObject("Number").AddComponent<TextLabel>();
        number.color = {1, 1, 1, 1};
        gun.unitNumberText = &number;
        GameObject& ringObject = rt.scene().CreateObject("Ring", &gun.transform());
        auto& danger = gun.gameObject().AddComponent<GunDanger>();
        danger.ring = &ringObject.AddComponent<MeshRenderer>();
        danger.pulseColor = {1, 0, 0, 1};
        TestTarget& enemy = MakeTarget({x, 0, c.enemyZ}, c.enemyUnits, lane);
        // The empty gun receives no arrival at all, so its case covers a gun that has never held a
        // unit.
        if (c.gunUnits > 0) Arrive(gun, c.gunUnits);

        float reddest = 1;
        for (int i = 0; i < 90; ++i) { // a second and a half: the aim, then two pulses
            Steps(1);
            // White has green 1 and the warning red has green 0, so the lowest green seen records
            // how far the number got toward red, whichever phase the throb is in at the end.
            reddest = std::min(reddest, number.color.g);
        }
        EXPECT_EQ(danger.inDanger(), c.danger);
        EXPECT_EQ(ringObject.activeSelf(), c.danger);
        EXPECT_EQ(reddest < 0.2f, c.danger) << "the number throbs toward the warning colour";

        // Equal counts are not danger, so 8 against 3 becoming 3 against 3 must end the warning
        // within one frame.
        enemy.SetUnits(c.gunUnits); // the exchange evens out
        Steps(1);
        EXPECT_FALSE(danger.inDanger());
        EXPECT_FALSE(ringObject.activeSelf());
        EXPECT_EQ(number.color, (Color{1, 1, 1, 1})) << "the number's own colour back";
        rt.scene().Destroy(gun.gameObject());
        rt.scene().Destroy(enemy.gameObject());
        Steps(1);
    }
}

// Growing to the next size shows the growth burst where the gun stands; a gun that a level
// restarts at its saved size shows none.
TEST_F(PlayerGunTest, GrowingShowsTheGrowthBurstButARestoredSizeDoesNot) {
    Template burst;
    burst.root.name = "GrowthBurst";
    // Carrying the explosion mark lets Explosions() count the bursts; no gun explodes in this
    // test, so nothing else adds to the number.
    burst.root.components.push_back(ComponentSpec::Of<ExplosionMark>());
    const auto burstTemplate = std::make_shared<const Template>(burst);

    GameManager::gunTypes[static_cast<int>(GunPlacement::right)] = GunType::middle;
    PlayerGun& restored = MakePlayerGun(GunPlacement::right, {4, 0, 0});
    restored.growthPSPrefab = burstTemplate;
    EXPECT_EQ(Explosions(), 0);

    PlayerGun& gun = MakePlayerGun(GunPlacement::center);
    gun.growthPSPrefab = burstTemplate;
    // No frame is stepped in this test, so earlier bursts are still alive and the counts add up: 0
    // just below the middle threshold, 1 on reaching it, 2 on reaching big.
    Arrive(gun, config->middleGunUnits - 1);
    EXPECT_EQ(Explosions(), 0);
    Arrive(gun, 1);
    EXPECT_EQ(Explosions(), 1);
    // Adds exactly the difference between the thresholds, which brings the count to bigGunUnits
    // and no further.
    Arrive(gun, config->bigGunUnits - config->middleGunUnits);
    EXPECT_EQ(Explosions(), 2);
    Arrive(gun, 5); // big is the last size
    EXPECT_EQ(Explosions(), 2);
}

} // namespace
