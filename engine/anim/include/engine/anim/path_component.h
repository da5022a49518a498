#pragma once
// A path placed in the scene: authored control points turned into a smooth curve that game code
// samples by distance travelled (objects moving along authored routes).
//
// The points are either world positions or positions in the object's local space (`localSpace`),
// in which case the path moves, turns and scales with the object and every query answers in
// world space. Distances are world units along the curve from the first point; lengths and
// distances stay exact under translation, rotation and uniform scale of the object, and under a
// non-uniform scale the curve is rebuilt through the transformed points. The curve is rebuilt
// lazily, on the first query after `points` or `closed` changed (or, for a non-uniformly scaled
// object, after its transform changed), so editing the public fields is all it takes.
//
// A path with fewer than two distinct points is bad content, not a programmer error: Valid()
// is false, Length() is 0, the point queries answer the lone point (or the object's origin) and
// the first such query logs one warning naming the object.

#include <vector>

#include "engine/anim/spline.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/io/field_table_fwd.h"

namespace engine {

class PathComponent : public Component {
    NB_COMPONENT(PathComponent, Component)
public:
    /// Control points in path order; world positions, or local to this object if `localSpace`.
    std::vector<Vec3> points;
    /// True: the points are in this object's local space and the path follows its transform.
    bool localSpace = true;
    /// True: the path runs on from the last point back to the first.
    bool closed = false;

    /// True if the path has at least two distinct points (a usable curve).
    bool Valid() const;
    /// Total length in world units (0 for an invalid path).
    float Length() const;
    /// World position at `distance` world units along the path.
    Vec3 PointAtDistance(float distance, EndRule rule = EndRule::Stop) const;
    /// World rotation turning +Z onto the direction of travel at `distance`; for a local path the
    /// object's up axis stays up.
    Quat RotationAtDistance(float distance, EndRule rule = EndRule::Stop) const;
    /// The curve through the points in their own space (local or world, as authored).
    const Spline& spline() const;

private:
    // How the authored curve maps to world space for the current transform.
    struct Placement {
        const Spline* curve; // the curve to sample (authored, or rebuilt in world space)
        float toCurve;       // curve distance per world distance
        bool similarity;     // true: map samples through `matrix` and `rotation`
        Mat4 matrix{1.0f};   // local to world
        Quat rotation{1, 0, 0, 0};
        Vec3 up = kUp; // world up of the object, for rebuilt curves
    };

    void Refresh() const;
    Placement Place() const;
    void ReportIfInvalid() const;
    Vec3 FallbackPoint() const;

    mutable std::vector<Vec3> builtPoints_;
    mutable bool builtClosed_ = false;
    mutable bool built_ = false;
    mutable bool valid_ = false;
    mutable bool reported_ = false;
    mutable Spline spline_;
    // The curve through the world-space points, for transforms that do not keep lengths in
    // proportion (non-uniform scale); rebuilt when the transform changes.
    mutable Spline worldSpline_;
    mutable Mat4 worldKey_{0.0f};
    mutable bool worldBuilt_ = false;
};

} // namespace engine

NB_DECLARE_FIELDS(engine::PathComponent)
