// The enemies' war objects: the enemy gun's target and pace, its fire at the player's gun, the
// shield's mesh, and the death of both (the order of its signals, late hits).

#include <functional>

#include "enemy_fixture.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "game/combat/gun_fire_and_animation.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"

using namespace engine;
using namespace enemytest;

namespace {

class EnemyWarObjectTest : public EnemyTest {
protected:
    /// Seconds stepped as whole frames.
    void StepSeconds(double seconds) { Steps(static_cast<int>(seconds * 60.0 + 0.5)); }
    static float AnimationSpeed(const Gun& gun) {
        return gun.gunFireAndAnimation()->animator()->GetFloat("ShotingSpeed");
    }
};

TEST_F(EnemyWarObjectTest, AnEnemyGunTargetsThePlayerGunOfItsLane) {
    PlayerGun* guns[3];
    for (GunPlacement lane : {GunPlacement::left, GunPlacement::center, GunPlacement::right})
        guns[static_cast<int>(lane)] = &MakePlayerGun(lane);
    EnemyDistance& ship = SpawnDistance(Entry(GunPlacement::right, 5, 100.0f));
    Steps(2);
    EXPECT_EQ(GunOf(ship).targetWarObject(), guns[2]);
    EXPECT_FALSE(GunOf(ship).canRotateToTarget()) << "12 units away, out of range";
    EXPECT_EQ(GunOf(ship).shotingSpeed(), 0.0f) << "no pace before the aiming turn";
}

// The pace is the player gun's when the aiming turn starts: growth before it counts, growth
// after it does not. The small gun's pace is 0.5 here, the middle gun's 0.8.
class EnemyGunPaceTest : public EnemyWarObjectTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EnemyGunPaceTest, IsCopiedWhenTheAimingTurnStarts) {
    const bool growBeforeAim = GetParam();
    config->smallGunSpeed = 0.5f;
    PlayerGun& gun = MakePlayerGun(GunPlacement::center);
    EnemyDistance& ship = SpawnDistance(Entry(GunPlacement::center, 5, 100.0f));
    EnemyGun& enemyGun = GunOf(ship);
    Steps(2); // target taken, out of range
    if (growBeforeAim) gun.AddUnits(config->middleGunUnits);
    Steps(1);
    gun.transform().SetPosition({0, 0, 11.5f}); // 1.5 from the enemy gun
    Steps(1);
    ASSERT_TRUE(enemyGun.canRotateToTarget());
    if (!growBeforeAim) gun.AddUnits(config->middleGunUnits);
    ASSERT_EQ(gun.gunType(), GunType::middle);
    Steps(60);

    const float expected = growBeforeAim ? config->middleGunSpeed : config->smallGunSpeed;
    EXPECT_EQ(enemyGun.targetGun(), &gun);
    EXPECT_FLOAT_EQ(enemyGun.shotingSpeed(), expected);
    EXPECT_FLOAT_EQ(AnimationSpeed(enemyGun), 1.0f / expected);
}

INSTANTIATE_TEST_SUITE_P(Growth, EnemyGunPaceTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Before" : "After"; });

// A player gun with no units is a target all the same; the enemy gun opens fire once its
// aiming turn (enemyStartShotDelay) is over, and the first hit loses the level.
TEST_F(EnemyWarObjectTest, AnEnemyGunInRangeShootsThePlayerGunAfterItsAimingTurn) {
    PlayerGun& gun = MakePlayerGun(GunPlacement::center);
    spawnPoints[1]->SetPosition({0, 0, 0.5f}); // its gun 1.5 from the player's
    EnemyDistance& ship = SpawnDistance(Entry(GunPlacement::center, 5, 100.0f));
    StepSeconds(config->enemyStartShotDelay);
    EXPECT_FALSE(GunOf(ship).isShoting());
    EXPECT_EQ(gun.unitNumber(), 0);
    StepSeconds(1.5);
    EXPECT_EQ(gunLabels[1]->text, "-1");
    EXPECT_TRUE(stage->isLevelEnded());
    EXPECT_EQ(progress->GetPlayerGun(GunPlacement::center), nullptr);
}

TEST_F(EnemyWarObjectTest, APlayerGunShootsADistanceShipDown) {
    config->enemyStartShotDelay = 5; // the ship does not answer within this test
    PlayerGun& gun = MakePlayerGun(GunPlacement::center);
    gun.AddUnits(5);
    spawnPoints[1]->SetPosition({0, 0, 0.5f});
    EnemyDistance& ship = SpawnDistance(Entry(GunPlacement::center, 2, 100.0f));
    Ref<GameObject> shipObject = &ship.gameObject();
    StepSeconds(4);
    EXPECT_FALSE(shipObject);
    EXPECT_EQ(journal, std::vector<std::string>{"SpawnNewShip:center:registered"});
    EXPECT_EQ(LiveRoots("ShipExplosion"), 1);
    EXPECT_EQ(gun.targetWarObject(), nullptr) << "its target died with the ship";
    EXPECT_EQ(gun.unitNumber(), 5);
}

// Death at zero or below: the spawner hears first (the war object still registered), then the
// war object leaves the registry, then its death event makes the ship explode. Hits that follow
// in the same frame change nothing.
TEST_F(EnemyWarObjectTest, DeathSignalsInOrderOnceAtZeroOrBelow) {
    struct Case {
        const char* name;
        bool shield;
        int hp;
        std::vector<int> hits; // the last one is fatal
    };
    const Case cases[] = {
        {"gun, down to 0", false, 3, {1, 1, 1}}, {"gun, below 0", false, 3, {5}},
        {"gun without units", false, 0, {1}},    {"shield, down to 0", true, 3, {1, 1, 1}},
        {"shield, below 0", true, 3, {2, 4}},    {"shield without units", true, 0, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        const ShipSettings entry = Entry(GunPlacement::left, c.hp, 100.0f);
        Enemy* ship = nullptr;
        WarObject* warObject = nullptr;
        ListenerEvent<>* death = nullptr;
        if (c.shield) {
            EnemySuicide& s = SpawnSuicide(entry);
            ship = &s;
            warObject = &ShieldOf(s);
            death = &ShieldOf(s).OnDestroyShieldEvent;
        } else {
            EnemyDistance& d = SpawnDistance(entry);
            ship = &d;
            warObject = &GunOf(d);
            death = &GunOf(d).OnDestroyGunEvent;
        }
        death->AddListener([&, ship, warObject] {
            journal.push_back(std::string("Death") + (Registered(*warObject) ? ":registered" : "") +
                              (ship->gameObject().IsDestroyRequested() ? ":ship exploded" : ""));
        });
        Ref<GameObject> shipObject = &ship->gameObject();
        Steps(1);

        for (std::size_t i = 0; i + 1 < c.hits.size(); ++i)
            warObject->MinusHP(c.hits[i]);
        EXPECT_EQ(journal, std::vector<std::string>{});
        warObject->MinusHP(c.hits.back());
        const int count = warObject->unitNumber();
        EXPECT_LE(count, 0);
        EXPECT_EQ(journal, (std::vector<std::string>{"SpawnNewShip:left:registered",
                                                     "Death:ship exploded"}));

        warObject->MinusHP(1);
        warObject->MinusHP(1);
        EXPECT_EQ(warObject->unitNumber(), count) << "late hits are ignored";
        EXPECT_EQ(journal.size(), 2u);
        EXPECT_EQ(LiveRoots("ShipExplosion"), 1);
        Steps(1);
        EXPECT_FALSE(shipObject);
        rt.scene().Destroy(*LiveRoot("ShipExplosion"));
        Steps(1);
    }
}

// The mesh goes when a hit leaves exactly 1 unit and stays hidden; any other count leaves it.
TEST_F(EnemyWarObjectTest, TheShieldMeshHidesAtExactlyOneUnit) {
    struct Case {
        int hp;
        std::vector<int> hits;
        bool meshShown;
        bool dead;
    };
    const Case cases[] = {
        {3, {1}, true, false},       {3, {1, 1}, false, false}, {3, {2}, false, false},
        {3, {1, 1, 1}, false, true}, {1, {}, true, false},      {1, {1}, true, true},
        {4, {4}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "HP " << c.hp << ", " << c.hits.size() << " hits");
        EnemySuicide& ship = SpawnSuicide(Entry(GunPlacement::center, c.hp, 100.0f));
        EnemyShield& shield = ShieldOf(ship);
        Steps(30);
        for (int damage : c.hits)
            shield.MinusHP(damage);
        EXPECT_EQ(shield.shieldRenderer()->enabled(), c.meshShown);
        EXPECT_EQ(shield.isDead(), c.dead);
        EXPECT_EQ(ship.gameObject().IsDestroyRequested(), c.dead);
        rt.scene().Destroy(ship.gameObject());
        Steps(1);
    }
}

} // namespace
