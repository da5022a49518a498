// Particle systems from documents: every setting, bursts, gradient and curve reach the live
// system, and the system plays them.

#include "engine/core/ref.h"
#include "engine/fx/particle_system.h"
#include "types_fixture.h"

namespace types_test {
namespace {

using namespace engine;

// Builds one particle template and compares the live component with the values written in it, then
// steps the runtime to watch it play. The document combines two bursts, a zero emission rate and a
// Destroy stop action, so both the particle count and the end of the effect follow from its
// numbers.
constexpr const char* kExplosion = R"({
  "kind": "template", "name": "Explosion",
  "components": [{"type": "ParticleSystem", "fields": {
    "duration": 0.5, "looping": false, "startLifetime": 0.4, "startSpeed": 3, "startSize": 0.25,
    "startColor": "#ffb347", "gravityModifier": -0.5, "simulationSpace": "World",
    "playOnCreate": true, "maxParticles": 64, "randomSeed": 2000000000, "stopAction": "Destroy",
    "rateOverTime": 0, "bursts": [{"time": 0, "count": 12}, {"time": 0.25, "count": 4}],
    "shape": "Sphere", "coneAngle": 10, "radius": 0.2,
    "colorOverLifetime": {"keys": [{"time": 0, "color": "#ffffff"},
                                   {"time": 1, "color": "#ff000000"}]},
    "sizeOverLifetime": {"keys": [{"time": 0, "value": 0.5}, {"time": 1, "value": 2}]}}}]
})";

TEST_F(TypesTest, ParticleTemplateSetsEverySettingAndPlays) {
    Write("explosion.json", kExplosion);
    GameObject* root = Build("explosion.json");
    ASSERT_NE(root, nullptr);
    const ParticleSystem& ps = *root->GetComponent<ParticleSystem>();
    EXPECT_FLOAT_EQ(ps.duration, 0.5f);
    EXPECT_FALSE(ps.looping);
    EXPECT_FLOAT_EQ(ps.startLifetime, 0.4f);
    EXPECT_FLOAT_EQ(ps.startSpeed, 3.0f);
    EXPECT_FLOAT_EQ(ps.startSize, 0.25f);
    EXPECT_FLOAT_EQ(ps.startColor.r, 1.0f);
    EXPECT_FLOAT_EQ(ps.gravityModifier, -0.5f);
    EXPECT_EQ(ps.simulationSpace, SimulationSpace::World);
    EXPECT_EQ(ps.maxParticles, 64);
    EXPECT_EQ(ps.randomSeed, 2000000000u);
    EXPECT_EQ(ps.stopAction, StopAction::Destroy);
    EXPECT_FLOAT_EQ(ps.rateOverTime, 0.0f);
    ASSERT_EQ(ps.bursts.size(), 2u);
    EXPECT_FLOAT_EQ(ps.bursts[1].time, 0.25f);
    EXPECT_EQ(ps.bursts[1].count, 4);
    EXPECT_EQ(ps.shape, EmitShape::Sphere);
    EXPECT_FLOAT_EQ(ps.coneAngle, 10.0f);
    EXPECT_FLOAT_EQ(ps.radius, 0.2f);
    ASSERT_EQ(ps.colorOverLifetime.keys.size(), 2u);
    // The last two of eight hex digits are alpha, so "#ff000000" is red with alpha 0.
    EXPECT_FLOAT_EQ(ps.colorOverLifetime.keys[1].color.a, 0.0f);
    ASSERT_EQ(ps.sizeOverLifetime.keys.size(), 2u);
    EXPECT_FLOAT_EQ(ps.sizeOverLifetime.Evaluate(1), 2.0f);

    // Played on creation: the first burst is out after one step, and the effect removes
    // itself once every particle has died.
    rt_.Step();
    // With rateOverTime 0 only bursts emit: the 12 particles at time 0 are out, the 4 at 0.25 s
    // are not yet due.
    EXPECT_EQ(ps.particleCount(), 12u);
    // Taken while the object is alive, so its removal can be seen. After the run, root and ps may
    // no longer be used.
    Ref<GameObject> effect(root);
    // The last burst comes at 0.25 s and its particles live 0.4 s, so they are gone at about 0.65
    // s; the 120 steps have to reach past that.
    rt_.Run(120);
    EXPECT_FALSE(effect);
}

} // namespace
} // namespace types_test
