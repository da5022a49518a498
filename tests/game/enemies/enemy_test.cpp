// The enemy ship base: activation, the start delay, sailing, engagement, slow-down, rocking.
// The ships are distance ships (their base behaviour is Enemy's own).

#include <cmath>

#include "enemy_fixture.h"

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "game/core/stage_progress_manager.h"

using namespace engine;
using namespace enemytest;

namespace {

constexpr float kDt = 1.0f / 60.0f;

/// Records what SetStartRotation sees, then does what a distance ship does.
class ProbeDistance : public EnemyDistance {
    NB_COMPONENT(ProbeDistance, EnemyDistance)
public:
    struct Seen {
        float speed = -1;
        Transform* targetGun = nullptr;
        Transform* targetPoint = nullptr;
        bool startScheduled = true;
        int gunUnits = -1;
    } seen;

protected:
    void SetStartRotation(GunPlacement gunPlacement) override {
        seen = {speed(), targetGunTransform(), targetPoint(), IsCallPending("EnableMovingDelayed"),
                enemyGun->unitNumber()};
        EnemyDistance::SetStartRotation(gunPlacement);
    }
};
NB_DEFINE_COMPONENT(ProbeDistance)

/// Signed angle in degrees of `q` about the single axis `axis` (0 x, 2 z) it turns about.
float SignedAngle(const Quat& q, int axis) {
    const float s = axis == 0 ? q.x : q.z;
    return 2.0f * std::atan2(s, q.w) * (180.0f / 3.14159265f);
}

class EnemyShipTest : public EnemyTest {};

TEST_F(EnemyShipTest, ActivationSetsSpeedAndTargetGunBeforeTheStartRotationThenSchedulesTheStart) {
    PlayerGun& gun = MakePlayerGun(GunPlacement::center);
    Template probe = *DistanceShip(true);
    const ComponentSpec real = probe.root.components[0];
    probe.root.components[0] = ComponentSpec::Of<ProbeDistance>(
        [real](ProbeDistance& p, const BuildContext& ctx) { real.configure(p, ctx); });
    const ShipSettings entry = Entry(GunPlacement::center, 7, 1.0f, 3.0f);
    auto& ship = Spawn<ProbeDistance>(std::make_shared<Template>(probe), *spawnPoints[1],
                                      targetPoints[1], entry);

    EXPECT_FLOAT_EQ(ship.seen.speed, 3.0f);
    EXPECT_EQ(ship.seen.targetGun, &gun.transform());
    EXPECT_EQ(ship.seen.targetPoint, nullptr) << "the variant sets its target point afterwards";
    EXPECT_FALSE(ship.seen.startScheduled);
    EXPECT_EQ(ship.seen.gunUnits, 0) << "the gun's units come after the base activation";

    EXPECT_LT(AngleBetween(ship.transform().rotation(), EulerToQuat({0, 180, 0})), 1e-3)
        << "it faces the gun it found";
    EXPECT_TRUE(ship.IsCallPending("EnableMovingDelayed"));
    EXPECT_EQ(ship.targetPoint(), targetPoints[1]);
    EXPECT_EQ(GunOf(ship).unitNumber(), 7);
    EXPECT_EQ(GunOf(ship).gunPlacement(), GunPlacement::center);
    EXPECT_EQ(ship.measuringTransform(), &GunOf(ship).transform());
}

// The ship is switched off before its first frame and on again by the delayed call, which runs
// after the per-frame steps of its frame; so a delay of 0 still keeps the ship still in frame 1.
TEST_F(EnemyShipTest, TheShipStaysStillUntilTheDelayedStartHasRun) {
    struct Case {
        float startDelay;
        int framesOff; // frames that end with the ship switched off
    };
    for (const Case& c : {Case{0.0f, 0}, Case{0.5f, 29}, Case{1.0f, 59}}) {
        SCOPED_TRACE(c.startDelay);
        const Vec3 spawn{0, 0, 12};
        Transform& point = Point("Spawn", spawn);
        EnemyDistance& ship = Spawn<EnemyDistance>(DistanceShip(), point, targetPoints[1],
                                                   Entry(GunPlacement::center, 5, c.startDelay));
        for (int i = 0; i < c.framesOff; ++i) {
            Steps(1);
            EXPECT_FALSE(ship.enabled());
            EXPECT_EQ(ship.transform().position(), spawn);
        }
        Steps(1);
        EXPECT_TRUE(ship.enabled());
        EXPECT_EQ(ship.transform().position(), spawn);
        Steps(1);
        EXPECT_FLOAT_EQ(ship.transform().position().z, 12.0f - 2.0f * kDt);
    }
}

TEST_F(EnemyShipTest, SailsToItsTargetPointAndStopsExactlyOnIt) {
    EnemyDistance& ship = SpawnDistance(Entry(GunPlacement::center, 5, 0.0f, 7.0f));
    float lowest = 12;
    for (int i = 0; i < 120; ++i) {
        Steps(1);
        lowest = std::min(lowest, ship.transform().position().z);
    }
    EXPECT_EQ(lowest, 4.0f) << "never past the point";
    EXPECT_EQ(ship.transform().position(), targetPoints[1]->position());
}

// The ship at rest on its target point at z = 1: its root is 1 from the player's gun, its
// measuring node (the gun, 1 further out) 2.
TEST_F(EnemyShipTest, TheRadiusIsStrictAndMeasuredFromTheMeasuringNode) {
    struct Case {
        float shotDistance;
        bool inRadius;
    };
    for (const Case& c : {Case{2.0f, false}, Case{2.001f, true}, Case{1.5f, false}}) {
        SCOPED_TRACE(c.shotDistance);
        config->shotDistance = c.shotDistance;
        PlayerGun& gun = MakePlayerGun(GunPlacement::center);
        Transform& spawn = Point("Spawn", {0, 0, 4});
        Transform& target = Point("Target", {0, 0, 1});
        EnemyDistance& ship = Spawn<EnemyDistance>(DistanceShip(), spawn, &target,
                                                   Entry(GunPlacement::center, 5, 0.0f, 10.0f));
        Steps(60);
        ASSERT_EQ(ship.transform().position(), target.position());
        ASSERT_EQ(GapToGun(ship), 2.0f);
        EXPECT_EQ(ship.isTargetInRadius(), c.inRadius);
        rt.scene().Destroy(gun.gameObject());
        rt.scene().Destroy(ship.gameObject());
        Steps(1);
    }
}

TEST_F(EnemyShipTest, AShipRestingOnItsPointKeepsMeasuring) {
    PlayerGun& gun = MakePlayerGun(GunPlacement::center);
    targetPoints[1]->SetPosition({0, 0, 1.5f}); // gap 2.5, out of range
    EnemyDistance& ship = SpawnDistance(Entry(GunPlacement::center, 5, 0.0f, 10.0f));
    Steps(120);
    ASSERT_EQ(ship.transform().position(), targetPoints[1]->position());
    EXPECT_FALSE(ship.isTargetInRadius());

    gun.transform().SetPosition({0, 0, 1.0f}); // gap 1.5
    Steps(1);
    EXPECT_TRUE(ship.isTargetInRadius());
}

TEST_F(EnemyShipTest, TargetInRangeAtTheStartIsAnnouncedOnceInTheFirstEnabledFrameAfterItsMove) {
    MakePlayerGun(GunPlacement::center);
    spawnPoints[1]->SetPosition({0, 0, 0.5f}); // gap 1.5
    targetPoints[1]->SetPosition({0, 0, -20});
    EnemyDistance& ship = SpawnDistance(Entry(GunPlacement::center, 5, 0.0f, 2.0f));
    int raised = 0;
    bool flagDuringRaise = true;
    uint64_t frame = 0;
    float z = 0;
    ship.OnTargetInRadiusEvent.AddListener([&] {
        ++raised;
        flagDuringRaise = ship.isTargetInRadius();
        frame = rt.time().frameCount;
        z = ship.transform().position().z;
    });
    Steps(120); // the ship sails on through the gun's range

    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(flagDuringRaise) << "listeners run before the ship counts as engaged";
    EXPECT_TRUE(ship.isTargetInRadius());
    EXPECT_EQ(frame, 2u) << "frame 1 only switches the ship on";
    EXPECT_FLOAT_EQ(z, 0.5f - 2.0f * kDt) << "after the frame's move";
}

// Engaged at once (in range when enabled, frame 2); from frame 3 on the speed decays, and the
// move of each frame uses the speed from before that frame's decay.
TEST_F(EnemyShipTest, TheSpeedDecaysByItsRateToTheFloor) {
    struct Case {
        const char* name;
        float movementSpeed, minSpeed, rate;
        float afterOneFrame;
    };
    const Case cases[] = {
        {"proportional", 2.0f, 0.5f, 1.2f, 2.0f - 2.0f * 1.2f * kDt},
        {"below the floor is raised to it", 0.2f, 0.5f, 1.2f, 0.5f},
        {"rate x dt = 1 snaps to the floor", 2.0f, 0.5f, 60.0f, 0.5f},
        {"rate x dt > 1 snaps to the floor", 2.0f, 0.5f, 90.0f, 0.5f},
        {"floor 0", 2.0f, 0.0f, 90.0f, 0.0f},
    };
    config->enemyStartShotDelay = 100; // the ship's gun holds its fire
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config->enemyDistanceMinSpeed = c.minSpeed;
        config->enemyDistanceSpeedDecreasingMult = c.rate;
        PlayerGun& gun = MakePlayerGun(GunPlacement::center);
        Transform& spawn = Point("Spawn", {0, 0, 0.5f});
        Transform& target = Point("Target", {0, 0, -20});
        EnemyDistance& ship = Spawn<EnemyDistance>(
            DistanceShip(), spawn, &target, Entry(GunPlacement::center, 5, 0.0f, c.movementSpeed));
        Steps(2);
        ASSERT_TRUE(ship.isTargetInRadius());
        EXPECT_FLOAT_EQ(ship.speed(), c.movementSpeed) << "no decay in the frame of engagement";
        const float z = ship.transform().position().z;
        Steps(1);
        EXPECT_NEAR(z - ship.transform().position().z, c.movementSpeed * kDt, 1e-6f);
        EXPECT_FLOAT_EQ(ship.speed(), c.afterOneFrame);
        Steps(240);
        EXPECT_EQ(ship.speed(), c.minSpeed) << "ends exactly on the floor";
        rt.scene().Destroy(gun.gameObject());
        rt.scene().Destroy(ship.gameObject());
        Steps(1);
    }
}

TEST_F(EnemyShipTest, WithoutATargetPointTheShipDoesNothing) {
    MakePlayerGun(GunPlacement::center);
    Transform& spawn = Point("Spawn", {0, 0, 0.5f}); // in range
    EnemyDistance& ship = Spawn<EnemyDistance>(DistanceShip(), spawn, nullptr,
                                               Entry(GunPlacement::center, 5, 0.0f, 2.0f));
    Steps(60);
    EXPECT_TRUE(ship.enabled());
    EXPECT_EQ(ship.transform().position(), spawn.position());
    EXPECT_FALSE(ship.isTargetInRadius());
    EXPECT_EQ(ship.speed(), 2.0f);
}

// A distance ship needs no player's gun to sail; without one it never engages. Lost on the way
// or never there, the result is the same.
TEST_F(EnemyShipTest, WithoutATargetGunADistanceShipSailsToItsPointAndNeverEngages) {
    for (bool gunAtStart : {false, true}) {
        SCOPED_TRACE(gunAtStart ? "gun lost on the way" : "no gun in the lane");
        targetPoints[1]->SetPosition({0, 0, 0.5f}); // inside the gun's range
        PlayerGun* gun = gunAtStart ? &MakePlayerGun(GunPlacement::center) : nullptr;
        EnemyDistance& ship = SpawnDistance(Entry(GunPlacement::center, 5, 0.0f, 4.0f));
        EXPECT_EQ(ship.targetGunTransform(), gun ? &gun->transform() : nullptr);
        Steps(30); // 2 units of 11.5
        if (gun) rt.scene().Destroy(gun->gameObject());
        Steps(200);
        EXPECT_EQ(ship.transform().position(), targetPoints[1]->position());
        EXPECT_FALSE(ship.isTargetInRadius());
        rt.scene().Destroy(ship.gameObject());
        Steps(1);
    }
}

// After the initial tilt each axis swings between its rest angle minus the maximum and its
// rest angle, for as long as the ship lives.
TEST_F(EnemyShipTest, TheShipRocksBetweenItsTiltAndItsRestOnEachAxis) {
    struct Case {
        const char* name;
        int axis; // 0 pitch (x), 2 roll (z)
        float max, duration;
    };
    for (const Case& c : {Case{"pitch", 0, 4.0f, 1.0f}, Case{"roll", 2, 6.0f, 0.5f}}) {
        SCOPED_TRACE(c.name);
        WiggleAnimationProperties& w = config->wiggleAnimationProperties;
        w = WiggleAnimationProperties{};
        (c.axis == 0 ? w.enemyXMaxRotation : w.enemyZMaxRotation) = c.max;
        (c.axis == 0 ? w.enemyXRotationDuration : w.enemyZRotationDuration) = c.duration;
        (c.axis == 0 ? w.enemyZMaxRotation : w.enemyXMaxRotation) = 0;
        EnemyDistance& ship = SpawnDistance(Entry(GunPlacement::center, 5, 100.0f));
        EXPECT_NEAR(SignedAngle(ship.transform().localRotation(), c.axis), -c.max, 1e-3f);

        // Sampled over two full swings, at once and half a minute later.
        for (int later : {0, 1800}) {
            Steps(later);
            float low = 0, high = -c.max;
            for (int i = 0; i < static_cast<int>(4 * c.duration * 60); ++i) {
                Steps(1);
                const float a = SignedAngle(ship.transform().localRotation(), c.axis);
                low = std::min(low, a);
                high = std::max(high, a);
            }
            EXPECT_NEAR(low, -c.max, 1e-3f);
            EXPECT_NEAR(high, 0.0f, 1e-3f);
        }
        rt.scene().Destroy(ship.gameObject());
        Steps(1);
    }
}

TEST_F(EnemyShipTest, TheTiltIsAppliedInTheShipsOwnFrameAfterItsStartRotation) {
    WiggleAnimationProperties& w = config->wiggleAnimationProperties;
    w.enemyXMaxRotation = 3;
    w.enemyZMaxRotation = 5;
    EnemyDistance& ship = SpawnDistance(Entry(GunPlacement::left));
    const Quat expected =
        EulerToQuat({0, config->sideShipsStartAngle, 0}) * EulerToQuat({-3, 0, -5});
    EXPECT_LT(AngleBetween(ship.transform().rotation(), expected), 1e-3);

    // The two swings are independent loops: when both are back at their start (2 s: one pitch
    // loop, two roll loops) the ship is back at its tilt.
    Steps(120);
    EXPECT_LT(AngleBetween(ship.transform().rotation(), expected), 1e-3);
    Steps(30); // mid-way through both: off the tilt on both axes
    EXPECT_GT(Angle(ship.transform().rotation(), expected), 2.0f);
}

// A swing with no duration cannot loop: that axis stays on its tilt and the other one still
// rocks. The swings live in the node's rotation offset, above its base (the tilted start).
TEST_F(EnemyShipTest, ASwingWithoutDurationKeepsThatAxisStill) {
    WiggleAnimationProperties& w = config->wiggleAnimationProperties;
    w.enemyZMaxRotation = 6;
    w.enemyZRotationDuration = 0;
    w.enemyXMaxRotation = 4;
    w.enemyXRotationDuration = 1;
    EnemyDistance& ship = SpawnDistance(Entry(GunPlacement::center, 5, 100.0f));
    const Quat tilt = EulerToQuat({-4, 0, -6});
    float highestPitch = 0;
    for (int i = 0; i < 120; ++i) {
        Steps(1);
        const Quat offset = ship.transform().rotationOffset();
        EXPECT_EQ(offset.z, 0.0f);
        highestPitch = std::max(highestPitch, SignedAngle(offset, 0));
    }
    EXPECT_LT(AngleBetween(ship.transform().baseLocalRotation(), tilt), 1e-3);
    EXPECT_NEAR(highestPitch, 4.0f, 1e-3f);
}

} // namespace
