/*
 * Ties colliders to the physics world for their lifetime and turns local centres and sizes into
 * world shapes. Shapes are computed on every call and never cached.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"

namespace engine {

NB_DEFINE_COMPONENT(Collider)
NB_DEFINE_COMPONENT(BoxCollider)
NB_DEFINE_COMPONENT(SphereCollider)

void Collider::OnCreate() {
    runtime().Service<PhysicsWorld>().Register(*this);
}

void Collider::OnDestroyed() {
    if (auto* world = runtime().FindService<PhysicsWorld>()) world->EndContacts(*this);
}

std::optional<RaycastHit> Collider::Raycast(const Ray& ray, float maxDistance) const {
    // The ray goes through as given, so its direction must already be unit length for the
    // distances to be world units.
    auto hit = ComputeWorldShape().Raycast(ray, maxDistance);
    if (!hit) return std::nullopt;
    return RaycastHit{const_cast<Collider*>(this), &gameObject(), ray.GetPoint(hit->distance),
                      hit->normal, hit->distance};
}

WorldShape BoxCollider::ComputeWorldShape() const {
    const WorldPose w = ComputeWorldPose(transform());
    return WorldShape::Box(w.position + w.rotation * (w.scale * center), w.rotation,
                           w.scale * size * 0.5f);
}

WorldShape SphereCollider::ComputeWorldShape() const {
    const WorldPose w = ComputeWorldPose(transform());
    const Vec3 s = glm::abs(w.scale);
    const Vec3 c = center == Vec3(0) ? w.position : w.position + w.rotation * (w.scale * center);
    // Absolute scales keep a mirrored node's radius positive: scale (1, -3, 2) with radius 0.5
    // gives 1.5.
    return WorldShape::Sphere(c, radius * std::max({s.x, s.y, s.z}));
}

} // namespace engine
