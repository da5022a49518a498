#pragma once
// Scene objects: a name, an active flag, a layer, a node (Transform) and components.
//
// An object owns its components and its children. Objects are created by a Scene (directly, by
// instantiating a template or by loading a scene) and destroyed through Scene::Destroy, which
// takes effect at the end of the frame. `activeSelf` is the object's own flag; the object is
// active in the hierarchy when it and all its ancestors are active.

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;

// Aligned to a cache line, with the flags and the node first: a frame of thousands of moving
// objects reads each one's active flag and pose, and they then share one line. Objects come
// from the block pool, side by side in the order they were made.
class alignas(64) GameObject {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    static void* operator new(std::size_t size, std::align_val_t) {
        return BlockPool::Allocate(size); // blocks of 64 bytes and more are aligned to 64
    }
    static void operator delete(void* p, std::size_t size, std::align_val_t) noexcept {
        BlockPool::Free(p, size);
    }

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Switches the object on or off; components below get their creation step on the first
    /// activation, then OnEnabled / OnDisabled.
    void SetActive(bool active);

    /// Adds a component; if the object is active its creation step (and OnEnabled) runs now.
    template <class T> T& AddComponent() {
        T* c = new T();
        Attach(std::unique_ptr<Component>(c), true);
        return *c;
    }
    /// Adds a component made by a factory; `runCreation` false defers the creation step to the
    /// caller (template building sets fields first).
    Component& Attach(std::unique_ptr<Component> component, bool runCreation);

    /// The first component of type T (or derived), or null. Destroyed components are skipped.
    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyRequested_)
                if (auto* t = ComponentAs<T>(c.get())) return t;
        return nullptr;
    }
    /// The first component of type T on this object or below it (depth first, active objects
    /// only unless `includeInactive`).
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : children_)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    /// Every component of type T on this object and below it, depth first.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (!c->destroyRequested_)
                if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
        for (auto& child : children_)
            child->GetComponentsInChildren(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }

    /// True once Destroy was called on it or an ancestor (it still exists until frame end).
    bool IsDestroyRequested() const { return destroyRequested_; }
    /// Survives scene loads (roots only).
    bool keepAcrossLoads() const { return keepAcrossLoads_; }

    const std::shared_ptr<LifeToken>& Lifetime() const { return token_; }

private:
    friend class Transform;
    friend class Scene;

    void RefreshActive(bool parentActive, std::vector<GameObject*>& changed);

    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
    bool keepAcrossLoads_ = false;
    int layer_ = 0;
    Transform transform_;
    GameObject* parent_ = nullptr;
    Scene* scene_;
    std::string name_;
    std::shared_ptr<LifeToken> token_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
};
static_assert(alignof(GameObject) <= 64, "the block pool aligns blocks of 64 bytes and more to 64");

} // namespace engine
