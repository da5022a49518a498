// Field tables of colliders.

#include "engine/io/accessor_fields.h"
#include "engine/io/fields.h"
#include "engine/physics/collider.h"

namespace engine {
namespace {

// Connects the collider fields to their field tables and refuses negative box sizes and sphere
// radii with an error from the JsonReader.
Result<void> CheckSize(const Vec3& size, const JsonReader& at) {
    if (size.x < 0 || size.y < 0 || size.z < 0)
        return at.Error("a box collider's size cannot be negative");
    return {};
}
Result<void> CheckRadius(const float& radius, const JsonReader& at) {
    // Zero passes, which leaves a sphere that is a single point.
    if (radius < 0) return at.Error("a sphere collider's radius cannot be negative");
    return {};
}

} // namespace
} // namespace engine

NB_FIELDS(engine::Collider, NB_FIELD(isTrigger), NB_FIELD(center))
NB_FIELDS(engine::BoxCollider, NB_FIELD_CHECKED(size, &engine::CheckSize))
NB_FIELDS(engine::SphereCollider, NB_FIELD_CHECKED(radius, &engine::CheckRadius))
