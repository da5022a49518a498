#include "engine/fx/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/fx/particle_world.h"

namespace engine {
namespace {

constexpr float kGravity = 9.81f;
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kDeg2Rad = 3.14159265358979323846f / 180.0f;
// An emission cycle's end or a burst due within this many seconds of a step's end belongs to
// that step, so float frame times that add up to a hair under a burst time do not delay it by
// a frame.
constexpr double kTimeEps = 1e-6;
// Rate emission counts are rounded with this tolerance (in particles) for the same reason.
constexpr double kCountEps = 1e-3;
// A shorter cycle would loop without end within one step.
constexpr double kMinDuration = 1e-3;
constexpr int kMaxCyclesPerStep = 1000;

uint64_t SplitMix64(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

float MaxAbs(const Vec3& v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

} // namespace

NB_DEFINE_COMPONENT(ParticleSystem, NB_METHOD(ParticleSystem, Play),
                    NB_METHOD(ParticleSystem, Stop), NB_METHOD(ParticleSystem, Clear),
                    NB_METHOD(ParticleSystem, PlayWithoutChildren),
                    NB_METHOD(ParticleSystem, StopWithoutChildren),
                    NB_METHOD(ParticleSystem, SetStartSpeedMultiplier))

void ParticleSystem::OnCreate() {
    ParticleWorld& world = runtime().Service<ParticleWorld>();
    autoSeed_ = world.NextSeed();
    world.Register(*this);
    if (playOnCreate) PlayWithoutChildren();
}

void ParticleSystem::OnEnabled() {
    // Switched off, the emitter may have moved anywhere: start the next trail afresh.
    havePrevPosition_ = false;
}

namespace {
// Calls `fn` on every particle system on `object` and below it, inactive objects included, in
// the order GetComponentsInChildren lists them. Walking the tree in place spares that list: a
// gun plays its muzzle flash at every shot.
template <class Fn> void ForEachSystemBelow(const GameObject& object, const Fn& fn) {
    for (const auto& c : object.components())
        if (!c->IsDestroyRequested())
            if (auto* s = ComponentAs<ParticleSystem>(c.get())) fn(*s);
    for (const auto& child : object.children())
        ForEachSystemBelow(*child, fn);
}
} // namespace

void ParticleSystem::Play() {
    ForEachSystemBelow(gameObject(), [](ParticleSystem& s) { s.PlayWithoutChildren(); });
}

void ParticleSystem::Stop() {
    ForEachSystemBelow(gameObject(), [](ParticleSystem& s) { s.StopWithoutChildren(); });
}

void ParticleSystem::Clear() {
    ForEachSystemBelow(gameObject(), [](ParticleSystem& s) { s.ClearWithoutChildren(); });
}

void ParticleSystem::PlayWithoutChildren() {
    playing_ = true;
    hasPlayed_ = true;
    if (emitting_) return;
    emitting_ = true;
    cycleTime_ = 0;
    emittedInCycle_ = 0;
    burstFired_.assign(bursts.size(), false);
    // The emitter may have moved since it last emitted: do not draw a trail from there.
    havePrevPosition_ = false;
    // Size the particle buffers for the cycle now, at the start (for an effect that plays on
    // creation, while it is being made), rather than growing them step by step during its
    // first emissions.
    Reserve(ExpectedPeak());
}

std::size_t ParticleSystem::ExpectedPeak() const {
    if (maxParticles <= 0) return 0;
    // Every burst of a cycle, plus the rate over a particle's life (over the cycle, if that is
    // shorter and does not repeat); looping cycles shorter than a life overlap. An estimate:
    // should more particles live, the buffers still grow as they need.
    double burst = 0;
    for (const ParticleBurst& b : bursts)
        burst += std::max(0, b.count);
    const double life = std::max(0.0f, startLifetime);
    const double dur = std::max<double>(duration, kMinDuration);
    const double overlapping = looping ? std::ceil(life / dur) : 1.0;
    const double emitting = looping ? life : std::min(life, dur);
    const double peak =
        burst * std::max(1.0, overlapping) + std::max(0.0f, rateOverTime) * emitting + 1;
    return static_cast<std::size_t>(std::min(peak, static_cast<double>(maxParticles)));
}

void ParticleSystem::StopWithoutChildren() {
    playing_ = false;
    emitting_ = false;
}

void ParticleSystem::ClearWithoutChildren() {
    count_ = 0;
    if (!emitting_) playing_ = false;
}

ParticleView ParticleSystem::View() const {
    if (appearanceStale_) {
        UpdateAppearance(0, count_);
        appearanceStale_ = false;
    }
    ParticleView v;
    v.positions = std::span<const Vec3>(position_.data(), count_);
    v.sizes = std::span<const float>(size_.data(), count_);
    v.colors = std::span<const Color>(color_.data(), count_);
    if (simulationSpace == SimulationSpace::Local) {
        v.toWorld = transform().LocalToWorld();
        v.sizeScale = MaxAbs(transform().lossyScale());
    }
    return v;
}

ParticleSystem::Pose ParticleSystem::CurrentPose() const {
    return {transform().position(), transform().rotation(), transform().lossyScale()};
}

void ParticleSystem::SeedIfNeeded() {
    if (seeded_) return;
    seeded_ = true;
    rngState_ = SplitMix64(randomSeed != 0 ? randomSeed : autoSeed_);
}

float ParticleSystem::NextFloat() {
    // PCG32 (XSH RR): small, fast and good enough for visual noise.
    uint64_t old = rngState_;
    rngState_ = old * 6364136223846793005ull + 1442695040888963407ull;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    uint32_t r = (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    return static_cast<float>(r >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::Reserve(std::size_t n) {
    if (n <= position_.size()) return;
    std::size_t cap = std::max<std::size_t>({n, 16, position_.size() * 2});
    position_.resize(cap);
    velocity_.resize(cap);
    age_.resize(cap);
    lifetime_.resize(cap);
    baseSize_.resize(cap);
    size_.resize(cap);
    baseColor_.resize(cap);
    color_.resize(cap);
}

void ParticleSystem::RemoveAt(std::size_t i) {
    std::size_t last = --count_;
    if (i == last) return;
    position_[i] = position_[last];
    velocity_[i] = velocity_[last];
    age_[i] = age_[last];
    lifetime_[i] = lifetime_[last];
    baseSize_[i] = baseSize_[last];
    baseColor_[i] = baseColor_[last];
    // Sizes and colours follow at the next View().
}

void ParticleSystem::Emit(double stepOffset, float dt, const Pose& pose, const Vec3& gravity) {
    if (maxParticles <= 0 || count_ >= static_cast<std::size_t>(maxParticles)) return;
    const float life = startLifetime;
    const float preAge = std::max(0.0f, dt - static_cast<float>(stepOffset));
    // Draw the random numbers even for a particle that is dead on arrival, so the sequence
    // does not depend on the lifetime.
    const float u1 = NextFloat(), u2 = NextFloat(), u3 = NextFloat();
    if (life <= 0 || preAge >= life) return;

    Vec3 p, d;
    if (shape == EmitShape::Cone) {
        const float phi = kTwoPi * u1;
        const float f = std::sqrt(u2); // uniform over the disc
        const float theta = coneAngle * kDeg2Rad * f;
        float s, c, st, ct;
        SinCos(phi, s, c);
        SinCos(theta, st, ct);
        p = Vec3(c, s, 0) * (radius * f);
        d = Vec3(st * c, st * s, ct);
    } else {
        const float z = 2 * u1 - 1;
        const float phi = kTwoPi * u2;
        const float rxy = std::sqrt(std::max(0.0f, 1 - z * z));
        float s, c;
        SinCos(phi, s, c);
        d = Vec3(rxy * c, rxy * s, z);
        p = d * (radius * Cbrt(u3));
    }
    Vec3 v = d * (startSpeed * startSpeedMultiplier_);
    float size = startSize;
    if (simulationSpace == SimulationSpace::World) {
        const float f = dt > 0 ? static_cast<float>(stepOffset) / dt : 1.0f;
        const Vec3 emitter =
            havePrevPosition_ ? prevPosition_ + (pose.position - prevPosition_) * f : pose.position;
        p = emitter + pose.rotation * (pose.scale * p);
        v = pose.rotation * (pose.scale * v);
        size *= MaxAbs(pose.scale);
    }
    v += gravity * preAge;
    p += v * preAge;

    Reserve(count_ + 1);
    const std::size_t i = count_++;
    position_[i] = p;
    velocity_[i] = v;
    age_[i] = preAge;
    lifetime_[i] = life;
    baseSize_[i] = size;
    baseColor_[i] = startColor;
}

namespace {

// Piecewise-linear evaluation over keys copied into flat arrays, inlined into the particle
// loops (the same values as ColorGradient / FloatCurve::Evaluate).
template <int Channels> struct FlatKeys {
    static constexpr int kMax = 8;
    int n = 0;
    float time[kMax];
    float value[kMax][Channels];

    float Segment(float t, int& j) const {
        j = 1;
        while (j < n && time[j] <= t)
            ++j;
        if (j == n) return -1; // past the last key
        const float span = time[j] - time[j - 1];
        return span > 0 ? (t - time[j - 1]) / span : 1.0f;
    }
    void Eval(float t, float* out) const {
        if (t <= time[0]) {
            for (int c = 0; c < Channels; ++c)
                out[c] = value[0][c];
            return;
        }
        int j;
        const float f = Segment(t, j);
        if (f < 0) {
            for (int c = 0; c < Channels; ++c)
                out[c] = value[n - 1][c];
            return;
        }
        for (int c = 0; c < Channels; ++c)
            out[c] = value[j - 1][c] + (value[j][c] - value[j - 1][c]) * f;
    }
};

} // namespace

void ParticleSystem::UpdateAppearance(std::size_t from, std::size_t to) const {
    const bool useSize = !sizeOverLifetime.empty();
    const bool useColor = !colorOverLifetime.empty();
    if (useSize && sizeOverLifetime.keys.size() <= FlatKeys<1>::kMax) {
        FlatKeys<1> keys;
        for (const CurveKey& k : sizeOverLifetime.keys) {
            keys.time[keys.n] = k.time;
            keys.value[keys.n++][0] = k.value;
        }
        for (std::size_t k = from; k < to; ++k) {
            float v;
            keys.Eval(age_[k] / lifetime_[k], &v);
            size_[k] = baseSize_[k] * v;
        }
    } else if (useSize) {
        for (std::size_t k = from; k < to; ++k)
            size_[k] = baseSize_[k] * sizeOverLifetime.Evaluate(age_[k] / lifetime_[k]);
    } else {
        std::copy(baseSize_.begin() + from, baseSize_.begin() + to, size_.begin() + from);
    }

    if (useColor && colorOverLifetime.keys.size() <= FlatKeys<4>::kMax) {
        FlatKeys<4> keys;
        for (const ColorKey& k : colorOverLifetime.keys) {
            keys.time[keys.n] = k.time;
            keys.value[keys.n][0] = k.color.r;
            keys.value[keys.n][1] = k.color.g;
            keys.value[keys.n][2] = k.color.b;
            keys.value[keys.n++][3] = k.color.a;
        }
        for (std::size_t k = from; k < to; ++k) {
            float c[4];
            keys.Eval(age_[k] / lifetime_[k], c);
            const Color& b = baseColor_[k];
            color_[k] = {b.r * c[0], b.g * c[1], b.b * c[2], b.a * c[3]};
        }
    } else if (useColor) {
        for (std::size_t k = from; k < to; ++k)
            color_[k] = Multiply(baseColor_[k], colorOverLifetime.Evaluate(age_[k] / lifetime_[k]));
    } else {
        std::copy(baseColor_.begin() + from, baseColor_.begin() + to, color_.begin() + from);
    }
}

void ParticleSystem::Simulate(float dt) {
    dt = std::max(dt, 0.0f);
    colorOverLifetime.SortKeys();
    sizeOverLifetime.SortKeys();
    // Idle, not emitting and nothing alive: nothing to age, move or emit, so the world pose is
    // not worked out. It would only be kept as the start of an emission trail, and every
    // emission starts a fresh trail (PlayWithoutChildren, OnEnabled). Most systems are idle
    // most of the time: the guns' muzzle flashes between shots, an effect's finished parts.
    if (!emitting_ && count_ == 0) {
        playing_ = false;
        return;
    }
    const Pose pose = CurrentPose();

    // Gravity pulls world-down; local-space particles feel it in the node's axes.
    Vec3 gravity(0, -kGravity * gravityModifier, 0);
    if (simulationSpace == SimulationSpace::Local && gravityModifier != 0) {
        gravity = glm::inverse(pose.rotation) * gravity;
        for (int k = 0; k < 3; ++k)
            gravity[k] = pose.scale[k] != 0 ? gravity[k] / pose.scale[k] : 0;
    }

    // Age and remove, then move: separate passes over the arrays so the motion loop has no
    // branch on death and vectorises. Colour and size wait for View().
    std::size_t i = 0;
    while (i < count_) {
        const float a = age_[i] + dt;
        if (a >= lifetime_[i]) {
            RemoveAt(i); // the last particle moves into slot i and is handled next
            continue;
        }
        age_[i] = a;
        ++i;
    }
    const std::size_t n = count_;
    {
        const Vec3 dv = gravity * dt;
        Vec3* vel = velocity_.data();
        Vec3* pos = position_.data();
        for (std::size_t k = 0; k < n; ++k) {
            vel[k] += dv;
            pos[k] += vel[k] * dt;
        }
    }
    appearanceStale_ = true;
    // Emit over this step's stretch of the emission cycle, wrapping into new cycles.
    if (emitting_) {
        SeedIfNeeded();
        if (burstFired_.size() != bursts.size()) burstFired_.resize(bursts.size(), false);
        const double dur = std::max<double>(duration, kMinDuration);
        double consumed = 0; // seconds of this step already covered
        for (int cycles = 0; emitting_;) {
            const double t0 = cycleTime_;
            const double t1 = t0 + std::max(0.0, dt - consumed);
            const bool ends = t1 + kTimeEps >= dur;
            const double segEnd = ends ? dur : t1;
            auto emitAt = [&](double te, int n) {
                const double offset = consumed + (std::clamp(te, t0, segEnd) - t0);
                for (int k = 0; k < n; ++k)
                    Emit(offset, dt, pose, gravity);
            };
            for (std::size_t b = 0; b < bursts.size(); ++b) {
                if (burstFired_[b] || bursts[b].time > segEnd + kTimeEps) continue;
                burstFired_[b] = true;
                emitAt(bursts[b].time, bursts[b].count);
            }
            if (rateOverTime > 0) {
                const auto target =
                    static_cast<int64_t>(std::floor(rateOverTime * segEnd + kCountEps));
                while (emittedInCycle_ < target) {
                    ++emittedInCycle_;
                    emitAt(static_cast<double>(emittedInCycle_) / rateOverTime, 1);
                }
            }
            consumed += segEnd - t0;
            if (!ends) {
                cycleTime_ = t1;
                break;
            }
            if (!looping || ++cycles >= kMaxCyclesPerStep) {
                emitting_ = false;
                cycleTime_ = dur;
                break;
            }
            cycleTime_ = 0;
            emittedInCycle_ = 0;
            std::fill(burstFired_.begin(), burstFired_.end(), false);
        }
    }
    prevPosition_ = pose.position;
    havePrevPosition_ = true;
    if (!emitting_ && count_ == 0) playing_ = false;
}

} // namespace engine
