// Gun targeting: the aiming check, the aiming turn, the shooting routine, rest return.

#include "combat_fixture.h"

#include "engine/core/scene.h"
#include "game/combat/bullet.h"
#include "game/combat/gun_fire_and_animation.h"

using namespace engine;
using namespace combattest;

namespace {

class GunTest : public CombatTest {
protected:
    /// Yaw of the gun model's world rotation, in [0, 360).
    static float ModelYaw(const Gun& gun) { return gun.thisGun->transform().eulerAngles().y; }
    static bool AnimatorShoting(const Gun& gun) {
        return gun.gunFireAndAnimation()->animator()->GetBool("isShoting");
    }
};

TEST_F(GunTest, AimingNeedsStrictlyLessThanShotDistanceWhileTheRoutineAcceptsIt) {
    TestGun& gun = MakeGun({0, 0, 0});
    TestTarget& target = MakeTarget({0, 0, config->shotDistance}); // exactly at range
    gun.nextTarget = &target;
    Steps(30);
    EXPECT_EQ(gun.targetWarObject(), &target);
    EXPECT_FALSE(gun.canRotateToTarget());
    EXPECT_FALSE(gun.isShoting());

    // The routine's own check lets the same distance through and opens fire.
    gun.StartShooting();
    EXPECT_TRUE(gun.isShoting());
    EXPECT_TRUE(AnimatorShoting(gun));

    // Just inside the range the aiming turn starts.
    target.transform().SetPosition({0, 0, config->shotDistance - 0.01f});
    Steps(1);
    EXPECT_TRUE(gun.canRotateToTarget());
}

TEST_F(GunTest, TurnsOverRotationTimerThenFiresAndTracks) {
    TestGun& gun = MakeGun({0, 0, 0});
    TestTarget& target = MakeTarget({1, 0, 1}); // heading 45 degrees, 1.41 away
    gun.nextTarget = &target;
    Steps(2); // frame 1 takes the target, frame 2 starts the turn
    ASSERT_TRUE(gun.canRotateToTarget());
    StepSeconds(0.9);
    EXPECT_FALSE(gun.isShoting()) << "no fire before the turn is over";
    StepSeconds(0.2);
    EXPECT_TRUE(gun.isShoting());
    EXPECT_TRUE(gun.lookAtTarget());
    EXPECT_NEAR(ModelYaw(gun), 45.0f, 0.01f);
    StepSeconds(1.0);
    EXPECT_GE(Bullets() + (target.hits), 1) << "the clip fires while the routine runs";

    // Tracking follows at half the rest-return rate: 25 degrees a second by default.
    target.transform().SetPosition({1.2f, 0, 0}); // heading 90
    StepSeconds(0.5);
    EXPECT_NEAR(ModelYaw(gun), 45.0f + 12.5f, 0.5f);
}

TEST_F(GunTest, InverseShotingRotationEndsFacingAwayFromTheTarget) {
    const std::pair<bool, float> cases[] = {{false, 90.0f}, {true, 270.0f}};
    for (auto [inverse, yaw] : cases) {
        SCOPED_TRACE(inverse);
        TestGun& gun = MakeGun({0, 0, 0});
        gun.inverseShotingRotation = inverse;
        TestTarget& target = MakeTarget({1.5f, 0.7f, 0}); // height does not change the yaw
        gun.nextTarget = &target;
        StepSeconds(1.2);
        EXPECT_TRUE(gun.isShoting());
        EXPECT_NEAR(ModelYaw(gun), yaw, 0.01f);
        EXPECT_NEAR(gun.thisGun->transform().eulerAngles().x, 0.0f, 0.01f);
        rt.scene().Destroy(gun.gameObject());
        rt.scene().Destroy(target.gameObject());
        Steps(1);
    }
}

TEST_F(GunTest, TargetLeavingRangeDuringTheTurnIsNeverFiredAt) {
    TestGun& gun = MakeGun({0, 0, 0});
    TestTarget& target = MakeTarget({0, 0, 1.5f});
    gun.nextTarget = &target;
    Steps(2);
    ASSERT_TRUE(gun.canRotateToTarget());
    target.transform().SetPosition({0, 0, 3.0f});
    StepSeconds(3.0);
    EXPECT_FALSE(gun.isShoting());
    EXPECT_FALSE(gun.RoutineRunning());
    EXPECT_TRUE(gun.canRotateToTarget()) << "the range is not tested again";
    EXPECT_TRUE(gun.lookAtTarget());
    EXPECT_EQ(Bullets(), 0);
    EXPECT_EQ(target.hits, 0);
}

TEST_F(GunTest, UnitsAtExactlyZeroHoldFireAndArrivalsResumeWithShot) {
    TestGun& gun = MakeGun({0, 0, 0}, 2, 3);
    TestTarget& target = MakeTarget({0, 0, 1.5f}, 100);
    gun.nextTarget = &target;
    StepSeconds(2.0);
    ASSERT_TRUE(gun.isShoting());
    GunFireAndAnimation& fire = *gun.gunFireAndAnimation();
    ASSERT_NE(fire.fireIndex(), 0) << "some shots fired";

    gun.MinusHP(2);
    Steps(1);
    EXPECT_FALSE(AnimatorShoting(gun));
    EXPECT_TRUE(gun.RoutineRunning()) << "holding fire, not ended";
    const int bullets = Bullets() + target.hits;
    StepSeconds(2.0);
    EXPECT_EQ(Bullets() + target.hits, bullets) << "no shot while holding";

    gun.AddUnits(1);
    Steps(1);
    EXPECT_TRUE(AnimatorShoting(gun));
    EXPECT_EQ(fire.fireIndex(), 0) << "Shot restarts the fire points";
}

TEST_F(GunTest, LosingTheTargetStopsFiringAndANewTargetGetsAFullTurn) {
    TestGun& gun = MakeGun({0, 0, 0});
    TestTarget& first = MakeTarget({0, 0, 1.5f});
    TestTarget& second = MakeTarget({1.5f, 0, 0});
    gun.nextTarget = &first;
    StepSeconds(1.5);
    ASSERT_TRUE(gun.isShoting());

    rt.scene().Destroy(first.gameObject());
    gun.nextTarget = &second;
    // The loss takes effect at the end of this frame; the next frame meets it, takes the next
    // target and takes a rest-return step, which stops the firing; the one after starts aiming.
    Steps(3);
    EXPECT_EQ(gun.targetWarObject(), &second);
    EXPECT_FALSE(gun.isShoting());
    EXPECT_FALSE(AnimatorShoting(gun));
    EXPECT_FALSE(gun.RoutineRunning());
    StepSeconds(0.9);
    EXPECT_FALSE(gun.isShoting());
    StepSeconds(0.2);
    EXPECT_TRUE(gun.isShoting());
}

TEST_F(GunTest, ATurnCutShortByTheTargetsDeathDoesNotOpenFireOnTheNextTarget) {
    TestGun& gun = MakeGun({0, 0, 0});
    TestTarget& first = MakeTarget({0, 0, 1.5f});
    TestTarget& second = MakeTarget({1.5f, 0, 0});
    gun.nextTarget = &first;
    Steps(2);
    StepSeconds(0.5); // half-way through the turn toward the first target
    rt.scene().Destroy(first.gameObject());
    gun.nextTarget = &second;
    Steps(3); // the loss is met, the second target taken, its turn started
    ASSERT_TRUE(gun.canRotateToTarget());
    StepSeconds(0.9); // the first turn would have completed by now
    EXPECT_FALSE(gun.isShoting()) << "fire only after the full turn toward the new target";
    StepSeconds(0.2);
    EXPECT_TRUE(gun.isShoting());
}

TEST_F(GunTest, WithoutTargetItSearchesEveryFrameAndReturnsToItsRestRotation) {
    TestGun& gun = MakeGun({0, 0, 0});
    TestTarget& target = MakeTarget({1.5f, 0, 0}); // heading 90
    gun.nextTarget = &target;
    StepSeconds(1.2);
    ASSERT_NEAR(ModelYaw(gun), 90.0f, 0.01f);
    rt.scene().Destroy(target.gameObject());
    gun.nextTarget = nullptr;
    Steps(1);
    const int calls = gun.setTargetCalls;
    StepSeconds(1.0); // 50 degrees a second back toward the rest rotation (yaw 0)
    EXPECT_EQ(gun.setTargetCalls, calls + 60);
    EXPECT_NEAR(ModelYaw(gun), 40.0f, 1.0f);
    StepSeconds(1.0);
    EXPECT_NEAR(gun.thisGun->transform().rotation().w, 1.0f, 1e-4f);
}

TEST_F(GunTest, AGunWithoutUnitsNeitherSearchesNorTurns) {
    TestGun& gun = MakeGun({0, 0, 0}, 0);
    TestTarget& target = MakeTarget({0, 0, 1});
    gun.nextTarget = &target;
    Steps(30);
    EXPECT_EQ(gun.setTargetCalls, 0);
    EXPECT_EQ(gun.targetWarObject(), nullptr);
}

} // namespace
