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
//
// A node whose local rotation is the identity and whose scale is one (a plain container, such as
// the root most objects sit under) maps points by its translation alone: x + 0 is x, so the
// short path gives the same values as the full rotation and scale would.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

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

    /// World position. Inline: most moving objects read and write it every frame.
    /// Under a root that only translates (the usual container) it is one addition.
    Vec3 position() const {
        if (!parent_) return localPosition_;
        if (!parent_->parent_ && parent_->TranslatesOnly())
            return localPosition_ + parent_->localPosition_;
        return parent_->TransformPoint(localPosition_);
    }
    /// Sets the world position (the local position becomes the parent's inverse of it).
    void SetPosition(const Vec3& world) {
        if (!parent_)
            localPosition_ = world;
        else if (!parent_->parent_ && parent_->TranslatesOnly())
            localPosition_ = world - parent_->localPosition_;
        else
            localPosition_ = parent_->InverseTransformPoint(world);
    }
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

    // The additive rotation offset (for the animation module). A rocking node usually has no
    // base rotation of its own; while its base is the identity, the offset is the local rotation
    // itself (1 * q is q) and is kept only there, so that the per-frame write of the offset
    // touches the pose's cache line alone.
    /// The additive offset.
    Quat rotationOffset() const { return baseIsIdentity_ ? localRotation_ : rotationOffset_; }
    /// The rotation beneath the offset.
    Quat baseLocalRotation() const { return baseRotation_; }
    /// Replaces the offset; the base stays, so the rotation changes by the offset's change.
    void SetRotationOffset(const Quat& offset) {
        if (baseIsIdentity_) {
            localRotation_ = offset;
            return;
        }
        rotationOffset_ = offset;
        localRotation_ = baseRotation_ * rotationOffset_;
    }
    /// Sets the base directly, keeping the offset.
    void SetBaseLocalRotation(const Quat& base) {
        rotationOffset_ = rotationOffset();
        baseRotation_ = base;
        baseIsIdentity_ = IsIdentity(base);
        localRotation_ = baseIsIdentity_ ? rotationOffset_ : baseRotation_ * rotationOffset_;
    }

    /// The parent node, or null for a root.
    Transform* parent() const { return parent_; }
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
    friend class Scene;
    // Bit for bit, which compiles to a few integer compares (a float compare per component
    // costs several times that); a -0 in a component takes the general path, which is still
    // right.
    static bool IsIdentity(const Quat& q) {
        static constexpr Quat kIdentity{1, 0, 0, 0};
        return std::memcmp(&q, &kIdentity, sizeof q) == 0;
    }
    /// True if points map by the translation alone (identity rotation, unit scale).
    bool TranslatesOnly() const {
        static constexpr Vec3 kOne{1, 1, 1};
        return IsIdentity(localRotation_) && std::memcmp(&localScale_, &kOne, sizeof kOne) == 0;
    }

    // What mapping a point and writing the offset read first (a child's position reads its
    // parent's pose), in 56 bytes; then the owner and the two factors of the rotation.
    Transform* parent_ = nullptr; // the parent object's node (kept with GameObject::parent_)
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0}; // baseRotation_ * rotationOffset()
    Vec3 localScale_{1, 1, 1};
    bool baseIsIdentity_ = true; // baseRotation_ is (1, 0, 0, 0) bit for bit
    GameObject* object_;
    Quat baseRotation_{1, 0, 0, 0};
    Quat rotationOffset_{1, 0, 0, 0}; // stale while baseIsIdentity_: rotationOffset() is right
};

} // namespace engine
