#pragma once
// Internal to the tween module: the few trigonometric helpers its hot paths need.

#include <cmath>

#include "engine/core/math.h"

namespace engine::tween_detail {

/// sin and cos of `x` radians. Additive swings and per-frame steps are small angles: for |x| up
/// to 0.5 short polynomials are exact to float rounding (truncation below 6e-9) and cost a
/// fraction of the library call, which serves larger angles.
inline void SinCos(float x, float& s, float& c) {
    if (std::abs(x) <= 0.5f) {
        const float x2 = x * x;
        s = x * (1.0f + x2 * (-1.0f / 6 + x2 * (1.0f / 120 + x2 * (-1.0f / 5040))));
        c = 1.0f + x2 * (-0.5f + x2 * (1.0f / 24 + x2 * (-1.0f / 720 + x2 * (1.0f / 40320))));
    } else {
        engine::SinCos(x, s, c);
    }
}

/// Rotation of `radians` about the unit `axis`.
inline Quat UnitAxisRotation(const Vec3& axis, float radians) {
    float s, c;
    SinCos(radians * 0.5f, s, c);
    return Quat(c, axis.x * s, axis.y * s, axis.z * s);
}

} // namespace engine::tween_detail
