#pragma once
// World-space collision shapes and the geometry on them: ray casts, overlap tests, closest
// points. All positions and lengths are world units; rays have unit directions.
//
// A box is oriented (centre, rotation, half extents along its own axes); a sphere is a centre
// and a radius.

#include <optional>

#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace engine {

/// An axis-aligned box, world space.
struct Bounds {
    Vec3 min{0};
    Vec3 max{0};

    bool Overlaps(const Bounds& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }
};

/// A node's world position, rotation and (lossy) scale, composed in one walk up its parents.
struct WorldPose {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
};
/// The world pose of `t` (the same values as position(), rotation() and lossyScale()).
WorldPose ComputeWorldPose(const Transform& t);

struct ShapeHit {
    float distance = 0;
    Vec3 normal{0};
};

struct WorldShape {
    enum class Kind { Box, Sphere };
    Kind kind = Kind::Sphere;
    Vec3 center{0};
    Quat rotation{1, 0, 0, 0}; // box only
    Vec3 halfExtents{0};       // box only, along its own axes
    float radius = 0;          // sphere only

    /// An oriented box (negative extents count as positive).
    static WorldShape Box(const Vec3& center, const Quat& rotation, const Vec3& halfExtents);
    /// A sphere (a negative radius counts as positive).
    static WorldShape Sphere(const Vec3& center, float radius);

    /// The axis-aligned box around the shape.
    Bounds ComputeBounds() const;

    /// Where the ray first enters the shape within `maxDistance`. A ray that starts inside the
    /// shape does not hit it (so a ray from inside a volume finds what lies beyond).
    std::optional<ShapeHit> Raycast(const Ray& ray, float maxDistance) const;
    /// The point of the shape (surface or inside) nearest to `point`; `point` itself if inside.
    Vec3 ClosestPoint(const Vec3& point) const;
};

/// True if the two shapes overlap or touch.
bool Overlap(const WorldShape& a, const WorldShape& b);
/// A point where two overlapping shapes touch (approximate: between their closest points).
Vec3 ContactPoint(const WorldShape& a, const WorldShape& b);

} // namespace engine
