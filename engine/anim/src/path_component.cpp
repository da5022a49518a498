/*
 * Answers length, point and rotation queries along a curve through control points given in world
 * space or in the node's local space, with distances in world units. The sampling queries go
 * through Place(), which has Refresh() rebuild the cached spline if the points changed and then
 * picks the curve to sample. Refresh() or Place() has to run before valid_ is read, since the
 * caches are filled lazily from const methods. Paths with fewer than two distinct points give
 * fallback values.
 */
#include "engine/anim/path_component.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/io/log.h"

namespace engine {

NB_DEFINE_COMPONENT(PathComponent)

namespace {

// "Ship/Deck/PathLeft": the object's names from its root, for messages.
std::string ObjectPath(const GameObject& object) {
    std::string path = object.name();
    for (const Transform* p = object.transform().parent(); p; p = p->parent())
        path = p->gameObject().name() + "/" + path;
    return path;
}

// True if the linear part of `m` is a rotation times a uniform positive scale; sets `scale`.
bool IsSimilarity(const glm::mat3& m, float& scale) {
    const float s0 = glm::length(m[0]), s1 = glm::length(m[1]), s2 = glm::length(m[2]);
    // The negated comparison also turns away a NaN length, which a plain "less than" test would
    // let through.
    if (!(s0 > 1e-6f)) return false;
    const float tolerance = 1e-5f * s0;
    if (std::abs(s1 - s0) > tolerance || std::abs(s2 - s0) > tolerance) return false;
    // A dot product of two columns grows with the square of the scale, so its limit does too: at
    // scale 2, lengths may differ by 2e-5 and dot products by 4e-5.
    const float cross = tolerance * s0;
    if (std::abs(glm::dot(m[0], m[1])) > cross || std::abs(glm::dot(m[0], m[2])) > cross ||
        std::abs(glm::dot(m[1], m[2])) > cross)
        return false;
    if (glm::determinant(m) <= 0) return false; // a mirror flips the path's handedness
    scale = s0;
    return true;
}

} // namespace

void PathComponent::Refresh() const {
    if (built_ && builtClosed_ == closed && builtPoints_ == points) return;
    builtPoints_ = points;
    builtClosed_ = closed;
    built_ = true;
    reported_ = false;
    // The world-space curve is keyed by matrix alone, so an edit to the points has to drop it
    // here.
    worldBuilt_ = false;
    spline_ = points.size() >= 2 ? Spline(points, closed) : Spline();
    // Counts what the spline kept, not what was given: three coincident points merge into one and
    // make the path invalid.
    valid_ = spline_.ControlPoints().size() >= 2;
}

PathComponent::Placement PathComponent::Place() const {
    Refresh();
    Placement p{&spline_, 1.0f, true};
    if (!localSpace) return p;
    p.matrix = transform().LocalToWorld();
    const glm::mat3 linear(p.matrix);
    float scale = 1;
    if (IsSimilarity(linear, scale)) {
        // Converts world distance to curve distance. At scale 2 this is 0.5, so 6 world units are
        // 3 along the local curve, and Length() divides by it to get back.
        p.toCurve = 1.0f / scale;
        p.rotation = glm::normalize(glm::quat_cast(linear / scale));
        return p;
    }
    // Uneven scale, shear or mirroring changes length differently along the curve, so distances
    // are measured on a spline through the transformed points. It is rebuilt only when the matrix
    // differs from the cached one.
    if (!worldBuilt_ || worldKey_ != p.matrix) {
        std::vector<Vec3> world;
        world.reserve(spline_.ControlPoints().size());
        for (const Vec3& q : spline_.ControlPoints())
            world.push_back(Vec3(p.matrix * Vec4(q, 1.0f)));
        worldSpline_ = world.size() >= 2 ? Spline(std::move(world), closed) : Spline();
        worldKey_ = p.matrix;
        worldBuilt_ = true;
    }
    p.curve = &worldSpline_;
    p.similarity = false;
    const Vec3 up = linear * kUp;
    p.up = glm::length(up) > 1e-6f ? glm::normalize(up) : kUp;
    return p;
}

void PathComponent::ReportIfInvalid() const {
    if (valid_ || reported_) return;
    // Refresh() clears this flag when the points change, so a broken path warns once per edit
    // rather than on each query.
    reported_ = true;
    Log::Warning("Path '" + ObjectPath(gameObject()) + "' has " + std::to_string(points.size()) +
                 " control point(s) but needs at least 2 distinct ones; it is treated as a " +
                 "path of length 0. Add points to it in the scene data.");
}

Vec3 PathComponent::FallbackPoint() const {
    const Vec3 p = points.empty() ? Vec3(0.0f) : points.front();
    return localSpace ? transform().TransformPoint(p) : p;
}

bool PathComponent::Valid() const {
    Refresh();
    return valid_;
}

const Spline& PathComponent::spline() const {
    Refresh();
    return spline_;
}

float PathComponent::Length() const {
    const Placement p = Place();
    ReportIfInvalid();
    if (!valid_) return 0.0f;
    return p.curve->Length() / p.toCurve;
}

Vec3 PathComponent::PointAtDistance(float distance, EndRule rule) const {
    const Placement p = Place();
    ReportIfInvalid();
    if (!valid_) return FallbackPoint();
    const Vec3 q = p.curve->PointAtDistance(distance * p.toCurve, rule);
    return p.similarity ? Vec3(p.matrix * Vec4(q, 1.0f)) : q;
}

Quat PathComponent::RotationAtDistance(float distance, EndRule rule) const {
    const Placement p = Place();
    ReportIfInvalid();
    if (!valid_) return localSpace ? transform().rotation() : Identity();
    if (p.similarity)
        return glm::normalize(p.rotation * p.curve->RotationAtDistance(distance * p.toCurve, rule));
    // This curve is already in world space, so distance needs no conversion, but the node's up
    // direction has to be supplied.
    return LookRotation(p.curve->TangentAtDistance(distance, rule), p.up);
}

} // namespace engine
