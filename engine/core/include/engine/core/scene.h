#pragma once
// The set of loaded scene objects.
//
// The scene owns its root objects (which own their children and components) and keeps the
// components in creation order for the frame loop. Destroy takes effect at the end of the
// frame (Runtime::Step). Objects marked to survive loads stay when a new scene document is
// loaded; everything else is destroyed then.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/template.h"

namespace engine {

class Runtime;

class Scene {
public:
    explicit Scene(Runtime& runtime);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Runtime& runtime() const { return *runtime_; }

    /// Creates an empty active object under `parent` (null: a new root), at the parent's origin.
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    /// Builds a copy of `t` under `parent` with its root at world `position` and `rotation`;
    /// the new objects' creation steps run before this returns.
    GameObject& Instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    /// Builds a copy of `t` under `parent`, keeping the template root's local transform.
    GameObject& Instantiate(const Template& t, Transform* parent = nullptr);
    /// Builds every root of a scene document (the Runtime calls this for scene loads).
    void Build(const SceneDocument& doc);

    /// Requests the destruction of an object and everything below it at the end of the frame.
    void Destroy(GameObject& object);
    /// Requests the destruction of one component at the end of the frame.
    void Destroy(Component& component);
    /// Marks a root object (or the root above it) to survive scene loads.
    void KeepAcrossLoads(GameObject& object);

    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    /// The first root object named `name`, or null.
    GameObject* FindRoot(std::string_view name) const;
    /// An object by path from the roots ("Root/Child/Grandchild"), or null.
    GameObject* FindPath(std::string_view path) const;
    /// The first component of type T among the loaded objects, in creation order (active
    /// objects only unless `includeInactive`).
    template <class T> T* FindComponent(bool includeInactive = false) const {
        for (Component* c : components_)
            if (!c->IsDestroyRequested() &&
                (includeInactive || c->gameObject().activeInHierarchy()))
                if (auto* t = ComponentAs<T>(c)) return t;
        return nullptr;
    }
    /// Calls `fn` for every object, depth first from the roots in order.
    void ForEachObject(const std::function<void(GameObject&)>& fn) const;

    /// Number of live components (all objects).
    std::size_t ComponentCount() const { return components_.size(); }
    /// True while Instantiate or Build runs, creation steps included: lets tools and
    /// benchmarks tell the cost of making objects from the cost of running them.
    bool IsBuilding() const { return buildDepth_ > 0; }

private:
    friend class Runtime;
    friend class GameObject;
    friend class Transform;

    void Register(Component& c);
    /// Runs creation / enable / disable steps for objects whose active state just changed.
    void ApplyActivation(const std::vector<GameObject*>& changed);
    void RunCreation(Component& c);
    void RunStarts(uint64_t frame);
    void RunUpdates();
    void RunLateUpdates();
    /// Destroys everything requested this frame; returns true if anything was destroyed.
    bool FlushDestroyed();
    /// Marks `object` and everything below it as requested for destruction.
    static void MarkDestroyRequested(GameObject& object);
    /// Destroys all roots not kept across loads, at once.
    void UnloadForSceneChange();
    void Compact();
    GameObject& BuildNode(const TemplateNode& node, Transform* parent,
                          std::vector<std::pair<Component*, const ComponentSpec*>>& made,
                          std::vector<std::pair<std::string, GameObject*>>& paths,
                          const std::string& path);
    void FinishBuild(std::vector<std::pair<Component*, const ComponentSpec*>>& made,
                     const std::vector<std::pair<std::string, GameObject*>>& paths);

    Runtime* runtime_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<Component*> components_;   // creation order
    std::vector<Component*> updaters_;     // subset with OnUpdate, creation order
    std::vector<Component*> lateUpdaters_; // subset with OnLateUpdate
    std::vector<Component*> pendingStart_; // created, not yet started
    std::vector<GameObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    bool needsCompact_ = false;
    // FlushDestroyed's work lists, kept between frames so that their capacity is reused.
    struct FlushLists {
        std::vector<GameObject*> objects;
        std::vector<Component*> comps;
        std::vector<GameObject*> tops;
        std::vector<GameObject*> dying;
        std::vector<Component*> dyingComps;
    };
    FlushLists flushLists_;
    bool flushing_ = false; // a FlushDestroyed is running (its lists are in use)
    int buildDepth_ = 0;    // nested Instantiate / Build calls running (creation steps may nest)
};

} // namespace engine
