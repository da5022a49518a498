// Field tables of particle systems and their records: bursts, colour gradients and size curves.

#include "engine/fx/gradient.h"
#include "engine/fx/particle_system.h"
#include "engine/io/accessor_fields.h"
#include "engine/io/fields.h"

namespace engine {
namespace {

// The stored seed, not the one in use: 0 means none was set, and SeedIfNeeded then falls back to
// autoSeed_.
std::uint32_t Seed(const ParticleSystem& ps) {
    return ps.randomSeed;
}
// Writes the field only. SeedIfNeeded reads it once, at the first emitting step, so a later change
// leaves a running random sequence as it is.
void SetSeed(ParticleSystem& ps, const std::uint32_t& seed, const BuildContext&) {
    ps.randomSeed = seed;
}
float SpeedMultiplier(const ParticleSystem& ps) {
    return ps.startSpeedMultiplier();
}
bool Playing(const ParticleSystem& ps) {
    return ps.isPlaying();
}
bool Emitting(const ParticleSystem& ps) {
    return ps.isEmitting();
}
// The narrowing holds because Emit adds nothing once the count reaches maxParticles, itself an
// int32.
std::int32_t ParticleCount(const ParticleSystem& ps) {
    return static_cast<std::int32_t>(ps.particleCount());
}
float CycleTime(const ParticleSystem& ps) {
    return static_cast<float>(ps.cycleTime());
}

// Zero passes both checks: a count of 0 emits nothing, and a time of 0 fires in the first step of
// a cycle. A time past the cycle's end is accepted too but never fires: with a duration of 2, a
// burst at 3 stays beyond every segment Simulate covers.
Result<void> CheckBurst(const ParticleBurst& burst, const JsonReader& at) {
    if (burst.count < 0) return at.Field("count").Error("a burst cannot emit a negative count");
    if (burst.time < 0) return at.Field("time").Error("a burst's time cannot be negative");
    return {};
}
// Stops at the first bad burst, whose index goes into the reader that reports the error; an empty
// list passes.
Result<void> CheckBursts(const std::vector<ParticleBurst>& bursts, const JsonReader& at) {
    for (std::size_t i = 0; i < bursts.size(); ++i)
        if (auto ok = CheckBurst(bursts[i], at.Index(i)); !ok) return ok;
    return {};
}
// Zero is allowed: Emit then returns before drawing random numbers, and ExpectedPeak reserves
// nothing.
Result<void> CheckMaxParticles(const std::int32_t& n, const JsonReader& at) {
    if (n < 0) return at.Error("maxParticles cannot be negative");
    return {};
}

} // namespace
} // namespace engine

NB_FIELDS(engine::ParticleBurst, NB_FIELD(time), NB_FIELD(count))
NB_FIELDS(engine::ColorKey, NB_FIELD(time), NB_FIELD(color))
NB_FIELDS(engine::ColorGradient, NB_FIELD(keys))
NB_FIELDS(engine::CurveKey, NB_FIELD(time), NB_FIELD(value))
NB_FIELDS(engine::FloatCurve, NB_FIELD(keys))

NB_FIELDS(
    engine::ParticleSystem, NB_GROUP("Main:"), NB_FIELD(duration), NB_FIELD(looping),
    NB_FIELD(startLifetime), NB_FIELD(startSpeed), NB_FIELD(startSize), NB_FIELD(startColor),
    NB_FIELD(gravityModifier), NB_FIELD(simulationSpace), NB_FIELD(playOnCreate),
    NB_FIELD_CHECKED(maxParticles, &engine::CheckMaxParticles),
    ::engine::AccessorField<engine::ParticleSystem, std::uint32_t, &engine::Seed, &engine::SetSeed,
                            nullptr, engine::UnsignedCodec<std::uint32_t>>("randomSeed"),
    NB_FIELD(stopAction), NB_GROUP("Emission:"), NB_FIELD(rateOverTime),
    NB_FIELD_CHECKED(bursts, &engine::CheckBursts), NB_GROUP("Shape:"), NB_FIELD(shape),
    NB_FIELD(coneAngle), NB_FIELD(radius), NB_GROUP("Over lifetime:"), NB_FIELD(colorOverLifetime),
    NB_FIELD(sizeOverLifetime), NB_GROUP("Look:"), NB_FIELD(blend), NB_FIELD(softness),
    NB_GROUP("Run time:"),
    NB_ACCESSOR_STATE("startSpeedMultiplier", float, &engine::SpeedMultiplier),
    NB_ACCESSOR_STATE("isPlaying", bool, &engine::Playing),
    NB_ACCESSOR_STATE("isEmitting", bool, &engine::Emitting),
    NB_ACCESSOR_STATE("particleCount", std::int32_t, &engine::ParticleCount),
    NB_ACCESSOR_STATE("cycleTime", float, &engine::CycleTime))
