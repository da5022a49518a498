/*
 * Checks particle systems by stepping a Runtime at 60 frames per second and comparing counts,
 * positions, sizes and colours with values worked out by hand. The fixture makes systems that emit
 * nothing; a test sets rates, bursts, lifetimes or stop actions before the system's first frame,
 * then reads the outcome through particleCount and View. Other tests follow an effect until it
 * removes itself, or repeat whole runs to show that equal setups give equal particles.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/particle_world.h"

using namespace engine;

namespace {

// One frame in seconds; the expected distances rely on Step advancing the time by this much.
constexpr float kDt = 1.0f / 60.0f;

/// Records, after the particle step of every frame, what an effect looks like until its
/// destruction takes effect.
class EffectWatch : public Component {
    NB_COMPONENT(EffectWatch, Component)
public:
    struct Frame {
        std::size_t flash = 0, smoke = 0;
        bool destroyRequested = false;
    };
    Ref<ParticleSystem> flash, smoke;
    std::vector<Frame> frames;

protected:
    void OnLateUpdate() override {
        // The reference turns false once the effect is gone, which ends the recording. The smoke
        // needs no check of its own, because the test makes it a child of the flash's object and
        // it goes with it.
        if (!flash) return;
        frames.push_back({flash->particleCount(), smoke->particleCount(),
                          flash->gameObject().IsDestroyRequested()});
    }
};
NB_DEFINE_COMPONENT(EffectWatch)

class Particles : public ::testing::Test {
protected:
    Runtime rt;
    /// A system that emits nothing by itself; tests set what they need.
    ParticleSystem& Make(const std::string& name = "fx", Transform* parent = nullptr) {
        ParticleSystem& ps = rt.scene().CreateObject(name, parent).AddComponent<ParticleSystem>();
        ps.rateOverTime = 0;
        // Long enough that no particle dies of age in the tests that count emissions; tests about
        // fading set their own lifetime.
        ps.startLifetime = 100;
        return ps;
    }
};

struct RateCase {
    float rate;
    float duration;
};

TEST_F(Particles, RateEmissionCountIsExactEveryFrame) {
    const RateCase cases[] = {{10, 1}, {7, 1}, {60, 1}, {144, 0.5f}, {25, 0.2f}};
    for (const RateCase& c : cases) {
        SCOPED_TRACE("rate " + std::to_string(c.rate) + " duration " + std::to_string(c.duration));
        ParticleSystem& ps = Make();
        ps.rateOverTime = c.rate;
        ps.duration = c.duration;
        // The largest total is 360, from 144 per second over 2.5 s, so the cap never cuts the
        // count short.
        ps.maxParticles = 100000;
        for (int frame = 1; frame <= 150; ++frame) {
            rt.Step();
            // Loops restart the count, but rate x duration is whole in every case, so the total
            // stays floor(rate x elapsed time).
            const auto expected =
                static_cast<std::size_t>(std::floor(c.rate * frame / 60.0 + 1e-9));
            // At rate 7 the first particle appears in frame 9, where 7 x 9 / 60 = 1.05; frame 8
            // gives 0.93, which still rounds down to 0.
            ASSERT_EQ(ps.particleCount(), expected) << "frame " << frame;
        }
        rt.scene().Destroy(ps.gameObject());
    }
}

TEST_F(Particles, BurstsFireOnceAtTheirTimeInEachCycle) {
    ParticleSystem& once = Make("once");
    once.looping = false;
    once.duration = 1;
    once.bursts = {{0, 3}, {0.5f, 7}};
    ParticleSystem& loop = Make("loop");
    loop.duration = 0.25f;
    loop.bursts = {{0, 5}};

    rt.Step(); // the first frame covers time 0
    EXPECT_EQ(once.particleCount(), 3u);
    EXPECT_EQ(loop.particleCount(), 5u);
    rt.Run(28); // 29 frames: 0.483 s
    EXPECT_EQ(once.particleCount(), 3u);
    rt.Step(); // frame 30 reaches 0.5 s
    EXPECT_EQ(once.particleCount(), 10u);
    // Frame 60 would reach 1 s and begin a fifth cycle, so the check stops one frame short: 4
    // cycles x 5 particles = 20.
    rt.Run(29); // frame 59: cycles began at 0, 0.25, 0.5 and 0.75 s
    EXPECT_EQ(loop.particleCount(), 20u);
    rt.Run(120);
    EXPECT_EQ(once.particleCount(), 10u) << "a non-looping system emits one cycle";
    EXPECT_FALSE(once.isEmitting());
    EXPECT_TRUE(once.isPlaying()) << "playing until its last particle dies";
}

TEST_F(Particles, StartSpeedMultiplierScalesSpeedOfNewParticles) {
    // A negative multiplier must send the particle backwards and 0 must leave it in place. With 2
    // it ends at z = 4 x 2 x 2 / 60, about 0.267.
    const float multipliers[] = {1, 0.5f, 2, -1, 0};
    for (float m : multipliers) {
        SCOPED_TRACE("multiplier " + std::to_string(m));
        ParticleSystem& ps = Make();
        ps.coneAngle = 0; // straight along +Z
        ps.radius = 0;
        ps.startSpeed = 4;
        ps.bursts = {{0, 1}};
        ps.SetStartSpeedMultiplier(m);
        EXPECT_EQ(ps.startSpeedMultiplier(), m);
        rt.Run(2); // emitted at time 0, moved for two frames
        ASSERT_EQ(ps.particleCount(), 1u);
        const Vec3 p = ps.View().positions[0];
        EXPECT_NEAR(p.z, 4 * m * 2 * kDt, 1e-5f);
        EXPECT_NEAR(p.x, 0, 1e-6f);
        rt.scene().Destroy(ps.gameObject());
    }
}

TEST_F(Particles, DestroyStopActionRemovesEffectAfterItsLastParticle) {
    // A short flash at the root and longer-lived smoke below it.
    ParticleSystem& flash = Make("explosion");
    flash.looping = false;
    flash.duration = 0.2f;
    flash.startLifetime = 0.5f;
    flash.bursts = {{0, 4}};
    // Only the root has the stop action, yet it must wait for its child: the flash's own particles
    // are gone after 0.5 s, while the smoke lasts until about 1.6 s.
    flash.stopAction = StopAction::Destroy;
    ParticleSystem& smoke = Make("smoke", &flash.transform());
    smoke.looping = false;
    smoke.duration = 0.2f;
    smoke.startLifetime = 1.5f;
    // The smoke appears at 0.1 s, while the flash is still alive, so no frame before the end is
    // without particles. The closing loop depends on this overlap.
    smoke.bursts = {{0.1f, 6}};
    Ref<GameObject> effect(flash.gameObject());
    auto& watch = rt.scene().CreateObject("watch").AddComponent<EffectWatch>();
    watch.flash = &flash;
    watch.smoke = &smoke;

    rt.Run(200);
    EXPECT_FALSE(effect);
    ASSERT_GT(watch.frames.size(), 95u) << "the smoke lives 1.5 s from 0.1 s";
    // Destruction is requested in one frame and the watch still sees the effect then, so the
    // request shows up in the last recorded frame and in no earlier one.
    const EffectWatch::Frame& last = watch.frames.back();
    EXPECT_TRUE(last.destroyRequested);
    EXPECT_EQ(last.flash + last.smoke, 0u);
    for (std::size_t i = 0; i + 1 < watch.frames.size(); ++i) {
        EXPECT_FALSE(watch.frames[i].destroyRequested) << "frame " << i + 1;
        EXPECT_GT(watch.frames[i].smoke + watch.frames[i].flash, 0u) << "frame " << i + 1;
    }
}

TEST_F(Particles, StoppedLoopingEffectRemovesItselfOnceParticlesFade) {
    ParticleSystem& wake = Make("wake");
    wake.rateOverTime = 30;
    wake.startLifetime = 0.5f;
    wake.stopAction = StopAction::Destroy;
    Ref<GameObject> effect(wake.gameObject());
    rt.Run(120);
    EXPECT_TRUE(effect) << "a looping system never finishes by itself";
    wake.Stop();
    // Stop ends playing at once, whereas a non-looping system that runs out counts as playing
    // until its last particle dies. IsAlive covers the fading particles.
    EXPECT_FALSE(wake.isPlaying());
    EXPECT_TRUE(wake.IsAlive());
    // The newest particle dates from about 2 s, when Stop was called. After 29 frames it is 0.483
    // s old and keeps the object alive; after 31 it is 0.517 s old, past its lifetime.
    rt.Run(29);
    EXPECT_TRUE(effect);
    rt.Run(2); // every particle is at most 0.5 s old now
    EXPECT_FALSE(effect);
}

TEST_F(Particles, NeverPlayedSystemIsNotDestroyed) {
    ParticleSystem& ps = Make();
    ps.StopWithoutChildren();
    ps.stopAction = StopAction::Destroy;
    ParticleSystem& idle = rt.scene().CreateObject("idle").AddComponent<ParticleSystem>();
    idle.playOnCreate = false;
    Ref<GameObject> idleObject(idle.gameObject());
    rt.Run(5);
    EXPECT_TRUE(idleObject);
}

TEST_F(Particles, ColourAndSizeFollowTheirCurvesOverLifetime) {
    ParticleSystem& ps = Make();
    ps.startLifetime = 1;
    ps.startSpeed = 0;
    ps.startSize = 2;
    ps.startColor = {1, 0.5f, 1, 1};
    ps.bursts = {{0, 1}};
    // Keys out of order on purpose: they are sorted before use.
    ps.colorOverLifetime.keys = {{1, {0, 0, 0, 0}}, {0, {1, 1, 1, 1}}};
    // Curve values multiply the start values. At age 0.5 the size curve is at its key of 3, giving
    // 2 x 3 = 6; the colour curve is halfway, at 0.5, giving red 1 x 0.5 and green 0.5 x 0.5 =
    // 0.25.
    ps.sizeOverLifetime.keys = {{0, 1}, {0.5f, 3}, {1, 0}};
    rt.Run(30); // age 0.5
    ASSERT_EQ(ps.particleCount(), 1u);
    const ParticleView v = ps.View();
    EXPECT_NEAR(v.sizes[0], 6, 1e-3f);
    EXPECT_NEAR(v.colors[0].r, 0.5f, 1e-3f);
    EXPECT_NEAR(v.colors[0].g, 0.25f, 1e-3f);
    EXPECT_NEAR(v.colors[0].a, 0.5f, 1e-3f);
}

TEST_F(Particles, WorldSpaceParticlesStayBehindLocalOnesFollow) {
    ParticleSystem& world = Make("world");
    ParticleSystem& local = Make("local");
    for (ParticleSystem* ps : {&world, &local}) {
        ps->startSpeed = 0;
        ps->radius = 0;
        ps->bursts = {{0, 1}};
    }
    world.simulationSpace = SimulationSpace::World;
    rt.Step();
    // Both particles were emitted at the origin, so moving the transforms only now is what tells
    // the two spaces apart.
    for (ParticleSystem* ps : {&world, &local})
        ps->transform().SetPosition({10, 0, 0});
    rt.Step();
    auto worldPos = [](const ParticleSystem& ps) {
        const ParticleView v = ps.View();
        // Positions mean nothing without the view's own matrix; w = 1 lets its translation count.
        return Vec3(v.toWorld * Vec4(v.positions[0], 1));
    };
    EXPECT_NEAR(worldPos(world).x, 0, 1e-5f);
    EXPECT_NEAR(worldPos(local).x, 10, 1e-5f);
}

TEST(ParticleDeterminism, SameSetupGivesSameParticles) {
    auto run = [](uint32_t seed) {
        Runtime rt;
        auto& ps = rt.scene().CreateObject("fx").AddComponent<ParticleSystem>();
        ps.shape = EmitShape::Sphere;
        ps.rateOverTime = 50;
        ps.gravityModifier = 1;
        ps.randomSeed = seed;
        rt.Run(40);
        const ParticleView v = ps.View();
        return std::vector<Vec3>(v.positions.begin(), v.positions.end());
    };
    // Seed 0 is a fixed seed like 7, not a request for a random one: two runs with it must match
    // exactly, without a tolerance.
    const auto a = run(0), b = run(0), c = run(7);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(ParticleAppearance, AViewSeesTheSameWhetherItLookedEveryFrameOrOnlyNow) {
    // Sizes and colours are brought up to date when something looks: a system looked at every
    // frame (the window) and one looked at once (headless, then a dump) show the same particles,
    // and the motion does not depend on looking at all.
    struct Seen {
        std::vector<Vec3> positions;
        std::vector<float> sizes;
        std::vector<float> red;
    };
    auto run = [](bool everyFrame) {
        Runtime rt;
        auto& ps = rt.scene().CreateObject("fx").AddComponent<ParticleSystem>();
        ps.rateOverTime = 40;
        ps.startLifetime = 0.7f;
        ps.randomSeed = 3;
        ps.gravityModifier = 0.5f;
        ps.colorOverLifetime.keys = {{0, {1, 1, 1, 1}}, {1, {0, 0.5f, 0, 0}}};
        ps.sizeOverLifetime.keys = {{0, 0.5f}, {0.3f, 2}, {1, 0}};
        // 90 frames are 1.5 s, over twice the lifetime, so particles have died and been replaced
        // along the way; about 40 x 0.7 = 28 remain.
        for (int frame = 0; frame < 90; ++frame) {
            rt.Step();
            if (everyFrame) (void)ps.View();
        }
        const ParticleView v = ps.View();
        Seen seen{{v.positions.begin(), v.positions.end()}, {v.sizes.begin(), v.sizes.end()}, {}};
        for (const Color& c : v.colors)
            seen.red.push_back(c.r);
        return seen;
    };
    const Seen watched = run(true), once = run(false);
    ASSERT_GT(once.positions.size(), 10u);
    // The lists are compared element by element for exact equality, so the order of the particles
    // must not depend on looking either.
    EXPECT_EQ(once.positions, watched.positions);
    EXPECT_EQ(once.sizes, watched.sizes);
    EXPECT_EQ(once.red, watched.red);
    // Not the start values: the curves were applied to the particles' present age.
    EXPECT_NE(once.sizes.front(), 1.0f);
}

} // namespace
