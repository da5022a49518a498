#pragma once
// Easing curves for tweens: pure functions of normalised time.
//
// Every ease maps t in [0, 1] to a progress value that is exactly 0 at t = 0 and exactly 1 at
// t = 1, so a tween always starts on its start value and lands on its end value. Time outside
// [0, 1] is clamped. The In form accelerates from rest, Out is its mirror
// (Out(t) = 1 - In(1 - t)) and InOut runs In over the first half and Out over the second, so it
// is point-symmetric about (0.5, 0.5). Back and Elastic leave [0, 1] on purpose (overshoot);
// every other family stays inside it. The exponential and elastic families use a rescaled
// envelope (2^(10t) - 1) / 1023 so that they are continuous at the ends instead of jumping by
// 2^-10 at the start the way the bare 2^(10t - 10) would.

#include <array>
#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

/// The ease a tween uses when none is given: a quick start that settles gently.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// Every ease, in declaration order (for tables, menus and data validation).
inline constexpr std::array<Ease, 31> kAllEases = {
    Ease::Linear,     Ease::InSine,     Ease::OutSine,      Ease::InOutSine, Ease::InQuad,
    Ease::OutQuad,    Ease::InOutQuad,  Ease::InCubic,      Ease::OutCubic,  Ease::InOutCubic,
    Ease::InQuart,    Ease::OutQuart,   Ease::InOutQuart,   Ease::InQuint,   Ease::OutQuint,
    Ease::InOutQuint, Ease::InExpo,     Ease::OutExpo,      Ease::InOutExpo, Ease::InCirc,
    Ease::OutCirc,    Ease::InOutCirc,  Ease::InBack,       Ease::OutBack,   Ease::InOutBack,
    Ease::InElastic,  Ease::OutElastic, Ease::InOutElastic, Ease::InBounce,  Ease::OutBounce,
    Ease::InOutBounce};

namespace easing_detail {

/// The accelerating sine curve 1 - cos(t * pi / 2) for t in [0, 1], as its Taylor series (the
/// terms left out are below 1e-9 there). It is exact to float rounding, keeps its relative
/// precision near 0 where 1 - cos loses it, and costs a few multiplies instead of a call.
inline float SineIn(float t) {
    const float x = t * 1.57079632679489662f;
    const float x2 = x * x;
    return x2 * (0.5f +
                 x2 * (-1.0f / 24 +
                       x2 * (1.0f / 720 + x2 * (-1.0f / 40320 + x2 * (1.0f / 3628800 +
                                                                      x2 * (-1.0f / 479001600))))));
}

/// Progress of `ease` at t strictly inside (0, 1) (every ease; the out-of-line path).
float EvaluateInside(Ease ease, float t);

} // namespace easing_detail

/// Progress of `ease` at normalised time t (clamped to [0, 1]); exactly 0 at 0 and 1 at 1.
/// Inline for the eases tweens use most (every tween calls it every frame); the others, with
/// the same values, out of line.
inline float Evaluate(Ease ease, float t) {
    // The ends are pinned rather than computed: cos, sin and exp2 in float land a few ulps off
    // 0 and 1, and a tween must finish exactly on its target value. NaN time counts as the
    // start.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::OutQuad: {
        const float u = 1.0f - t;
        return 1.0f - u * u;
    }
    case Ease::InOutSine:
        return t < 0.5f ? 0.5f * easing_detail::SineIn(2.0f * t)
                        : 1.0f - 0.5f * easing_detail::SineIn(2.0f - 2.0f * t);
    default:
        return easing_detail::EvaluateInside(ease, t);
    }
}

/// The ease's name as written in data files, e.g. "OutQuad".
std::string_view EaseName(Ease ease);

/// The ease with that exact name, or nothing if the name is unknown (the caller logs it).
std::optional<Ease> FindEase(std::string_view name);

/// Offset factor of a punch tween at normalised time t (clamped to [0, 1]).
///
/// The curve is (1 - t) * w(2 * pi * vibrato * t), where w is sin on the outward half-waves and
/// elasticity * sin on the backward ones: `vibrato` full oscillations whose amplitude decays
/// linearly to nothing. The first outward peak comes at t = 1 / (4 * vibrato) with a height of
/// nearly 1; elasticity 0 never swings back past the start, 1 swings back as far as it goes out.
/// It is exactly 0 at t = 0 and t = 1, so the punched value returns to where it started.
/// `vibrato` below 1 counts as 1; `elasticity` is clamped to [0, 1].
float Punch(float t, int vibrato, float elasticity);

} // namespace engine
