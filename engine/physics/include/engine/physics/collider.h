#pragma once
// Collision volumes on scene objects, and the interface through which components hear about
// contacts.
//
// A collider's `center` and size are in its node's local space; the node's world transform
// places it: a box turns with the node's rotation and stretches with its lossy scale (the
// product of the local scales up the chain, so a box under a rotated, non-uniformly scaled
// parent stays a box rather than shearing); a sphere's radius grows with the largest scale
// axis. Only colliders that are enabled and on active objects take part in ray casts and
// contacts. The object's layer (0..31) decides which ray casts see it.
//
// Contacts: the physics world finds overlapping colliders every frame. A pair where at least
// one side is a trigger raises trigger callbacks, two solid colliders raise collision
// callbacks. Every enabled component on either collider's object that also derives from
// ContactListener is told, in component order, with the other side as argument. See
// PhysicsWorld for the timing.

#include <cstdint>
#include <optional>

#include "engine/core/component.h"
#include "engine/io/field_table_fwd.h"
#include "engine/physics/shape.h"

namespace engine {

class Collider;

/// The record handed to collision callbacks: the other side and where they touch. The
/// pointers are valid for the duration of the callback.
struct Collision {
    Collider* collider = nullptr;     // the other collider
    GameObject* gameObject = nullptr; // its object
    Vec3 point{0};                    // approximate world contact point
};

/// A component that also derives from ContactListener hears the contacts of the colliders on
/// its object. All callbacks run on the main thread from the physics step (exits of a
/// destroyed collider: from the end of the frame in which its destruction takes effect).
class ContactListener {
public:
    virtual ~ContactListener() = default;
    /// A collider started to overlap a trigger on this object, or this object's collider
    /// entered a trigger.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    /// Still overlapping, once every physics step after the enter.
    virtual void OnTriggerStay(Collider& /*other*/) {}
    /// No longer overlapping (moved apart, or one side switched off or destroyed).
    virtual void OnTriggerExit(Collider& /*other*/) {}
    /// Two solid colliders started to touch.
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    /// Still touching, once every physics step after the enter.
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    /// No longer touching.
    virtual void OnCollisionExit(const Collision& /*collision*/) {}
};

struct RaycastHit;

/// The base of every collider. Abstract: add a BoxCollider or a SphereCollider.
class Collider : public Component {
    NB_COMPONENT(Collider, Component)
public:
    bool isTrigger = false; // raises trigger callbacks instead of collision callbacks
    Vec3 center{0, 0, 0};   // local space

    /// The collider's shape in world space, from its node's transform now.
    virtual WorldShape ComputeWorldShape() const = 0;
    /// World-space bounds now.
    Bounds bounds() const { return ComputeWorldShape().ComputeBounds(); }
    /// Where `ray` first enters this collider within `maxDistance` (ignores layer, enabled
    /// and active state).
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const;
    /// The point of this collider nearest to a world point.
    Vec3 ClosestPoint(const Vec3& point) const { return ComputeWorldShape().ClosestPoint(point); }

    /// Registration order in the physics world (orders contacts and ties of ray casts).
    uint64_t physicsId() const { return physicsId_; }

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    friend class PhysicsWorld;
    uint64_t physicsId_ = 0;
};

/// An oriented box of `size` (full edge lengths, local units) around `center`.
class BoxCollider : public Collider {
    NB_COMPONENT(BoxCollider, Collider)
public:
    Vec3 size{1, 1, 1};
    WorldShape ComputeWorldShape() const override;
};

/// A ball of `radius` (local units) around `center`.
class SphereCollider : public Collider {
    NB_COMPONENT(SphereCollider, Collider)
public:
    float radius = 0.5f;
    WorldShape ComputeWorldShape() const override;
};

/// What a ray cast hit. The pointers are valid until the end of the frame (the hit object's
/// destruction takes effect then); keep a Ref to hold on longer.
struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Vec3 point{0};      // world point where the ray entered the collider
    Vec3 normal{0};     // unit surface normal there
    float distance = 0; // from the ray's origin, world units
};

} // namespace engine

NB_DECLARE_FIELDS(engine::Collider)
NB_DECLARE_FIELDS(engine::BoxCollider)
NB_DECLARE_FIELDS(engine::SphereCollider)
