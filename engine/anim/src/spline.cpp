#include "engine/anim/spline.h"

#include "engine/core/assert.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {

// Arc-length table resolution. Within one step the parameter is interpolated from distance by a
// cubic matching the curve's speed at both ends; 64 steps a segment keep the position error
// around a millionth of the length even where a long leg meets a very short one and the
// curve's parameter speed changes fourfold within a few steps.
constexpr int kStepsPerSegment = 64;

// Points closer than this (world units) count as one.
constexpr float kSamePointDistance = 1e-5f;

// Five-point Gauss-Legendre nodes and weights on [0, 1]. The speed of a cubic is smooth, so over
// one short table step five nodes measure its length far more closely than the table resolves.
constexpr double kGaussNodes[5] = {0.04691007703066800, 0.23076534494715845, 0.5,
                                   0.76923465505284155, 0.95308992296933200};
constexpr double kGaussWeights[5] = {0.11846344252809454, 0.23931433524968324, 0.28444444444444444,
                                     0.23931433524968324, 0.11846344252809454};

Vec3 HermitePoint(const Vec3& p0, const Vec3& p1, const Vec3& m0, const Vec3& m1, float u) {
    const float u2 = u * u;
    const float u3 = u2 * u;
    // Weighted form rather than expanded coefficients: at u = 0 and u = 1 the result is the
    // control point itself, bit for bit, so paths start and end exactly where they were put.
    return (2.0f * u3 - 3.0f * u2 + 1.0f) * p0 + (u3 - 2.0f * u2 + u) * m0 +
           (3.0f * u2 - 2.0f * u3) * p1 + (u3 - u2) * m1;
}

Vec3 HermiteDerivative(const Vec3& p0, const Vec3& p1, const Vec3& m0, const Vec3& m1, float u) {
    const float u2 = u * u;
    return (6.0f * u2 - 6.0f * u) * (p0 - p1) + (3.0f * u2 - 4.0f * u + 1.0f) * m0 +
           (3.0f * u2 - 2.0f * u) * m1;
}

// Slope of the normalised parameter over normalised distance at one end of a table step, capped
// at 3: a cubic Hermite with both end slopes in [0, 3] never turns back, so the parameter keeps
// growing with distance even where the curve comes to rest (speed 0).
float InverseSlope(double stepScale, float speed) {
    if (!(speed > 0.0f)) return 3.0f;
    const double slope = stepScale / static_cast<double>(speed);
    return slope < 3.0 ? static_cast<float>(slope) : 3.0f;
}

std::vector<Vec3> WithoutDuplicates(std::vector<Vec3> points, bool closed) {
    std::vector<Vec3> kept;
    kept.reserve(points.size());
    for (const Vec3& p : points)
        if (kept.empty() || glm::distance(kept.back(), p) >= kSamePointDistance) kept.push_back(p);
    if (closed && kept.size() > 1 && glm::distance(kept.back(), kept.front()) < kSamePointDistance)
        kept.pop_back();
    return kept;
}

} // namespace

Spline::Spline() : points_{Vec3(0.0f)}, distances_{0.0f} {}

Spline::Spline(std::vector<Vec3> points, bool closed) : closed_(closed) {
    NB_ASSERT(points.size() >= 2, "a spline needs at least two control points");
    points_ = WithoutDuplicates(std::move(points), closed);
    const int n = static_cast<int>(points_.size());
    const int segmentCount = n < 2 ? 0 : (closed ? n : n - 1);

    // Neighbour of the path's points by index; an open path gets a mirrored point beyond each
    // end so its end tangents follow the first and last legs.
    auto at = [&](int i) -> Vec3 {
        if (closed) return points_[static_cast<std::size_t>(((i % n) + n) % n)];
        if (i < 0) return 2.0f * points_[0] - points_[1];
        if (i >= n) return 2.0f * points_[n - 1] - points_[n - 2];
        return points_[static_cast<std::size_t>(i)];
    };

    segments_.reserve(static_cast<std::size_t>(segmentCount));
    for (int i = 0; i < segmentCount; ++i) {
        const Vec3 a = at(i - 1), b = at(i), c = at(i + 1), d = at(i + 2);
        // Centripetal knot spacing: the square root of each leg's length.
        const float t0 = std::sqrt(glm::distance(a, b));
        const float t1 = std::sqrt(glm::distance(b, c));
        const float t2 = std::sqrt(glm::distance(c, d));
        // Tangents of the non-uniform Catmull-Rom curve, rescaled to this segment's [0, 1].
        const Vec3 tb = (b - a) / t0 - (c - a) / (t0 + t1) + (c - b) / t1;
        const Vec3 tc = (c - b) / t1 - (d - b) / (t1 + t2) + (d - c) / t2;
        segments_.push_back({b, c, tb * t1, tc * t1});
    }

    auto speed = [](const Segment& s, float u) {
        return glm::length(HermiteDerivative(s.p0, s.p1, s.m0, s.m1, u));
    };
    const std::size_t steps = segments_.size() * kStepsPerSegment;
    distances_.reserve(steps + 1);
    stepSlopes_.reserve(steps);
    distances_.push_back(0.0f);
    double total = 0.0;
    for (const Segment& s : segments_) {
        for (int step = 0; step < kStepsPerSegment; ++step) {
            const float u0 = static_cast<float>(step) / kStepsPerSegment;
            const float u1 = static_cast<float>(step + 1) / kStepsPerSegment;
            double stepLength = 0.0;
            for (int k = 0; k < 5; ++k) {
                const float u = u0 + static_cast<float>(kGaussNodes[k]) / kStepsPerSegment;
                stepLength += kGaussWeights[k] * static_cast<double>(speed(s, u));
            }
            stepLength /= kStepsPerSegment;
            total += stepLength;
            distances_.push_back(static_cast<float>(total));
            // Slopes of the parameter over distance at both ends of the step, in units of the
            // step's own length and parameter span (1 where the speed is even across the step).
            const double scale = stepLength * kStepsPerSegment;
            stepSlopes_.push_back(
                {InverseSlope(scale, speed(s, u0)), InverseSlope(scale, speed(s, u1))});
        }
    }
    length_ = distances_.back();
}

Spline::Location Spline::Locate(float distance, EndRule rule) const {
    const int last = static_cast<int>(segments_.size()) - 1;
    if (rule == EndRule::Loop && length_ > 0.0f) {
        distance = std::fmod(distance, length_);
        if (distance < 0.0f) distance += length_;
        if (distance >= length_) distance = 0.0f; // a tiny negative remainder rounds up to length
    }
    if (!(distance > 0.0f)) return {0, 0.0f}; // NaN counts as the start
    if (distance >= length_) return {last, 1.0f};

    // distances_[i - 1] <= distance < distances_[i], with 1 <= i < distances_.size().
    const auto it = std::upper_bound(distances_.begin(), distances_.end(), distance);
    const int i = static_cast<int>(it - distances_.begin());
    const float s0 = distances_[static_cast<std::size_t>(i - 1)];
    const float s1 = distances_[static_cast<std::size_t>(i)];
    const float x = s1 > s0 ? (distance - s0) / (s1 - s0) : 0.0f;
    // Cubic Hermite inverse of the step's distance-over-parameter curve: exact in value and
    // slope at both ends of the step, so travel speed along the path has no visible ripple.
    const int step = i - 1;
    const StepSlopes& slopes = stepSlopes_[static_cast<std::size_t>(step)];
    const float x2 = x * x;
    const float x3 = x2 * x;
    const float within =
        (3.0f * x2 - 2.0f * x3) + (x3 - 2.0f * x2 + x) * slopes.start + (x3 - x2) * slopes.end;
    return {step / kStepsPerSegment,
            (static_cast<float>(step % kStepsPerSegment) + within) / kStepsPerSegment};
}

Vec3 Spline::TangentAt(Location at) const {
    const Segment& s = segments_[static_cast<std::size_t>(at.segment)];
    const Vec3 v = HermiteDerivative(s.p0, s.p1, s.m0, s.m1, at.u);
    const float speed = glm::length(v);
    // The derivative vanishes only where a closed two-point path turns back; the leg's own
    // direction is then the direction of travel.
    if (speed > 1e-6f * glm::distance(s.p0, s.p1)) return v / speed;
    return glm::normalize(s.p1 - s.p0);
}

SplineSample Spline::SampleAtDistance(float distance, EndRule rule) const {
    if (segments_.empty()) return {points_.front(), kForward};
    const Location at = Locate(distance, rule);
    const Segment& s = segments_[static_cast<std::size_t>(at.segment)];
    return {HermitePoint(s.p0, s.p1, s.m0, s.m1, at.u), TangentAt(at)};
}

Vec3 Spline::PointAtDistance(float distance, EndRule rule) const {
    if (segments_.empty()) return points_.front();
    const Location at = Locate(distance, rule);
    const Segment& s = segments_[static_cast<std::size_t>(at.segment)];
    return HermitePoint(s.p0, s.p1, s.m0, s.m1, at.u);
}

Vec3 Spline::TangentAtDistance(float distance, EndRule rule) const {
    if (segments_.empty()) return kForward;
    return TangentAt(Locate(distance, rule));
}

Quat Spline::RotationAtDistance(float distance, EndRule rule) const {
    return LookRotation(TangentAtDistance(distance, rule));
}

} // namespace engine
