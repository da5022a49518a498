#include "engine/anim/easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/math.h"

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Overshoot of the Back family: about 10% past the end for In and Out. InOut squeezes each half
// into half the time, so it uses a larger constant to keep a similar visible overshoot.
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackInOutOvershoot = kBackOvershoot * 1.525f;

// Exponential envelope rescaled to run from exactly 0 to exactly 1.
float ExpoEnvelope(float t) {
    return (Exp2(10.0f * t) - 1.0f) / 1023.0f;
}

float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

enum class Family { Sine, Quad, Cubic, Quart, Quint, Expo, Circ, Back, Elastic, Bounce };
enum class Shape { In, Out, InOut };

// The accelerating (In) form of each family; Out and InOut are derived from it so the three
// shapes of a family always agree.
float In(Family family, float t, float backOvershoot) {
    switch (family) {
    case Family::Sine:
        return easing_detail::SineIn(t);
    case Family::Quad:
        return t * t;
    case Family::Cubic:
        return t * t * t;
    case Family::Quart:
        return (t * t) * (t * t);
    case Family::Quint:
        return (t * t) * (t * t) * t;
    case Family::Expo:
        return ExpoEnvelope(t);
    case Family::Circ:
        return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
    case Family::Back:
        return (backOvershoot + 1.0f) * t * t * t - backOvershoot * t * t;
    case Family::Elastic:
        // Wobbles of period 0.3 that grow toward the end, where the sine reaches -1.
        return -ExpoEnvelope(t) * Sin((10.0f * t - 10.75f) * (2.0f * kPi / 3.0f));
    case Family::Bounce:
        return 1.0f - OutBounce(1.0f - t);
    }
    return t;
}

// The first half of in-out elastic, on its own time x in [0, 1]: the classic in-out curve's own
// wobble (period 0.45 of x, reaching -1 at the middle), not the in curve squeezed into half the
// time, whose period and phase differ. The envelope is rescaled to start at exactly 0.
float InOutElasticHalf(float x) {
    return -ExpoEnvelope(x) * Sin((10.0f * x - 11.125f) * (2.0f * kPi / 4.5f));
}

float Shaped(Family family, Shape shape, float t) {
    if (family == Family::Elastic && shape == Shape::InOut) {
        if (t < 0.5f) return 0.5f * InOutElasticHalf(2.0f * t);
        return 1.0f - 0.5f * InOutElasticHalf(2.0f - 2.0f * t);
    }
    switch (shape) {
    case Shape::In:
        return In(family, t, kBackOvershoot);
    case Shape::Out:
        return 1.0f - In(family, 1.0f - t, kBackOvershoot);
    case Shape::InOut:
        if (t < 0.5f) return 0.5f * In(family, 2.0f * t, kBackInOutOvershoot);
        return 1.0f - 0.5f * In(family, 2.0f - 2.0f * t, kBackInOutOvershoot);
    }
    return t;
}

struct EaseInfo {
    Ease ease;
    std::string_view name;
    Family family;
    Shape shape;
};

constexpr std::array<EaseInfo, kAllEases.size()> kEaseTable = {{
    {Ease::Linear, "Linear", Family::Quad, Shape::In}, // family unused: Linear is handled first
    {Ease::InSine, "InSine", Family::Sine, Shape::In},
    {Ease::OutSine, "OutSine", Family::Sine, Shape::Out},
    {Ease::InOutSine, "InOutSine", Family::Sine, Shape::InOut},
    {Ease::InQuad, "InQuad", Family::Quad, Shape::In},
    {Ease::OutQuad, "OutQuad", Family::Quad, Shape::Out},
    {Ease::InOutQuad, "InOutQuad", Family::Quad, Shape::InOut},
    {Ease::InCubic, "InCubic", Family::Cubic, Shape::In},
    {Ease::OutCubic, "OutCubic", Family::Cubic, Shape::Out},
    {Ease::InOutCubic, "InOutCubic", Family::Cubic, Shape::InOut},
    {Ease::InQuart, "InQuart", Family::Quart, Shape::In},
    {Ease::OutQuart, "OutQuart", Family::Quart, Shape::Out},
    {Ease::InOutQuart, "InOutQuart", Family::Quart, Shape::InOut},
    {Ease::InQuint, "InQuint", Family::Quint, Shape::In},
    {Ease::OutQuint, "OutQuint", Family::Quint, Shape::Out},
    {Ease::InOutQuint, "InOutQuint", Family::Quint, Shape::InOut},
    {Ease::InExpo, "InExpo", Family::Expo, Shape::In},
    {Ease::OutExpo, "OutExpo", Family::Expo, Shape::Out},
    {Ease::InOutExpo, "InOutExpo", Family::Expo, Shape::InOut},
    {Ease::InCirc, "InCirc", Family::Circ, Shape::In},
    {Ease::OutCirc, "OutCirc", Family::Circ, Shape::Out},
    {Ease::InOutCirc, "InOutCirc", Family::Circ, Shape::InOut},
    {Ease::InBack, "InBack", Family::Back, Shape::In},
    {Ease::OutBack, "OutBack", Family::Back, Shape::Out},
    {Ease::InOutBack, "InOutBack", Family::Back, Shape::InOut},
    {Ease::InElastic, "InElastic", Family::Elastic, Shape::In},
    {Ease::OutElastic, "OutElastic", Family::Elastic, Shape::Out},
    {Ease::InOutElastic, "InOutElastic", Family::Elastic, Shape::InOut},
    {Ease::InBounce, "InBounce", Family::Bounce, Shape::In},
    {Ease::OutBounce, "OutBounce", Family::Bounce, Shape::Out},
    {Ease::InOutBounce, "InOutBounce", Family::Bounce, Shape::InOut},
}};

constexpr bool TableMatchesEnum() {
    for (std::size_t i = 0; i < kEaseTable.size(); ++i)
        if (kEaseTable[i].ease != kAllEases[i] || static_cast<std::size_t>(kAllEases[i]) != i)
            return false;
    return true;
}
static_assert(TableMatchesEnum(), "kEaseTable and kAllEases must list every Ease in enum order");

const EaseInfo& Info(Ease ease) {
    const auto index = static_cast<std::size_t>(ease);
    return kEaseTable[index < kEaseTable.size() ? index : 0];
}

} // namespace

float easing_detail::EvaluateInside(Ease ease, float t) {
    if (ease == Ease::Linear) return t;
    const EaseInfo& info = Info(ease);
    return Shaped(info.family, info.shape, t);
}

std::string_view EaseName(Ease ease) {
    return Info(ease).name;
}

std::optional<Ease> FindEase(std::string_view name) {
    for (const EaseInfo& info : kEaseTable)
        if (info.name == name) return info.ease;
    return std::nullopt;
}

float Punch(float t, int vibrato, float elasticity) {
    if (!(t > 0.0f) || t >= 1.0f) return 0.0f;
    const float oscillations = static_cast<float>(std::max(vibrato, 1));
    const float swingBack = std::clamp(elasticity, 0.0f, 1.0f);
    const float wave = Sin(2.0f * kPi * oscillations * t);
    return (1.0f - t) * (wave >= 0.0f ? wave : swingBack * wave);
}

} // namespace engine
