#include "engine/core/math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {
constexpr float kDeg2Rad = 3.14159265358979323846f / 180.0f;
constexpr float kRad2Deg = 180.0f / 3.14159265358979323846f;

constexpr double kPiD = 3.14159265358979323846;
constexpr double kHalfPiD = 1.57079632679489661923;
constexpr double kLn2D = 0.693147180559945309417;

// pi/2 in three parts, the first two with trailing zero bits, so k * part is exact for the
// quadrant counts a float angle can have and the reduction loses nothing that matters.
constexpr double kHalfPi1 = 1.57079632673412561417e+00;
constexpr double kHalfPi2 = 6.07710050630396597660e-11;
constexpr double kHalfPi3 = 2.02226624879595063154e-21;

// x (a float's value) as r + k * pi/2 with |r| <= pi/4 (near enough).
double ReduceQuarter(double x, long long& k) {
    const double q = std::nearbyint(x * (1.0 / kHalfPiD));
    k = static_cast<long long>(q);
    return ((x - q * kHalfPi1) - q * kHalfPi2) - q * kHalfPi3;
}

// Minimax polynomials for sin and cos on |r| <= pi/4, good to double precision.
double KernelSin(double r) {
    const double z = r * r;
    return r + r * z *
                   (-1.66666666666666324348e-01 +
                    z * (8.33333333332248946124e-03 +
                         z * (-1.98412698298579493134e-04 +
                              z * (2.75573137070700676789e-06 +
                                   z * (-2.50507602534068634195e-08 +
                                        z * 1.58969099521155010221e-10)))));
}

double KernelCos(double r) {
    const double z = r * r;
    return 1.0 - 0.5 * z +
           z * z *
               (4.16666666666666019037e-02 +
                z * (-1.38888888888741095749e-03 +
                     z * (2.48015872894767294178e-05 +
                          z * (-2.75573143513906633035e-07 +
                               z * (2.08757232129817482790e-09 +
                                    z * -1.13596475577881948265e-11)))));
}

// sin and cos of a float's value in double precision.
void SinCosD(double x, double& s, double& c) {
    long long k = 0;
    const double r = ReduceQuarter(x, k);
    const double sr = KernelSin(r), cr = KernelCos(r);
    switch (k & 3) {
    case 0:
        s = sr, c = cr;
        break;
    case 1:
        s = cr, c = -sr;
        break;
    case 2:
        s = -sr, c = -cr;
        break;
    default:
        s = -cr, c = sr;
        break;
    }
}

// atan(t) for t >= 0 (inf included): 1/t above 1, then three halvings,
// atan(t) = 2 atan(t / (1 + sqrt(1 + t^2))), bring t below tan(pi/32) ~ 0.0985, where the
// series to t^17 is exact to double precision.
double AtanNonNegative(double t) {
    const bool inverted = t > 1.0;
    if (inverted) t = 1.0 / t;
    for (int i = 0; i < 3; ++i)
        t = t / (1.0 + std::sqrt(1.0 + t * t));
    const double z = t * t;
    const double series =
        t *
        (1.0 - z * (1.0 / 3 -
                    z * (1.0 / 5 -
                         z * (1.0 / 7 -
                              z * (1.0 / 9 -
                                   z * (1.0 / 11 - z * (1.0 / 13 - z * (1.0 / 15 - z / 17))))))));
    const double a = 8.0 * series;
    return inverted ? kHalfPiD - a : a;
}

float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
} // namespace

// Below this sin x and tan x round to x itself (and keep a zero's sign).
constexpr float kTinyAngle = 1.0f / 4096;

float Sin(float x) {
    if (!std::isfinite(x)) return x - x;
    if (std::fabs(x) < kTinyAngle) return x;
    double s, c;
    SinCosD(x, s, c);
    return static_cast<float>(s);
}

float Cos(float x) {
    if (!std::isfinite(x)) return x - x;
    double s, c;
    SinCosD(x, s, c);
    return static_cast<float>(c);
}

void SinCos(float x, float& s, float& c) {
    if (!std::isfinite(x)) {
        s = c = x - x;
        return;
    }
    double sd, cd;
    SinCosD(x, sd, cd);
    s = std::fabs(x) < kTinyAngle ? x : static_cast<float>(sd);
    c = static_cast<float>(cd);
}

float Tan(float x) {
    if (!std::isfinite(x)) return x - x;
    if (std::fabs(x) < kTinyAngle) return x;
    double s, c;
    SinCosD(x, s, c);
    return static_cast<float>(s / c);
}

float Atan2(float y, float x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const double ay = std::fabs(static_cast<double>(y)), ax = std::fabs(static_cast<double>(x));
    double a;
    if (ay == 0.0)
        a = 0.0;
    else if (std::isinf(ay) && std::isinf(ax))
        a = kPiD / 4;
    else
        a = AtanNonNegative(ay / ax); // ax == 0 gives inf, whose angle is pi/2
    if (std::signbit(x)) a = kPiD - a;
    return static_cast<float>(std::copysign(a, static_cast<double>(y)));
}

float Asin(float x) {
    const double xd = x; // 1 - xd * xd is exact for a float's value
    if (!(std::fabs(xd) <= 1.0)) return (x - x) / (x - x);
    return static_cast<float>(
        std::copysign(AtanNonNegative(std::fabs(xd) / std::sqrt(1.0 - xd * xd)), xd));
}

float Acos(float x) {
    const double xd = x;
    if (!(std::fabs(xd) <= 1.0)) return (x - x) / (x - x);
    const double a = AtanNonNegative(std::sqrt(1.0 - xd * xd) / std::fabs(xd));
    return static_cast<float>(xd < 0 ? kPiD - a : a);
}

float Exp2(float x) {
    if (std::isnan(x)) return x;
    if (x > 128.0f) return std::numeric_limits<float>::infinity();
    if (x < -160.0f) return 0.0f;
    const double k = std::floor(static_cast<double>(x));
    const double y = (x - k) * kLn2D; // 0 <= y < ln 2: the series to y^17 is exact
    double sum = 1.0;
    for (int n = 17; n >= 1; --n)
        sum = 1.0 + sum * y / n;
    return static_cast<float>(std::ldexp(sum, static_cast<int>(k)));
}

float Log2(float x) {
    if (std::isnan(x) || x < 0.0f) return (x - x) / (x - x);
    if (x == 0.0f) return -std::numeric_limits<float>::infinity();
    if (std::isinf(x)) return x;
    int e = 0;
    double m = std::frexp(static_cast<double>(x), &e); // 0.5 <= m < 1
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        --e;
    }
    // ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.172: the odd series to s^25.
    const double s = (m - 1.0) / (m + 1.0), z = s * s;
    double series = 1.0 / 25;
    for (int n = 23; n >= 1; n -= 2)
        series = 1.0 / n + z * series;
    return static_cast<float>(2.0 * s * series / kLn2D + e);
}

float Cbrt(float x) {
    if (x == 0.0f || !std::isfinite(x)) return x;
    int e = 0;
    double m = std::frexp(std::fabs(static_cast<double>(x)), &e);
    const int r = ((e % 3) + 3) % 3; // m * 2^r in [0.5, 4), the rest a multiple of 3
    m = std::ldexp(m, r);
    double y = 0.7 + 0.3 * m; // within 0.2 of the root: six Newton steps reach double precision
    for (int i = 0; i < 6; ++i)
        y = (2.0 * y + m / (y * y)) / 3.0;
    return static_cast<float>(std::copysign(std::ldexp(y, (e - r) / 3), static_cast<double>(x)));
}

Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Quat UnitAxisRadians(float radians, const Vec3& axis) {
    float s, c;
    SinCos(radians * 0.5f, s, c);
    return Quat(c, axis * s);
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    return UnitAxisRadians(degrees * kDeg2Rad, glm::normalize(axis));
}

Quat EulerToQuat(const Vec3& d) {
    return AngleAxis(d.y, kUp) * AngleAxis(d.x, kRight) * AngleAxis(d.z, kForward);
}

Vec3 QuatToEuler(const Quat& qIn) {
    // Matrix of Ry * Rx * Rz: m[col][row] in glm. Row 1, column 2 holds -sin(x).
    glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    float sx = -m[2][1];
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = Asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = Atan2(m[2][0], m[2][2]);
        z = Atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        y = Atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return Identity();
    Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Looking straight along `up`: pick any right axis perpendicular to forward.
        r = glm::cross(std::abs(f.x) < 0.9f ? kRight : kForward, f);
        r = glm::cross(f, r);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

float Angle(const Quat& a, const Quat& b) {
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return 2.0f * Acos(d) * kRad2Deg;
}

float Angle(const Vec3& a, const Vec3& b) {
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-9f || lb < 1e-9f) return 0;
    float c = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
    return Acos(c) * kRad2Deg;
}

Quat Slerp(const Quat& a, const Quat& bIn, float t) {
    Quat b = glm::dot(a, bIn) < 0 ? -bIn : bIn;
    // The steps of glm::slerp, with the engine's own sin and acos.
    const float cosTheta = glm::dot(a, b);
    Quat q;
    if (cosTheta > 1.0f - std::numeric_limits<float>::epsilon()) {
        q = Quat(a.w * (1.0f - t) + b.w * t, a.x * (1.0f - t) + b.x * t, a.y * (1.0f - t) + b.y * t,
                 a.z * (1.0f - t) + b.z * t);
    } else {
        const float angle = Acos(cosTheta);
        q = (Sin((1.0f - t) * angle) * a + Sin(t * angle) * b) / Sin(angle);
    }
    return glm::normalize(q);
}

Mat4 Perspective(float fovyRadians, float aspect, float nearPlane, float farPlane) {
    // glm::perspective's matrix (right-handed, depth -1..1), with the engine's own tan.
    const float tanHalf = Tan(fovyRadians / 2.0f);
    Mat4 m(0.0f);
    m[0][0] = 1.0f / (aspect * tanHalf);
    m[1][1] = 1.0f / tanHalf;
    m[2][2] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    m[2][3] = -1.0f;
    m[3][2] = -(2.0f * farPlane * nearPlane) / (farPlane - nearPlane);
    return m;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle < 1e-5f) return to;
    float t = std::min(1.0f, maxDegrees / angle);
    if (t >= 1.0f) return to;
    return Slerp(from, to, t);
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

} // namespace engine
