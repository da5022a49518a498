/*
 * Composes world rotation, scale and points by walking up the parent chain on each call, and moves
 * nodes between parents. SetRotation turns the wanted world value into the parent's space and goes
 * through the local setters, which keep base and offset apart. SetParent relinks both the object
 * and the transform, then hands changes of active state to the scene.
 */
#include "engine/core/transform.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

const std::shared_ptr<LifeToken>& Transform::Lifetime() const {
    return object_->Lifetime();
}

Quat Transform::rotation() const {
    const Transform* p = parent();
    return p ? p->rotation() * localRotation() : localRotation();
}

void Transform::SetRotation(const Quat& world) {
    const Transform* p = parent();
    // Rotations are unit quaternions: the conjugate is the inverse, without the division.
    SetLocalRotation(p ? glm::conjugate(p->rotation()) * world : world);
}

void Transform::SetLocalRotation(const Quat& local) {
    // Solves local = base * offset for the base, so the product stored is the rotation asked for
    // and the offset stays as it is.
    SetBaseLocalRotation(glm::normalize(local * glm::conjugate(rotationOffset())));
}

Vec3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? p->lossyScale() * localScale_ : localScale_;
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    // Scale, then rotate, then translate: with scale 2, no rotation and position (5, 0, 0), the
    // point (1, 0, 0) becomes (7, 0, 0) in the parent's space.
    Vec3 v = TranslatesOnly() ? local + localPosition_
                              : localRotation_ * (localScale_ * local) + localPosition_;
    return parent_ ? parent_->TransformPoint(v) : v;
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    Vec3 v = parent_ ? parent_->InverseTransformPoint(world) : world;
    v -= localPosition_;
    if (TranslatesOnly()) return v;
    v = glm::conjugate(localRotation_) * v;
    const Vec3 s = localScale_;
    // Most nodes have unit scale, and x / 1 is x exactly: skip the three divisions.
    if (s == Vec3(1)) return v;
    // An axis scaled to zero has lost its coordinate, so it gives 0 instead of dividing by zero.
    return {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
}

Mat4 Transform::LocalToWorld() const {
    Mat4 m = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation()) *
             glm::scale(Mat4(1), localScale_);
    const Transform* p = parent();
    return p ? p->LocalToWorld() * m : m;
}

void Transform::Translate(const Vec3& delta, Space space) {
    // Self applies the rotation only, so the distance moved does not depend on the node's scale.
    Vec3 worldDelta = space == Space::Self ? rotation() * delta : delta;
    SetPosition(position() + worldDelta);
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& up) {
    Vec3 d = worldPoint - position();
    // A point at the node's own position gives no direction, so the rotation is left alone.
    if (glm::length(d) < 1e-6f) return;
    SetRotation(LookRotation(d, up));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    object_->scene().runtime(); // the object must belong to a live scene
    Scene& scene = object_->scene();
    GameObject* self = object_;
    GameObject* target = newParent ? &newParent->gameObject() : nullptr;
    if (target == self->parent_) return;
    NB_ASSERT(!target || !newParent->IsChildOf(*this), "a node cannot become its own descendant");

    // Read before relinking, because these depend on the parent chain and would differ under the
    // new parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();

    // Take ownership out of the old list.
    auto& from = self->parent_ ? self->parent_->children_ : scene.roots_;
    std::unique_ptr<GameObject> owned;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == self) {
            owned = std::move(*it);
            from.erase(it);
            break;
        }
    NB_ASSERT(owned, "node not found under its parent");
    auto& to = target ? target->children_ : scene.roots_;
    to.push_back(std::move(owned));
    self->parent_ = target;
    parent_ = newParent;
    if (target) self->keepAcrossLoads_ = false;

    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        // World scale 6 under a parent scaled 2 becomes local 3; where the parent's scale is 0 the
        // world value is used as it is.
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3(1);
        localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z};
    }
    // Left until last, so the callbacks see the new parent and the final pose.
    std::vector<GameObject*> changed;
    self->RefreshActive(target ? target->activeInHierarchy_ : true, changed);
    scene.ApplyActivation(changed);
}

std::size_t Transform::childCount() const {
    return object_->children_.size();
}

Transform& Transform::GetChild(std::size_t index) const {
    NB_ASSERT(index < object_->children_.size(), "child index out of range");
    return object_->children_[index]->transform_;
}

Transform* Transform::Find(std::string_view path) const {
    const GameObject* cur = object_;
    // Each turn takes one name and goes down one level: "Gun/Muzzle" steps to "Gun", then to
    // "Muzzle". An empty path gives this node itself.
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name() == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(&cur->transform_);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const GameObject* o = object_; o; o = o->parent_)
        if (o == other.object_) return true;
    return false;
}

} // namespace engine
