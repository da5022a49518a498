#include "world_fixture.h"

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/fx/particle_system.h"
#include "game/core/stage_progress_manager.h"
#include "game/enemies/enemy.h"
#include "game/world/ship_water_particles.h"

using namespace engine;

namespace worldtest {
namespace {

// An enemy ship that does nothing of its own; the test raises its event.
class TestEnemy : public Enemy {
    NB_COMPONENT(TestEnemy, Enemy)
};
NB_DEFINE_COMPONENT(TestEnemy)

// A ship with two wake roots: the first carries one system with a child system, the second one
// system (start-speed multipliers 2, 1 and 0.5), plus an inactive system that is not driven.
class WakeTest : public WorldTest {
protected:
    ShipWaterParticles& MakeShip(bool isPlayer, bool withSystems = true) {
        Scene& scene = rt.scene();
        GameObject& ship = scene.CreateObject("Ship");
        if (!isPlayer) enemy = &ship.AddComponent<TestEnemy>();
        auto* wake = new ShipWaterParticles();
        wake->isPlayer = isPlayer;
        if (withSystems) {
            GameObject& rootA = scene.CreateObject("WakeA", &ship.transform());
            systems.push_back(&rootA.AddComponent<ParticleSystem>());
            GameObject& child = scene.CreateObject("Spray", &rootA.transform());
            systems.push_back(&child.AddComponent<ParticleSystem>());
            GameObject& rootB = scene.CreateObject("WakeB", &ship.transform());
            systems.push_back(&rootB.AddComponent<ParticleSystem>());
            GameObject& off = scene.CreateObject("Off", &rootB.transform());
            off.SetActive(false);
            off.AddComponent<ParticleSystem>();
            const float mults[3] = {2.0f, 1.0f, 0.5f};
            for (int i = 0; i < 3; ++i)
                systems[i]->SetStartSpeedMultiplier(mults[i]);
            wake->particleSystemObjs = {&rootA, &rootB};
        }
        ship.Attach(std::unique_ptr<Component>(wake), true);
        return *wake;
    }
    float Mult(int i) const { return systems[i]->startSpeedMultiplier(); }
    float Scale(int i) const { return systems[i]->transform().localScale().x; }

    std::vector<ParticleSystem*> systems;
    TestEnemy* enemy = nullptr;
};

TEST_F(WakeTest, PlayerWakeRampsWithTheWaterEventsAndStopsAfterItsCountdown) {
    ShipWaterParticles& wake = MakeShip(true);
    ASSERT_EQ(wake.particleSystems().size(), 3u);
    EXPECT_FALSE(wake.enabled());

    progress->OnSlowDownWaterEvent.Invoke();
    EXPECT_TRUE(wake.enabled());
    Steps(30); // half a second: each multiplier down by 0.4 x its initial value
    EXPECT_NEAR(Mult(0), 2.0f * 0.6f, 1e-4f);
    EXPECT_NEAR(Mult(2), 0.5f * 0.6f, 1e-4f);
    EXPECT_NEAR(Scale(1), 1.0f - 0.95f * 0.5f, 1e-4f);
    Steps(31); // 61 frames: the frame that crosses zero still applies its change
    EXPECT_FALSE(wake.enabled());
    EXPECT_NEAR(Mult(0), 2.0f * (1 - 0.8f * 61 / 60.0f), 1e-4f);
    EXPECT_EQ(Scale(0), 0.05f); // the floor, exactly
    Steps(30);
    EXPECT_NEAR(Mult(0), 2.0f * (1 - 0.8f * 61 / 60.0f), 1e-4f); // left as the ramp ended

    progress->OnNormalWaterEvent.Invoke();
    Steps(61);
    EXPECT_NEAR(Mult(1), 1.0f, 1e-4f); // back where it began
    EXPECT_EQ(Scale(1), 1.0f);         // capped at exactly 1
    EXPECT_FALSE(wake.enabled());

    // A second speed-up in a row ramps up again: the wake ends faster than it began.
    progress->OnNormalWaterEvent.Invoke();
    Steps(61);
    EXPECT_NEAR(Mult(1), 1.0f + 0.8f * 61 / 60.0f, 1e-4f);
    EXPECT_EQ(Scale(1), 1.0f);
}

TEST_F(WakeTest, AnEventDuringARampRestartsTheCountdownAndReversesAtOnce) {
    ShipWaterParticles& wake = MakeShip(true);
    progress->OnSlowDownWaterEvent.Invoke();
    Steps(30);
    const float halfway = Mult(0);
    progress->OnNormalWaterEvent.Invoke();
    EXPECT_FLOAT_EQ(wake.thisDecreaseTimer(), 1.0f);
    Steps(1);
    EXPECT_GT(Mult(0), halfway);
    EXPECT_EQ(wake.scaleMult(), 1.0f);
}

TEST_F(WakeTest, EnemyWakeIgnoresTheWaterAndShrinksOnceWhenTheTargetIsInRadius) {
    ShipWaterParticles& wake = MakeShip(false);
    progress->OnNormalWaterEvent.Invoke();
    progress->OnSlowDownWaterEvent.Invoke();
    EXPECT_FALSE(wake.enabled());

    enemy->OnTargetInRadiusEvent.Invoke();
    Steps(61);
    EXPECT_FALSE(wake.enabled());
    EXPECT_NEAR(Mult(0), 2.0f * (1 - 0.8f * 61 / 60.0f), 1e-4f);
    EXPECT_EQ(Scale(0), 0.05f);

    // Enabled again, its countdown is spent: one more frame of change, then it stops.
    wake.EnableThis();
    Steps(2);
    EXPECT_FALSE(wake.enabled());
}

TEST_F(WakeTest, AShipWithoutSystemsIgnoresTheEvents) {
    ShipWaterParticles& wake = MakeShip(true, false);
    progress->OnSlowDownWaterEvent.Invoke();
    progress->OnNormalWaterEvent.Invoke();
    EXPECT_FALSE(wake.enabled());
    Steps(2);
}

} // namespace
} // namespace worldtest
