#pragma once
// Particle effects simulated on the CPU.
//
// A ParticleSystem emits particles from a shape at a rate per second and in bursts at set
// times of an emission cycle of `duration` seconds (repeated while `looping`). Each particle
// lives `startLifetime` seconds, leaves at `startSpeed` x the start-speed multiplier, starts at
// `startSize` and `startColor`, and may change size and colour over its life. Gravity pulls
// world-down at 9.81 units/s^2 times `gravityModifier`.
//
// Shapes are in the system node's local space: a cone opens along the node's +Z axis from a
// disc of `radius` in its XY plane, `coneAngle` degrees off the axis at the rim (particles from
// the centre go straight along +Z); a sphere emits from inside a ball of `radius`, outward.
// The node's world transform scales the whole effect, shape, speeds and sizes alike, as it
// would a model.
//
// In `Local` simulation space the particles live in the node's space and move with it; in
// `World` space they are left behind where they were emitted (wakes, smoke trails). Emission
// within a frame is spread over the frame: each particle starts at its own moment, already
// aged by the rest of the frame, and in world space at the emitter position of that moment, so
// a fast emitter leaves a smooth trail instead of one clump per frame.
//
// The particle world (ParticleWorld, one per runtime) advances every active, enabled system
// once a frame by the scaled frame time, in creation order. Sizes and colours over a
// particle's life only matter to whatever draws it: they are worked out when View() is asked
// for, not in every step, so a headless run (nothing draws) never pays for them. Motion,
// ageing and emission, which decide what the effect does, run every step either way. Random numbers
// come from a generator per system seeded from `randomSeed`, or from the runtime's counter when it
// is 0, so headless runs repeat exactly.
//
// A system whose `stopAction` is Destroy removes its object once it and every particle system
// below its object have finished (played, stopped emitting, and no particle left): put it on
// the system at an effect's root and the effect removes itself.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/fx/gradient.h"
#include "engine/io/field_table_fwd.h"

namespace engine {

enum class SimulationSpace { Local, World };
enum class EmitShape { Cone, Sphere };
/// What a system does once it has finished.
enum class StopAction { None, Destroy };
/// How the particles lay over what is behind them: blended by their alpha (smoke, foam) or
/// added as light (sparks, flashes).
enum class ParticleBlendMode { Alpha, Additive };

/// `count` particles emitted at once when the emission cycle reaches `time` seconds.
struct ParticleBurst {
    float time = 0;
    int count = 0;
};

/// The live particles as the renderer draws them: positions in the simulation space (map
/// them with `toWorld`), sizes (multiply by `sizeScale`) and colours, index-aligned. Valid
/// until the system next changes (the next frame's particle step, or Play / Clear).
struct ParticleView {
    std::span<const Vec3> positions;
    std::span<const float> sizes;
    std::span<const Color> colors;
    Mat4 toWorld{1};
    float sizeScale = 1;
};

class ParticleSystem : public Component {
    NB_COMPONENT(ParticleSystem, Component)
public:
    // Main settings.
    float duration = 5;      // seconds of one emission cycle
    bool looping = true;     // repeat the cycle until stopped
    float startLifetime = 5; // seconds
    float startSpeed = 5;    // units per second, times the start-speed multiplier
    float startSize = 1;     // units (the billboard's width)
    Color startColor{};
    float gravityModifier = 0; // multiple of 9.81 units/s^2 downward
    SimulationSpace simulationSpace = SimulationSpace::Local;
    bool playOnCreate = true; // PlayWithoutChildren() in the creation step
    int maxParticles = 1000;  // emission beyond this many live particles is dropped
    uint32_t randomSeed = 0;  // 0: a seed from the runtime's counter; read at the first emission
    StopAction stopAction = StopAction::None;

    // Emission.
    float rateOverTime = 10; // particles per second
    std::vector<ParticleBurst> bursts;

    // Shape (see the class comment).
    EmitShape shape = EmitShape::Cone;
    float coneAngle = 25; // degrees
    float radius = 1;     // units

    // Over lifetime; empty means off.
    ColorGradient colorOverLifetime; // multiplies the start colour
    FloatCurve sizeOverLifetime;     // multiplies the start size
    // Look (read by the renderer only).
    ParticleBlendMode blend = ParticleBlendMode::Alpha;
    float softness = 0.6f; // 0: a hard-edged disc, 1: fades from the centre to the rim

    /// Multiplier on `startSpeed` for particles emitted from now on (1 by default; may be
    /// negative, which sends particles backwards).
    float startSpeedMultiplier() const { return startSpeedMultiplier_; }
    void SetStartSpeedMultiplier(float multiplier) { startSpeedMultiplier_ = multiplier; }

    /// Starts this system and every particle system below its object (inactive ones too, which
    /// run once activated). A system that is emitting carries on; one that is not begins a new
    /// emission cycle, keeping its live particles.
    void Play();
    /// Stops emission of this system and every system below it; live particles finish.
    void Stop();
    /// Removes every live particle of this system and the systems below it.
    void Clear();
    /// Play() for this system alone.
    void PlayWithoutChildren();
    /// Stop() for this system alone.
    void StopWithoutChildren();
    /// Clear() for this system alone.
    void ClearWithoutChildren();

    /// Played and not stopped; a non-looping system stays playing until its cycle is over and
    /// its last particle died.
    bool isPlaying() const { return playing_; }
    /// Emitting now (playing and inside an emission cycle).
    bool isEmitting() const { return emitting_; }
    /// Emitting, or any particle alive.
    bool IsAlive() const { return emitting_ || count_ > 0; }
    /// Played at least once and no longer alive.
    bool IsFinished() const { return hasPlayed_ && !IsAlive(); }
    /// Seconds into the current emission cycle.
    double cycleTime() const { return cycleTime_; }

    /// Number of live particles.
    std::size_t particleCount() const { return count_; }
    /// The live particles for drawing (see ParticleView); brings their sizes and colours up to
    /// date first if the system changed since the last view.
    ParticleView View() const;

    /// Advances the system by `dt` seconds: moves, ages and removes particles, then emits.
    /// The particle world calls this once a frame with the scaled frame time.
    void Simulate(float dt);

protected:
    void OnCreate() override;
    void OnEnabled() override;

private:
    struct Pose {
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1};
    };
    Pose CurrentPose() const;
    void Emit(double stepOffset, float dt, const Pose& pose, const Vec3& gravity);
    void RemoveAt(std::size_t i);
    void UpdateAppearance(std::size_t from, std::size_t to) const;
    void Reserve(std::size_t n);
    /// About the most particles one emission cycle keeps alive at once, at most maxParticles.
    std::size_t ExpectedPeak() const;
    void SeedIfNeeded();
    float NextFloat();

    float startSpeedMultiplier_ = 1;
    bool playing_ = false;
    bool emitting_ = false;
    bool hasPlayed_ = false;
    bool seeded_ = false;
    bool havePrevPosition_ = false;
    double cycleTime_ = 0;
    int64_t emittedInCycle_ = 0;   // rate emissions made in this cycle
    std::vector<bool> burstFired_; // per burst, fired in this cycle
    uint32_t autoSeed_ = 0;
    uint64_t rngState_ = 0;
    Vec3 prevPosition_{0};

    // Live particles, structure of arrays; [0, count_) is live.
    std::size_t count_ = 0;
    std::vector<Vec3> position_;
    std::vector<Vec3> velocity_;
    std::vector<float> age_;
    std::vector<float> lifetime_;
    std::vector<float> baseSize_;
    std::vector<Color> baseColor_;
    // Appearance, derived from the above when View() asks (see the file comment).
    mutable std::vector<float> size_;
    mutable std::vector<Color> color_;
    mutable bool appearanceStale_ = false;
};

} // namespace engine

NB_ENUM(engine::SimulationSpace, Local, World)
NB_ENUM(engine::EmitShape, Cone, Sphere)
NB_ENUM(engine::StopAction, None, Destroy)
NB_ENUM(engine::ParticleBlendMode, Alpha, Additive)
NB_DECLARE_FIELDS(engine::ParticleBurst)
NB_DECLARE_FIELDS(engine::ParticleSystem)
