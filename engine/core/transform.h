#pragma once
// The node of a scene object: local position, rotation and scale relative to its parent.
//
// World values are composed from the parent chain on demand (parent position + parent rotation
// * (parent scale * local position); rotations multiply; scales multiply component-wise, so
// world scale ignores shear). Axes and Euler convention: see engine/core/math.h.
//
// The local rotation is stored as a base rotation times an additive offset. The offset belongs
// to the animation module (additive rotate-by tweens write it); every other write of the
// rotation sets the base so that the resulting rotation is what was asked for. The product
// base * offset is kept up to date by the setters: the pose is read far more often (every
// position and point query of every child) than the offset changes (once a frame at most).

#include <cstddef>
#include <memory>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class GameObject;

enum class Space { World, Self };

class Transform {
public:
    explicit Transform(GameObject& owner) : object_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *object_; }

    /// World position.
    Vec3 position() const;
    void SetPosition(const Vec3& world);
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vec3& local) { localPosition_ = local; }

    /// World rotation.
    Quat rotation() const;
    void SetRotation(const Quat& world);
    /// Local rotation (base times additive offset).
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& local);
    /// World Euler angles in degrees, each in [0, 360).
    Vec3 eulerAngles() const { return QuatToEuler(rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
    Vec3 localEulerAngles() const { return QuatToEuler(localRotation()); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }

    /// Local scale.
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(const Vec3& s) { localScale_ = s; }
    /// World scale (product of local scales up the chain).
    Vec3 lossyScale() const;

    /// Unit axes of the world rotation.
    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }

    /// Moves by `delta`, in world axes or in this node's own axes.
    void Translate(const Vec3& delta, Space space = Space::Self);
    /// Turns the node so its forward axis points at `worldPoint`.
    void LookAt(const Vec3& worldPoint, const Vec3& up = kUp);

    /// Maps a local point to world space and back.
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    /// Matrix from this node's local space to world space.
    Mat4 LocalToWorld() const;

    // The additive rotation offset (for the animation module).
    Quat rotationOffset() const { return rotationOffset_; }
    Quat baseLocalRotation() const { return baseRotation_; }
    /// Replaces the offset; the base stays, so the rotation changes by the offset's change.
    void SetRotationOffset(const Quat& offset) {
        rotationOffset_ = offset;
        localRotation_ = baseRotation_ * rotationOffset_;
    }
    /// Sets the base directly, keeping the offset.
    void SetBaseLocalRotation(const Quat& base) {
        baseRotation_ = base;
        localRotation_ = baseRotation_ * rotationOffset_;
    }

    /// The parent node, or null for a root.
    Transform* parent() const;
    /// Moves this node under `parent` (null: to the scene root). With `worldPositionStays` the
    /// world position, rotation and (approximately) scale are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    std::size_t childCount() const;
    Transform& GetChild(std::size_t index) const;
    /// The first direct child named `name`, or null.
    Transform* Find(std::string_view path) const;
    /// True if this node is `other` or lies below it.
    bool IsChildOf(const Transform& other) const;

    const std::shared_ptr<LifeToken>& Lifetime() const;

private:
    GameObject* object_;
    Vec3 localPosition_{0, 0, 0};
    Quat baseRotation_{1, 0, 0, 0};
    Quat rotationOffset_{1, 0, 0, 0};
    Quat localRotation_{1, 0, 0, 0}; // baseRotation_ * rotationOffset_
    Vec3 localScale_{1, 1, 1};
};

} // namespace engine
