#pragma once
// Vector and rotation helpers shared by the whole engine.
//
// Axes: Y is up, +Z is forward, +X is right. Angles in the public API are in degrees.
// Euler angles (x, y, z) build the rotation that applies z (roll about Z) first, then x (pitch
// about X), then y (yaw about Y): q = Ry * Rx * Rz. Yaw 0 faces +Z and yaw 90 faces +X; a positive
// pitch tips +Z toward -Y. Rotations are unit quaternions; a quaternion q turns a vector v into
// q * v.

#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// RGBA colour with components in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

// The engine's own float functions, in radians. C libraries round sinf, atan2f and the like
// differently in the last bit, and such bits reach positions, aims and timings: everything
// that feeds the game's state uses these, which give the same bits on every platform (double
// arithmetic inside, nothing but IEEE operations, so within one float rounding of the true
// value). Special values follow the C functions (NaN in, NaN out; atan2's signed zeros).

/// sin(x), x in radians.
float Sin(float x);
/// cos(x), x in radians.
float Cos(float x);
/// Sin(x) and Cos(x) at once, the same values, one reduction of the angle.
void SinCos(float x, float& s, float& c);
/// tan(x), x in radians.
float Tan(float x);
/// asin(x) in radians, -pi/2..pi/2; NaN outside -1..1.
float Asin(float x);
/// acos(x) in radians, 0..pi; NaN outside -1..1.
float Acos(float x);
/// atan2(y, x): the angle of the point (x, y) in radians, -pi..pi.
float Atan2(float y, float x);
/// 2 to the power x (exact for whole x in range).
float Exp2(float x);
/// log2(x) (exact for powers of two); -inf at 0, NaN below.
float Log2(float x);
/// The cube root of x.
float Cbrt(float x);

/// Linear interpolation of two colours, t in 0..1 (not clamped).
Color Lerp(const Color& a, const Color& b, float t);

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};
/// The identity rotation.
inline Quat Identity() {
    return Quat(1, 0, 0, 0);
}

/// Rotation from Euler angles in degrees (z applied first, then x, then y).
Quat EulerToQuat(const Vec3& degrees);
/// Euler angles in degrees of a rotation, each in [0, 360).
Vec3 QuatToEuler(const Quat& q);
/// Rotation of `degrees` about `axis` (need not be normalised; must not be zero).
Quat AngleAxis(float degrees, const Vec3& axis);
/// Rotation of `radians` about the unit vector `axis`.
Quat UnitAxisRadians(float radians, const Vec3& axis);
/// Rotation that turns +Z onto `forward` keeping +Y as close to `up` as possible; identity for a
/// zero `forward`.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
/// Angle in degrees between two rotations (0..180).
float Angle(const Quat& a, const Quat& b);
/// Angle in degrees between two vectors (0..180); 0 if either is zero.
float Angle(const Vec3& a, const Vec3& b);
/// Steps `from` toward `to` by at most `maxDegrees` along the short arc; never overshoots.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
/// Steps `current` toward `target` by at most `maxDistance`; never overshoots. Inline: every
/// moving object calls it once a frame.
inline Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
    const Vec3 d = target - current;
    const float dist = glm::length(d);
    if (dist <= maxDistance || dist < 1e-9f) return target;
    return current + d / dist * maxDistance;
}
/// Steps a scalar toward a target by at most `maxDelta`.
float MoveTowards(float current, float target, float maxDelta);
/// Spherical interpolation along the short arc, t in 0..1.
Quat Slerp(const Quat& a, const Quat& b, float t);
/// The right-handed perspective projection onto -1..1 depth (the one OpenGL uses):
/// `fovyRadians` the vertical field of view, `aspect` width over height.
Mat4 Perspective(float fovyRadians, float aspect, float nearPlane, float farPlane);
/// Distance between two points.
inline float Distance(const Vec3& a, const Vec3& b) {
    return glm::length(a - b);
}

/// A half-line from `origin` along the unit vector `direction`.
struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};

    /// The point `distance` units along the ray.
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace engine
