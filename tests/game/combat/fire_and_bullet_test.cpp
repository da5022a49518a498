// GunFireAndAnimation (fire points, animator parameters) and Bullet (homing, explosion, hit).

#include "combat_fixture.h"

#include "engine/core/scene.h"
#include "engine/fx/particle_system.h"
#include "game/combat/bullet.h"
#include "game/combat/gun_fire_and_animation.h"

using namespace engine;
using namespace combattest;

namespace {

class FireTest : public CombatTest {
protected:
    /// A bare gun model (no gun component) with `points` fire points.
    GunFireAndAnimation& Model(int points) {
        return *rt.scene().Instantiate(*GunModel(points)).GetComponent<GunFireAndAnimation>();
    }
    /// World positions of the bullets alive, in creation order.
    std::vector<Vec3> BulletPositions() {
        std::vector<Vec3> out;
        rt.scene().ForEachObject([&](GameObject& o) {
            if (!o.IsDestroyRequested() && o.GetComponent<Bullet>())
                out.push_back(o.transform().position());
        });
        return out;
    }
};

TEST_F(FireTest, FirePointsAreUsedInTurnAndEveryShotStartsAgainAtTheFirst) {
    struct Case {
        int points;
        int fires;
        std::vector<int> expected; // fire point of each bullet
    };
    const Case cases[] = {{1, 3, {0, 0, 0}}, {3, 5, {0, 1, 2, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        GunFireAndAnimation& model = Model(c.points);
        TestTarget& target = MakeTarget({0, 0, 30});
        model.Shot(&target);
        std::vector<int> used;
        for (int i = 0; i < c.fires; ++i) {
            used.push_back(model.fireIndex());
            model.Fire();
        }
        EXPECT_EQ(used, c.expected);
        // Every bullet left from the fire point it was counted at, and flashed that muzzle.
        std::vector<Vec3> at = BulletPositions();
        ASSERT_EQ(at.size(), c.expected.size());
        for (std::size_t i = 0; i < at.size(); ++i) {
            Vec3 muzzle = model.fireTransforms[c.expected[i]]->position();
            EXPECT_LT(Distance(at[i], muzzle), 1e-5f) << "bullet " << i;
        }
        ParticleSystem* flash =
            model.fireTransforms[0]->GetChild(0).gameObject().GetComponent<ParticleSystem>();
        EXPECT_TRUE(flash->isPlaying());

        // A new burst starts at fire point 0 again, whatever the index had reached.
        model.Shot(&target);
        EXPECT_EQ(model.fireIndex(), 0);
        rt.scene().Destroy(model.gameObject());
        rt.scene().Destroy(target.gameObject());
        rt.scene().ForEachObject([&](GameObject& o) {
            if (o.GetComponent<Bullet>()) rt.scene().Destroy(o);
        });
        Steps(1);
    }
}

TEST_F(FireTest, ShotingSpeedIsTheInverseOfTheGunsPaceEvenBeforeTheModelsCreationStep) {
    const std::pair<float, float> cases[] = {{0.5f, 2.0f}, {1.0f, 1.0f}, {0.8f, 1.25f}};
    for (auto [pace, expected] : cases) {
        SCOPED_TRACE(pace);
        GunFireAndAnimation& model = Model(1);
        model.SetAnimationShotingSpeed(pace);
        EXPECT_FLOAT_EQ(model.animator()->GetFloat("ShotingSpeed"), expected);
    }
    // On an object built inactive the creation step has not run yet; the call finds the
    // animator by itself.
    GameObject& idle = rt.scene().CreateObject("Idle");
    idle.SetActive(false);
    Animator& animator = idle.AddComponent<Animator>();
    ASSERT_TRUE(animator.SetController(GunController()));
    GunFireAndAnimation& early = idle.AddComponent<GunFireAndAnimation>();
    early.SetAnimationShotingSpeed(0.5f);
    EXPECT_FLOAT_EQ(animator.GetFloat("ShotingSpeed"), 2.0f);
}

TEST_F(FireTest, TheClipFiresWhileShotingIsOnAndFireWithoutTargetSwitchesItOff) {
    GunFireAndAnimation& model = Model(1);
    TestTarget& target = MakeTarget({0, 0, 30});
    model.SetAnimationShotingSpeed(1.0f);
    model.Shot(&target);
    EXPECT_TRUE(model.animator()->GetBool("isShoting"));
    StepSeconds(1.25); // clip events at 0.3 s and 0.9 s of the shooting state
    EXPECT_EQ(Bullets(), 2);

    // The target dies while the animation runs: the next Fire makes no bullet and stops it.
    rt.scene().Destroy(target.gameObject());
    Steps(1);
    model.Fire();
    EXPECT_FALSE(model.animator()->GetBool("isShoting"));
    EXPECT_EQ(Bullets(), 2);
}

class BulletTest : public CombatTest {
protected:
    Bullet& Shoot(const Vec3& from, WarObject& target) {
        Bullet& b = *rt.scene().Instantiate(*bullet, from, Identity()).GetComponent<Bullet>();
        b.SetTarget(&target);
        return b;
    }
};

TEST_F(BulletTest, FollowsAMovingTargetAndHitsOnTheFrameAfterLanding) {
    config->bulletSpeed = 6.0f; // 0.1 units a frame
    TestTarget& target = MakeTarget({0, 0, 2}, 3);
    Ref<Bullet> b(Shoot({0, 0, 0}, target));
    // The target slides sideways; the bullet must end where the target is, not where it was.
    int frames = 0;
    Vec3 lastBulletAt{0};
    while (b && frames < 600) {
        target.transform().SetPosition(target.transform().position() + Vec3(0.02f, 0, 0));
        const int before = target.unitNumber();
        lastBulletAt = b->transform().position();
        const bool landed = glm::length(lastBulletAt - b->targetPos()) < 1e-5f;
        Steps(1);
        ++frames;
        if (target.unitNumber() != before) {
            EXPECT_TRUE(landed) << "the hit comes only on the frame after landing";
        }
    }
    EXPECT_FALSE(b);
    EXPECT_EQ(target.unitNumber(), 2);
    EXPECT_EQ(target.hits, 1);
    EXPECT_GT(target.transform().position().x, 0.2f);
    // It landed where the target was one move before the hit.
    EXPECT_LT(Distance(lastBulletAt, target.transform().position()), 0.021f);
    EXPECT_EQ(Explosions(), 1);
}

TEST_F(BulletTest, ArrivesAtTheLastKnownPointWithoutDamageWhenItsTargetDied) {
    config->bulletSpeed = 6.0f;
    TestTarget& target = MakeTarget({0, 0, 3}, 3);
    Ref<Bullet> b(Shoot({0, 0, 0}, target));
    Steps(5);
    target.transform().SetPosition({2, 0, 3}); // moves, then dies in the same frame
    rt.scene().Destroy(target.gameObject());
    Steps(1);
    const Vec3 last = b->targetPos();
    EXPECT_NEAR(last.x, 2.0f, 1e-5f); // it took the point of the target's last frame
    Steps(120);
    EXPECT_FALSE(b);
    EXPECT_EQ(Explosions(), 1);
}

TEST_F(BulletTest, ExplosionComesInTheFirstFrameWhenTheTargetIsCloserThanOne) {
    struct Case {
        float distance;
        bool firstFrame;
    };
    const Case cases[] = {{0.5f, true}, {0.999f, true}, {1.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        config->bulletSpeed = 0.6f; // 0.01 a frame: the first frame alone cannot close the gap
        TestTarget& target = MakeTarget({0, 0, c.distance}, 3);
        Ref<Bullet> b(Shoot({0, 0, 0}, target));
        Steps(1);
        EXPECT_EQ(b->isSpawnedExplosion(), c.firstFrame);
        EXPECT_EQ(Explosions(), c.firstFrame ? 1 : 0);
        rt.scene().Destroy(b->gameObject());
        rt.scene().Destroy(target.gameObject());
        rt.scene().ForEachObject([&](GameObject& o) {
            if (o.GetComponent<ExplosionMark>()) rt.scene().Destroy(o);
        });
        Steps(1);
    }
}

TEST_F(BulletTest, DamageOneLeavesAOneUnitTargetAtZero) {
    TestTarget& target = MakeTarget({0, 0, 1}, 1);
    Shoot({0, 0, 0}, target);
    Steps(30);
    EXPECT_EQ(target.unitNumber(), 0);
    EXPECT_EQ(Bullets(), 0);
}

} // namespace
