// Field tables of colliders and cameras.

#include "engine/gfx/gfx_fields.h"
#include "engine/physics/camera.h"
#include "engine/physics/collider.h"

namespace engine {
namespace {

// Connects collider and camera fields to their field tables, with check functions for the values
// that have a limited range. A check returns an empty Result when the value is acceptable and
// otherwise an error made by the JsonReader it was given. A size of zero passes, so a box may be
// flat.
Result<void> CheckSize(const Vec3& size, const JsonReader& at) {
    if (size.x < 0 || size.y < 0 || size.z < 0)
        return at.Error("a box collider's size cannot be negative");
    return {};
}
Result<void> CheckRadius(const float& radius, const JsonReader& at) {
    if (radius < 0) return at.Error("a sphere collider's radius cannot be negative");
    return {};
}
Result<void> CheckFieldOfView(const float& degrees, const JsonReader& at) {
    // The range test is negated so that NaN, which fails both comparisons, is refused along with 0
    // and 180 themselves.
    if (!(degrees > 0 && degrees < 180))
        return at.Error("the field of view is a vertical angle between 0 and 180 degrees");
    return {};
}
Result<void> CheckNearPlane(const float& distance, const JsonReader& at) {
    if (!(distance > 0)) return at.Error("the near plane must lie in front of the camera (> 0)");
    return {};
}

} // namespace
} // namespace engine

NB_FIELDS(engine::Collider, NB_FIELD(isTrigger), NB_FIELD(center))
NB_FIELDS(engine::BoxCollider, NB_FIELD_CHECKED(size, &engine::CheckSize))
NB_FIELDS(engine::SphereCollider, NB_FIELD_CHECKED(radius, &engine::CheckRadius))

NB_FIELDS(engine::Camera, NB_FIELD_CHECKED(fieldOfView, &engine::CheckFieldOfView),
          NB_FIELD_CHECKED(nearPlane, &engine::CheckNearPlane), NB_FIELD(farPlane),
          NB_FIELD(isMain), NB_FIELD(clearColor))
