#pragma once
// Smooth paths through control points, sampled by distance travelled along them.

#include "engine/core/math.h"

#include <vector>

namespace engine {

/// What a distance outside [0, Length()] means.
enum class EndRule {
    Stop, ///< Clamp: past the end gives the end point, below 0 gives the start point.
    Loop, ///< Wrap modulo the length; on an open path this jumps from the end back to the start.
};

/// Position and unit direction of travel at one distance along a spline.
struct SplineSample {
    Vec3 point{0.0f};
    Vec3 tangent = kForward;
};

/// A C1 curve through every control point: a centripetal Catmull-Rom spline, which for uneven
/// point spacing makes neither cusps nor loops and stays close to the control polygon.
///
/// Units are world units; distances are measured along the curve from the first control point.
/// An open path ends at the last point (its end tangents follow the first and last legs); a
/// closed one runs on from the last point back to the first with the same smoothness. Two
/// points give a straight segment (closed: there and back along it). Consecutive duplicate points
/// (and, on a closed path, a last point repeating the first) are dropped; if nothing but one point
/// is left the path has length 0 and sits at that point facing +Z. Rotations follow the engine's
/// axes: Y up, forward +Z, right-handed.
///
/// All the work happens on construction (an arc-length table); sampling does a binary search
/// and evaluates one cubic, with no allocation, and is accurate to far better than 0.1% of the
/// length. A spline is an immutable value: to change a path, build a new one.
class Spline {
public:
    /// An empty path: a single point at the origin, length 0.
    Spline();
    /// Builds the path through `points` (at least 2); `closed` joins the last point to the first.
    explicit Spline(std::vector<Vec3> points, bool closed = false);

    /// Total length along the curve, world units (for a closed path, once round the loop).
    float Length() const { return length_; }
    /// True if the path is a loop.
    bool Closed() const { return closed_; }
    /// The control points in use (after duplicates were dropped), in path order.
    const std::vector<Vec3>& ControlPoints() const { return points_; }

    /// Point at `distance` world units along the path.
    Vec3 PointAtDistance(float distance, EndRule rule = EndRule::Stop) const;
    /// Unit direction of travel at `distance`.
    Vec3 TangentAtDistance(float distance, EndRule rule = EndRule::Stop) const;
    /// Rotation that turns +Z onto the direction of travel at `distance`, keeping +Y up.
    Quat RotationAtDistance(float distance, EndRule rule = EndRule::Stop) const;
    /// Point and direction of travel at `distance` in one lookup.
    SplineSample SampleAtDistance(float distance, EndRule rule = EndRule::Stop) const;

private:
    // One piece between two consecutive control points in cubic Hermite form: it runs from p0
    // (at u = 0) to p1 (at u = 1) with the derivatives m0 and m1 there.
    struct Segment {
        Vec3 p0, p1, m0, m1;
    };

    // Slopes of the parameter over distance at the two ends of one table step, normalised so
    // that 1 means the curve's speed is even across the step.
    struct StepSlopes {
        float start, end;
    };

    // Segment index and local parameter u in [0, 1] reached at a distance already in range.
    struct Location {
        int segment;
        float u;
    };

    Location Locate(float distance, EndRule rule) const;
    Vec3 TangentAt(Location at) const;

    std::vector<Vec3> points_;
    std::vector<Segment> segments_;
    // Distance from the start at parameter steps of 1 / kStepsPerSegment across the whole path,
    // so entry i lies at segment i / kStepsPerSegment; front() is 0 and back() is the length.
    std::vector<float> distances_;
    std::vector<StepSlopes> stepSlopes_; // one per step of distances_
    float length_ = 0.0f;
    bool closed_ = false;
};

} // namespace engine
