// The two enemy ships: the distance ship's start orientation, engaged turn and explosion; the
// suicide ship's heading, ram and the ways it can end.

#include "enemy_fixture.h"

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"
#include "support/game_print.h"

using namespace engine;
using namespace enemytest;

namespace {

class EnemyVariantTest : public EnemyTest {};

TEST_F(EnemyVariantTest, DistanceShipStartRotation) {
    for (GunPlacement lane : {GunPlacement::left, GunPlacement::center, GunPlacement::right})
        MakePlayerGun(lane);
    const float a = config->sideShipsStartAngle;
    struct Case {
        bool startRotationToGuns;
        GunPlacement lane;
        Vec3 from;
        Quat expected;
    };
    // Toward the gun from wherever the ship starts: off the lane's line, or straight on it.
    const Case cases[] = {
        {true, GunPlacement::left, {1, 0, 3}, LookRotation(Vec3{-2, 0, 0} - Vec3{1, 0, 3})},
        {true, GunPlacement::center, {0, 0, 12}, EulerToQuat({0, 180, 0})},
        {false, GunPlacement::left, {-2, 0, 12}, EulerToQuat({0, a, 0})},
        {false, GunPlacement::center, {0, 0, 12}, Identity()},
        {false, GunPlacement::right, {2, 0, 12}, EulerToQuat({0, -a, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EnumName(c.lane)) + (c.startRotationToGuns ? " to guns" : ""));
        EnemyDistance& ship =
            Spawn<EnemyDistance>(DistanceShip(c.startRotationToGuns), Point("Spawn", c.from),
                                 targetPoints[static_cast<int>(c.lane)], Entry(c.lane, 5, 100.0f));
        EXPECT_LT(AngleBetween(ship.transform().rotation(), c.expected), 1e-3);
    }
}

// Engaged in its first enabled frame, the ship turns its local rotation over
// shipsToIdentityAngleSpeedMult / speed seconds (the frame of engagement is the turn's first):
// to a yaw of 180 with startRotationToGuns, else back to identity.
TEST_F(EnemyVariantTest, DistanceShipEngagedTurn) {
    config->shotDistance = 4;
    MakePlayerGun(GunPlacement::left);
    struct Case {
        bool startRotationToGuns;
        float speed;
        Quat heading;
        int turnFrames; // shipsToIdentityAngleSpeedMult (2) / speed, in frames
    };
    const Case cases[] = {
        {true, 2.0f, EulerToQuat({0, 180, 0}), 60},
        {false, 2.0f, Identity(), 60},
        {false, 4.0f, Identity(), 30},
        {true, 1.0f, EulerToQuat({0, 180, 0}), 120},
        {false, 0.0f, Identity(), 1}, // at rest: no finite turn time, it turns at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << (c.startRotationToGuns ? " to guns" : ""));
        Transform& spawn = Point("Spawn", {-1, 0, 1.5f}); // in range of the left gun
        EnemyDistance& ship =
            Spawn<EnemyDistance>(DistanceShip(c.startRotationToGuns), spawn, &spawn,
                                 Entry(GunPlacement::left, 5, 0.0f, c.speed));
        ASSERT_GT(Angle(ship.transform().localRotation(), c.heading), 10.0f);
        Steps(1); // switched on
        int frames = 0;
        do {
            Steps(1);
            ++frames;
        } while (AngleBetween(ship.transform().localRotation(), c.heading) > 1e-4 && frames < 300);
        EXPECT_EQ(frames, c.turnFrames);
        EXPECT_TRUE(ship.isTargetInRadius());
        rt.scene().Destroy(ship.gameObject());
        Steps(1);
    }
}

TEST_F(EnemyVariantTest, DistanceShipExplodesWhenItsGunDies) {
    EnemyDistance& ship = SpawnDistance(Entry(GunPlacement::center, 2, 0.0f, 3.0f));
    Steps(40);
    Ref<GameObject> shipObject = &ship.gameObject();
    Ref<GameObject> gunObject = &GunOf(ship).gameObject();
    Ref<GameObject> model = GunOf(ship).thisGun;
    const Vec3 at = ship.transform().position();

    GunOf(ship).MinusHP(2);
    ASSERT_EQ(LiveRoots("ShipExplosion"), 1);
    const Transform& explosion = LiveRoot("ShipExplosion")->transform();
    EXPECT_EQ(explosion.position(), at);
    EXPECT_EQ(explosion.rotation(), Identity());
    EXPECT_EQ(explosion.parent(), nullptr);
    EXPECT_TRUE(shipObject->IsDestroyRequested());
    Steps(1);
    EXPECT_FALSE(shipObject);
    EXPECT_FALSE(gunObject);
    EXPECT_FALSE(model);
    EXPECT_EQ(LiveRoots("ShipExplosion"), 1) << "the explosion outlives the ship";
}

TEST_F(EnemyVariantTest, SuicideShipHeadsForThePlayerGunNotTheLanePoint) {
    PlayerGun& gun = MakePlayerGun(GunPlacement::left);
    Transform& spawn = Point("Spawn", {1, 0, 8});
    EnemySuicide& ship = Spawn<EnemySuicide>(SuicideShip(), spawn, targetPoints[0],
                                             Entry(GunPlacement::left, 5, 0.0f, 2.0f));
    EXPECT_EQ(ship.targetPoint(), &gun.transform());
    EXPECT_LT(
        AngleBetween(ship.transform().rotation(), LookRotation(Vec3{-2, 0, 0} - Vec3{1, 0, 8})),
        1e-3f);
    EXPECT_EQ(ship.measuringTransform(), &ShieldOf(ship).transform());
    Steps(61); // one second of sailing
    const Vec3 along = glm::normalize(Vec3{-2, 0, 0} - Vec3{1, 0, 8}) * 2.0f;
    const Vec3 expected = Vec3{1, 0, 8} + along;
    EXPECT_LT(Distance(ship.transform().position(), expected), 1e-4f);
}

// Straight in front of the gun, at rest (speed 0, floor 0), the shield `gap` units from the
// gun: in range at once, so the ram test runs from the first enabled frame on.
struct RamCase {
    GunPlacement lane;
    float gap;
    bool rams;
};

void PrintTo(const RamCase& c, std::ostream* os) {
    *os << engine::EnumName(c.lane) << " lane, gap " << c.gap << (c.rams ? ", rams" : ", no ram");
}

class SuicideRamDistanceTest : public EnemyTest, public ::testing::WithParamInterface<RamCase> {};

TEST_P(SuicideRamDistanceTest, RamsStrictlyInsideItsLanesDistance) {
    const RamCase& c = GetParam();
    config->enemySuicideMinSpeed = 0;
    config->enemySuicideBoomDistance = 1.0f;
    config->enemySuicideSideAdditionalDistance = 0.5f;
    const auto i = static_cast<int>(c.lane);
    Ref<GameObject> gun = &MakePlayerGun(c.lane).gameObject();
    Transform& spawn = Point("Spawn", {kLaneX[i], 0, c.gap + 1});
    EnemySuicide& ship =
        Spawn<EnemySuicide>(SuicideShip(), spawn, nullptr, Entry(c.lane, 5, 0.0f, 0.0f));
    Ref<GameObject> shipObject = &ship.gameObject();
    bool engaged = false;
    ship.OnTargetInRadiusEvent.AddListener([&] { engaged = true; });
    ASSERT_EQ(GapToGun(ship), c.gap);
    Steps(2);
    EXPECT_TRUE(engaged);
    Steps(30);
    EXPECT_EQ(!shipObject, c.rams);
    EXPECT_EQ(!gun, c.rams);
    EXPECT_EQ(stage->isLevelEnded(), c.rams);
}

INSTANTIATE_TEST_SUITE_P(Lanes, SuicideRamDistanceTest,
                         ::testing::Values(RamCase{GunPlacement::center, 1.0f, false},
                                           RamCase{GunPlacement::center, 0.75f, true},
                                           RamCase{GunPlacement::center, 1.25f, false},
                                           RamCase{GunPlacement::left, 1.5f, false},
                                           RamCase{GunPlacement::left, 1.25f, true},
                                           RamCase{GunPlacement::right, 1.5f, false},
                                           RamCase{GunPlacement::right, 1.0f, true}));

// The ram takes one unit more than the gun holds, so a gun of any count goes and the level is
// lost; the suicide ship vanishes without an explosion of its own and without any death signal
// of its shield, and the shield leaves the registry.
class SuicideRamTest : public EnemyTest, public ::testing::WithParamInterface<int> {};

TEST_P(SuicideRamTest, DestroysAGunOfAnyCountAndLosesTheLevel) {
    PlayerGun& gun = MakePlayerGun(GunPlacement::right);
    gun.AddUnits(GetParam());
    Ref<GameObject> gunObject = &gun.gameObject();
    Transform& spawn = Point("Spawn", {kLaneX[2], 0, 1.5f}); // shield 0.5 from the gun
    EnemySuicide& ship =
        Spawn<EnemySuicide>(SuicideShip(), spawn, nullptr, Entry(GunPlacement::right, 5, 0.0f));
    Ref<GameObject> shipObject = &ship.gameObject();
    EnemyShield& shield = ShieldOf(ship);
    shield.OnDestroyShieldEvent.AddListener([this] { journal.push_back("DestroyShield"); });
    ASSERT_TRUE(Registered(shield));

    Steps(2); // engaged and rammed in the first enabled frame
    EXPECT_EQ(gunLabels[2]->text, "-1");
    EXPECT_TRUE(stage->isLevelEnded());
    EXPECT_EQ(progress->GetPlayerGun(GunPlacement::right), nullptr);
    EXPECT_EQ(progress->enemyWarObjects().Count(), 0u) << "the shield left the registry";
    EXPECT_EQ(LiveRoots("GunExplosion"), 1) << "the gun's own explosion";
    EXPECT_EQ(LiveRoots("ShipExplosion"), 0);
    EXPECT_EQ(journal, std::vector<std::string>{});
    EXPECT_FALSE(shipObject);
    EXPECT_FALSE(gunObject);
}

INSTANTIATE_TEST_SUITE_P(GunUnits, SuicideRamTest, ::testing::Values(0, 1, 7));

TEST_F(EnemyVariantTest, ASuicideShipWhoseShieldIsShotDownFirstExplodes) {
    PlayerGun& gun = MakePlayerGun(GunPlacement::center);
    EnemySuicide& ship = SpawnSuicide(Entry(GunPlacement::center, 3, 0.0f, 2.0f));
    Ref<GameObject> shipObject = &ship.gameObject();
    Steps(120); // on its way, far from ramming
    ASSERT_GT(GapToGun(ship), 3.0f);
    const Vec3 at = ship.transform().position();
    ShieldOf(ship).MinusHP(3);
    EXPECT_EQ(journal, std::vector<std::string>{"SpawnNewShip:center:registered"});
    ASSERT_EQ(LiveRoots("ShipExplosion"), 1);
    Steps(1);
    EXPECT_FALSE(shipObject);
    EXPECT_EQ(gun.unitNumber(), 0);
    EXPECT_FALSE(stage->isLevelEnded());
    EXPECT_EQ(LiveRoot("ShipExplosion")->transform().position(), at);
}

// Without a player's gun in its lane (none at its activation, or lost on the way) the suicide
// ship has nothing to sail at: it stays where it is and never measures.
TEST_F(EnemyVariantTest, ASuicideShipWithoutAPlayerGunStaysPut) {
    struct Case {
        bool gunAtStart;
        float travelled; // frames 2 to 32 at 2 units a second while the gun is there
    };
    for (const Case& c : {Case{false, 0.0f}, Case{true, 31 * 2.0f / 60}}) {
        SCOPED_TRACE(c.gunAtStart ? "gun lost on the way" : "no gun in the lane");
        PlayerGun* gun = c.gunAtStart ? &MakePlayerGun(GunPlacement::left) : nullptr;
        EnemySuicide& ship = SpawnSuicide(Entry(GunPlacement::left, 5, 0.0f, 2.0f));
        Steps(31);
        if (gun) rt.scene().Destroy(gun->gameObject());
        Steps(1);
        const Vec3 at = ship.transform().position();
        EXPECT_NEAR(Distance(at, spawnPoints[0]->position()), c.travelled, 1e-4f);
        EXPECT_EQ(ship.targetPoint(), nullptr);
        Steps(300);
        EXPECT_EQ(ship.transform().position(), at);
        EXPECT_FALSE(ship.isTargetInRadius());
        EXPECT_TRUE(Registered(ShieldOf(ship)));
        rt.scene().Destroy(ship.gameObject());
        Steps(1);
    }
}

} // namespace
