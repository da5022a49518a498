/*
 * Answers overlap, ray, closest-point and bounds queries for spheres and oriented boxes in world
 * space. Most box work moves the query into the box's own axes with the conjugate rotation, which
 * is the inverse only for unit quaternions. Overlap picks a pair test by kind, and the sphere-box
 * test and ClosestPoint share one clamp. The factories make radii and half extents non-negative,
 * and the clamps, slabs and radius sums rely on that.
 */
#include "engine/physics/shape.h"

#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>

namespace engine {
namespace {

// A ray direction component smaller than this counts as parallel to the slab, so Raycast never
// divides by it.
constexpr float kParallel = 1e-12f;

// Clamps in box axes, then rotates back. With no rotation, centre 0 and half extents 1, the point
// (3, 0.5, 0) gives (1, 0.5, 0). A point inside comes back as itself, up to rounding.
Vec3 ClosestOnBox(const WorldShape& box, const Vec3& point) {
    const Quat inv = glm::conjugate(box.rotation);
    Vec3 local = inv * (point - box.center);
    local = glm::clamp(local, -box.halfExtents, box.halfExtents);
    return box.center + box.rotation * local;
}

bool SphereSphere(const WorldShape& a, const WorldShape& b) {
    const Vec3 d = a.center - b.center;
    const float r = a.radius + b.radius;
    return glm::dot(d, d) <= r * r;
}

bool SphereBox(const WorldShape& sphere, const WorldShape& box) {
    const Vec3 d = ClosestOnBox(box, sphere.center) - sphere.center;
    // A sphere centre inside the box gives a distance of about zero, so containment counts as
    // overlap. Squared lengths avoid a root.
    return glm::dot(d, d) <= sphere.radius * sphere.radius;
}

// Separating-axis test of two oriented boxes: the 3 + 3 face axes and the 9 edge-pair axes.
bool BoxBox(const WorldShape& a, const WorldShape& b) {
    const glm::mat3 ra = glm::mat3_cast(a.rotation);
    const glm::mat3 rb = glm::mat3_cast(b.rotation);
    const Vec3& ea = a.halfExtents;
    const Vec3& eb = b.halfExtents;
    // r[i][j] = a's axis i dotted with b's axis j; t = b's centre in a's axes.
    float r[3][3], absR[3][3];
    const Vec3 dw = b.center - a.center;
    const Vec3 t(glm::dot(dw, ra[0]), glm::dot(dw, ra[1]), glm::dot(dw, ra[2]));
    // The epsilon keeps near-parallel edges from producing a null cross product that would
    // report a false separation.
    constexpr float kEps = 1e-6f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(ra[i], rb[j]);
            absR[i][j] = std::fabs(r[i][j]) + kEps;
        }
    for (int i = 0; i < 3; ++i) {
        const float rA = ea[i];
        // Half the length of b's shadow on a's axis i: each half extent counts by how far its axis
        // leans along i.
        const float rB = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) > rA + rB) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float rA = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        const float rB = eb[j];
        // Column j of r is b's axis j written in a's axes, so this projects the centre offset onto
        // it.
        const float proj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(proj) > rA + rB) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The axis is a's axis i crossed with b's axis j. Each box's own edge along the cross
            // product adds nothing, leaving two terms per box. The axis is not normalized, but
            // both sides of the comparison scale by its length.
            const float rA = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rB = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            const float proj = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(proj) > rA + rB) return false;
        }
    }
    return true;
}

} // namespace

// Walks from the transform up to the root, applying each parent's scale, then rotation, then
// translation. A local x of 1 under an unrotated parent at x = 5 with scale 2 ends at 7. Scales
// multiply per component, so the pose cannot express shear.
WorldPose ComputeWorldPose(const Transform& t) {
    WorldPose w{t.localPosition(), t.localRotation(), t.localScale()};
    for (const Transform* p = t.parent(); p; p = p->parent()) {
        const Quat pr = p->localRotation();
        const Vec3 ps = p->localScale();
        w.position = pr * (ps * w.position) + p->localPosition();
        w.rotation = pr * w.rotation;
        w.scale = ps * w.scale;
    }
    return w;
}

WorldShape WorldShape::Box(const Vec3& center, const Quat& rotation, const Vec3& halfExtents) {
    WorldShape s;
    s.kind = Kind::Box;
    s.center = center;
    s.rotation = rotation;
    s.halfExtents = glm::abs(halfExtents);
    return s;
}

WorldShape WorldShape::Sphere(const Vec3& center, float radius) {
    WorldShape s;
    s.kind = Kind::Sphere;
    s.center = center;
    s.radius = std::fabs(radius);
    return s;
}

Bounds WorldShape::ComputeBounds() const {
    if (kind == Kind::Sphere) return {center - Vec3(radius), center + Vec3(radius)};
    const glm::mat3 m = glm::mat3_cast(rotation);
    Vec3 extent(0);
    // Each box axis adds its absolute reach along the world axes. A unit-half-extent box turned 45
    // degrees about z reaches about 1.414 in x and y, and 1 in z.
    for (int axis = 0; axis < 3; ++axis)
        extent += glm::abs(m[axis]) * halfExtents[axis];
    return {center - extent, center + extent};
}

// The ray direction must have unit length: the sphere's quadratic omits its leading coefficient
// and maxDistance is compared with t directly. A ray that starts inside a shape reports no hit.
std::optional<ShapeHit> WorldShape::Raycast(const Ray& ray, float maxDistance) const {
    if (kind == Kind::Sphere) {
        const Vec3 m = ray.origin - center;
        const float c = glm::dot(m, m) - radius * radius;
        if (c <= 0) return std::nullopt; // starts inside
        const float b = glm::dot(m, ray.direction);
        if (b > 0) return std::nullopt; // outside and pointing away
        const float disc = b * b - c;
        if (disc < 0) return std::nullopt;
        // The smaller root is the entry point. From 5 units before the centre of a sphere of
        // radius 1, b = -5 and c = 24, so disc = 1 and t = 4.
        const float t = -b - std::sqrt(disc);
        if (t > maxDistance) return std::nullopt;
        return ShapeHit{t, glm::normalize(ray.GetPoint(t) - center)};
    }
    // Slab test in the box's own axes.
    const Quat inv = glm::conjugate(rotation);
    const Vec3 o = inv * (ray.origin - center);
    const Vec3 d = inv * ray.direction;
    float tEnter = -std::numeric_limits<float>::infinity();
    float tExit = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    float enterSign = 0;
    for (int i = 0; i < 3; ++i) {
        const float h = halfExtents[i];
        if (std::fabs(d[i]) < kParallel) {
            // A parallel ray never crosses this slab's planes, so it misses unless its origin
            // already lies between them.
            if (o[i] < -h || o[i] > h) return std::nullopt;
            continue;
        }
        const float inv_d = 1.0f / d[i];
        float tNear = (-h - o[i]) * inv_d;
        float tFar = (h - o[i]) * inv_d;
        float sign = -1; // entering through the -axis face when moving along +axis
        if (tNear > tFar) {
            std::swap(tNear, tFar);
            sign = 1;
        }
        // The latest entry over the slabs is where the ray meets the box. The strict comparison
        // keeps the lower axis when the ray enters exactly on an edge or corner.
        if (tNear > tEnter) {
            tEnter = tNear;
            enterAxis = i;
            enterSign = sign;
        }
        tExit = std::min(tExit, tFar);
        if (tEnter > tExit) return std::nullopt;
    }
    if (enterAxis < 0 || tEnter < 0) return std::nullopt; // inside, or the box is behind
    if (tEnter > maxDistance) return std::nullopt;
    Vec3 n(0);
    n[enterAxis] = enterSign;
    return ShapeHit{tEnter, rotation * n};
}

Vec3 WorldShape::ClosestPoint(const Vec3& point) const {
    if (kind == Kind::Box) return ClosestOnBox(*this, point);
    const Vec3 d = point - center;
    const float len2 = glm::dot(d, d);
    // This also catches a point at the centre, which would otherwise divide by zero below.
    if (len2 <= radius * radius) return point;
    return center + d * (radius / std::sqrt(len2));
}

bool Overlap(const WorldShape& a, const WorldShape& b) {
    using K = WorldShape::Kind;
    if (a.kind == K::Sphere && b.kind == K::Sphere) return SphereSphere(a, b);
    // SphereBox takes the sphere first, so the mixed cases differ only in argument order.
    if (a.kind == K::Sphere) return SphereBox(a, b);
    if (b.kind == K::Sphere) return SphereBox(b, a);
    return BoxBox(a, b);
}

// Projects b's centre onto a, then that point onto b, and takes the middle. The argument order can
// matter: for unit spheres at x = 0 and x = 1.5 it gives x = 1, and swapped it gives x = 0.5.
Vec3 ContactPoint(const WorldShape& a, const WorldShape& b) {
    const Vec3 onA = a.ClosestPoint(b.center);
    const Vec3 onB = b.ClosestPoint(onA);
    return (onA + onB) * 0.5f;
}

} // namespace engine
