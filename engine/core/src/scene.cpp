/*
 * Owns the tree of game objects and drives their components from creation through start and
 * per-frame updates to removal. A build makes the whole tree first, then configures the
 * components, then runs their creation in priority order. Register keeps plain pointers in flat
 * lists for the start and update passes, while ownership sits in roots_ and in each object's
 * children and components. Destroy only marks and queues; FlushDestroyed tells the components,
 * prunes the flat lists and then frees the memory.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/runtime.h"

namespace engine {
namespace {

class TreeContext final : public BuildContext {
public:
    TreeContext(Scene& scene, const std::vector<std::pair<std::string, GameObject*>>& paths)
        : scene_(scene), paths_(paths) {}
    // The first match wins, so of two siblings with the same name only the earlier one can be
    // resolved.
    GameObject* Resolve(std::string_view path) const override {
        for (auto& [p, o] : paths_)
            if (p == path) return o;
        return nullptr;
    }
    Scene& scene() const override { return scene_; }

private:
    Scene& scene_;
    const std::vector<std::pair<std::string, GameObject*>>& paths_;
};

// Counts one running Instantiate or Build for Scene::IsBuilding.
class BuildScope {
public:
    // A count rather than a flag, because a creation callback may instantiate another template
    // while the outer build is still running.
    explicit BuildScope(int& depth) : depth_(depth) { ++depth_; }
    ~BuildScope() { --depth_; }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

private:
    int& depth_;
};

void CollectSubtree(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (auto& c : o.children())
        CollectSubtree(*c, out);
}

} // namespace

Scene::Scene(Runtime& runtime) : runtime_(&runtime) {}

Scene::~Scene() {
    // Tear down without lifecycle callbacks: the runtime is shutting down.
    roots_.clear();
}

// The parent link is kept twice, on the object and on its transform, and both must name the same
// node. The new object takes over the parent's active state.
GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& o = *owned;
    if (parent) {
        GameObject& p = parent->gameObject();
        o.parent_ = &p;
        o.transform_.parent_ = parent;
        o.activeInHierarchy_ = p.activeInHierarchy_;
        p.children_.push_back(std::move(owned));
    } else {
        roots_.push_back(std::move(owned));
    }
    return o;
}

void Scene::Register(Component& c) {
    components_.push_back(&c);
    const ComponentType& t = c.GetType();
    if (t.hasUpdate) updaters_.push_back(&c);
    if (t.hasLateUpdate) lateUpdaters_.push_back(&c);
}

// Takes effect once per component: created_ is set before OnCreate, so a callback that leads back
// here returns at once. A type without a start step counts as started straight away, because the
// update passes skip whatever has not started.
void Scene::RunCreation(Component& c) {
    if (c.created_ || c.destroyed_) return;
    c.created_ = true;
    c.createdFrame_ = runtime_->time().frameCount;
    if (c.GetType().hasStart)
        pendingStart_.push_back(&c);
    else
        c.started_ = true;
    c.OnCreate();
    // Tested after OnCreate, which may itself have disabled the component or deactivated its
    // object.
    if (c.enabled_ && !c.destroyed_ && c.object_->activeInHierarchy()) c.OnEnabled();
}

// A component built inactive is created here on its first activation, and RunCreation then sends
// OnEnabled itself. One that was never created gets no OnDisabled.
void Scene::ApplyActivation(const std::vector<GameObject*>& changed) {
    for (GameObject* o : changed) {
        bool active = o->activeInHierarchy_;
        // Copy: a callback may add components to this object.
        std::vector<Component*> comps;
        comps.reserve(o->components_.size());
        for (auto& c : o->components_)
            comps.push_back(c.get());
        for (Component* c : comps) {
            // A callback may flip the object's state again; the remaining components are then
            // skipped, as this change no longer holds.
            if (c->destroyed_ || o->activeInHierarchy_ != active) continue;
            if (active) {
                if (!c->created_)
                    RunCreation(*c);
                else if (c->enabled_)
                    c->OnEnabled();
            } else if (c->created_ && c->enabled_) {
                c->OnDisabled();
            }
        }
    }
}

// Makes parents before children and leaves creation to FinishBuild. The list made points into the
// template's recipes, so the template must stay unchanged until then.
GameObject& Scene::BuildNode(const TemplateNode& node, Transform* parent,
                             std::vector<std::pair<Component*, const ComponentSpec*>>& made,
                             std::vector<std::pair<std::string, GameObject*>>& paths,
                             const std::string& path) {
    GameObject& o = CreateObject(node.name, parent);
    o.activeSelf_ = node.active;
    o.activeInHierarchy_ = node.active && (!parent || parent->gameObject().activeInHierarchy_);
    o.layer_ = node.layer;
    o.transform_.SetLocalPosition(node.position);
    o.transform_.SetLocalRotation(node.rotation);
    o.transform_.SetLocalScale(node.scale);
    paths.emplace_back(path, &o);
    for (const ComponentSpec& recipe : node.components) {
        NB_ASSERT(recipe.type && recipe.type->create, "component recipe without a concrete type");
        Component& c = o.Attach(std::unique_ptr<Component>(recipe.type->create()), false);
        c.enabled_ = recipe.enabled;
        made.emplace_back(&c, &recipe);
    }
    for (const TemplateNode& child : node.children) {
        // Under "Ship" a child "Gun" gets "Ship/Gun"; under an empty path it is just "Gun".
        std::string childPath = path.empty() ? child.name : path + "/" + child.name;
        BuildNode(child, &o.transform_, made, paths, childPath);
    }
    return o;
}

// The configure steps all run before the first RunCreation here, so they can resolve nodes
// anywhere in the tree and OnCreate finds its neighbours already configured.
void Scene::FinishBuild(std::vector<std::pair<Component*, const ComponentSpec*>>& made,
                        const std::vector<std::pair<std::string, GameObject*>>& paths) {
    TreeContext ctx(*this, paths);
    for (auto& [c, recipe] : made)
        if (recipe->configure) recipe->configure(*c, ctx);
    std::vector<Component*> order;
    order.reserve(made.size());
    for (auto& [c, recipe] : made)
        order.push_back(c);
    // Lower creationPriority goes first and equals keep their tree order: A, B, C with priorities
    // 5, 1, 5 run as B, A, C.
    std::stable_sort(order.begin(), order.end(), [](Component* a, Component* b) {
        return a->GetType().creationPriority < b->GetType().creationPriority;
    });
    // Asked anew for each component, since an earlier OnCreate may have deactivated the object.
    // Those left out are created by ApplyActivation later.
    for (Component* c : order)
        if (c->object_->activeInHierarchy()) RunCreation(*c);
}

GameObject& Scene::Instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
    BuildScope building(buildDepth_);
    std::vector<std::pair<Component*, const ComponentSpec*>> made;
    std::vector<std::pair<std::string, GameObject*>> paths;
    GameObject& root = BuildNode(t.root, parent, made, paths, "");
    // The given world pose replaces the template root's position and rotation but not its scale.
    // It is set before FinishBuild so that OnCreate sees it.
    root.transform_.SetPosition(position);
    root.transform_.SetRotation(rotation);
    FinishBuild(made, paths);
    return root;
}

GameObject& Scene::Instantiate(const Template& t, Transform* parent) {
    BuildScope building(buildDepth_);
    std::vector<std::pair<Component*, const ComponentSpec*>> made;
    std::vector<std::pair<std::string, GameObject*>> paths;
    GameObject& root = BuildNode(t.root, parent, made, paths, "");
    FinishBuild(made, paths);
    return root;
}

void Scene::Build(const SceneDocument& doc) {
    BuildScope building(buildDepth_);
    std::vector<std::pair<Component*, const ComponentSpec*>> made;
    std::vector<std::pair<std::string, GameObject*>> paths;
    for (const TemplateNode& root : doc.roots)
        BuildNode(root, nullptr, made, paths, root.name);
    FinishBuild(made, paths);
}

// The whole subtree is marked, so a later request for a child is ignored. The object stays in the
// tree until FlushDestroyed takes the queue.
void Scene::Destroy(GameObject& object) {
    if (object.destroyRequested_) return;
    MarkDestroyRequested(object);
    destroyObjects_.push_back(&object);
}

void Scene::MarkDestroyRequested(GameObject& object) {
    // Marked in place rather than collected first: every bullet that lands is destroyed, and a
    // list per call would be an allocation per hit.
    object.destroyRequested_ = true;
    for (auto& child : object.children_)
        MarkDestroyRequested(*child);
}

void Scene::Destroy(Component& component) {
    if (component.destroyRequested_) return;
    component.destroyRequested_ = true;
    destroyComponents_.push_back(&component);
}

// UnloadForSceneChange looks at roots only, so the flag goes on the topmost ancestor and keeps
// that whole tree.
void Scene::KeepAcrossLoads(GameObject& object) {
    GameObject* root = &object;
    while (root->parent_)
        root = root->parent_;
    root->keepAcrossLoads_ = true;
}

GameObject* Scene::FindRoot(std::string_view name) const {
    for (auto& r : roots_)
        if (r->name() == name) return r.get();
    return nullptr;
}

// "Ship/Gun" finds the root "Ship", then "Gun" below it. Only the first root of that name is
// searched.
GameObject* Scene::FindPath(std::string_view path) const {
    auto slash = path.find('/');
    GameObject* root = FindRoot(path.substr(0, slash));
    if (!root || slash == std::string_view::npos) return root;
    Transform* t = root->transform().Find(path.substr(slash + 1));
    return t ? &t->gameObject() : nullptr;
}

void Scene::ForEachObject(const std::function<void(GameObject&)>& fn) const {
    // A snapshot, so fn may create or reparent objects without upsetting the walk; objects made by
    // fn are not visited.
    std::vector<GameObject*> all;
    for (auto& r : roots_)
        CollectSubtree(*r, all);
    for (GameObject* o : all)
        fn(*o);
}

// A component created in frame 10 starts in frame 11 at the soonest. One that is disabled or
// inactive stays in the list and is tried again at the next call.
void Scene::RunStarts(uint64_t frame) {
    const std::size_t n = pendingStart_.size();
    std::vector<Component*> keep;
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = pendingStart_[i];
        if (c->destroyed_) continue;
        if (c->createdFrame_ < frame && c->IsActiveAndEnabled()) {
            c->started_ = true;
            c->OnStart();
        } else {
            keep.push_back(c);
        }
    }
    // Components created by OnStart steps wait for the next frame.
    keep.insert(keep.end(), pendingStart_.begin() + static_cast<std::ptrdiff_t>(n),
                pendingStart_.end());
    pendingStart_.swap(keep);
}

void Scene::RunUpdates() {
    // The count is taken up front, so components registered by an OnUpdate wait for the next pass.
    // A pending destroy request is not tested, so such a component still updates until the flush.
    const std::size_t n = updaters_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // No software prefetch: components and objects come from the block pool in the order
        // they were made, which is this list's order, and the memory system streams them.
        Component* c = updaters_[i];
        // IsActiveAndEnabled spelled out: it is out of line, and this runs for every updater.
        if (c->started_ && !c->destroyed_ && c->enabled_ && c->created_ &&
            c->object_->activeInHierarchy_)
            c->OnUpdate();
    }
}

void Scene::RunLateUpdates() {
    const std::size_t n = lateUpdaters_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = lateUpdaters_[i];
        // IsActiveAndEnabled spelled out: it is out of line, and this runs for every updater.
        if (c->started_ && !c->destroyed_ && c->enabled_ && c->created_ &&
            c->object_->activeInHierarchy_)
            c->OnLateUpdate();
    }
}

bool Scene::FlushDestroyed() {
    // The work lists are the scene's and keep their capacity from frame to frame, so removing
    // objects (bullets that landed, effects that ended) allocates nothing once they have grown.
    // A flush started from inside another one (a destruction step loading a scene at once)
    // works on lists of its own.
    FlushLists nested;
    FlushLists& work = flushing_ ? nested : flushLists_;
    const bool outermost = !flushing_;
    flushing_ = true;
    // The cap of 64 rounds ends a chain of callbacks that keep requesting more; what is left stays
    // queued for the next flush.
    bool any = false;
    // Callbacks may request more destructions; keep going until none are left.
    for (int round = 0; round < 64 && (!destroyObjects_.empty() || !destroyComponents_.empty());
         ++round) {
        any = true;
        // The requests move to the work lists; the request lists take the work lists' emptied
        // buffers, ready for the callbacks' requests and the next frame's.
        std::vector<GameObject*>& objects = work.objects;
        objects.clear();
        objects.swap(destroyObjects_);
        std::vector<Component*>& comps = work.comps;
        comps.clear();
        comps.swap(destroyComponents_);

        // Only the topmost requested objects: their subtrees go with them.
        std::vector<GameObject*>& tops = work.tops;
        tops.clear();
        // If a child was requested first and its parent afterwards, both are queued. The child is
        // left out here because the parent's subtree already holds it.
        for (GameObject* o : objects)
            if (!o->parent_ || !o->parent_->destroyRequested_) tops.push_back(o);

        std::vector<GameObject*>& dying = work.dying;
        dying.clear();
        for (GameObject* top : tops)
            CollectSubtree(*top, dying);
        std::vector<Component*>& dyingComps = work.dyingComps;
        dyingComps.clear();
        for (GameObject* o : dying)
            for (auto& c : o->components_)
                dyingComps.push_back(c.get());
        for (Component* c : comps)
            if (!c->object_->destroyRequested_) dyingComps.push_back(c);

        // Callbacks run for the whole batch before the batch is marked destroyed, so components
        // that die together can still reach each other.
        for (Component* c : dyingComps) {
            // A component removed on its own, whose object a callback then requests in the same
            // round, stays in that object and comes up again with it. This keeps its callbacks
            // from running twice.
            if (c->destroyed_) continue;
            if (c->created_) {
                if (c->enabled_ && c->object_->activeInHierarchy()) c->OnDisabled();
                c->OnDestroyed();
            }
        }
        for (Component* c : dyingComps) {
            c->destroyed_ = true;
            c->token_->alive = false;
        }
        for (GameObject* o : dying)
            o->token_->alive = false;
        // The flat lists hold plain pointers, so dead entries must go before the loops below free
        // the components.
        Compact();
        runtime_->routines().Purge(true);

        for (Component* c : comps) {
            if (c->object_->destroyRequested_) continue;
            auto& list = c->object_->components_;
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [c](const auto& p) { return p.get() == c; }),
                       list.end());
        }
        for (GameObject* top : tops) {
            auto& list = top->parent_ ? top->parent_->children_ : roots_;
            auto it = std::find_if(list.begin(), list.end(),
                                   [top](const auto& p) { return p.get() == top; });
            if (it != list.end()) {
                // Moved out of the list first, so the destructors run once the list is whole
                // again.
                std::unique_ptr<GameObject> doomed = std::move(*it);
                list.erase(it);
            }
        }
    }
    if (outermost) flushing_ = false;
    return any;
}

void Scene::Compact() {
    auto dead = [](Component* c) { return c->destroyed_; };
    auto prune = [&](std::vector<Component*>& v) { std::erase_if(v, dead); };
    prune(components_);
    prune(updaters_);
    prune(lateUpdaters_);
    prune(pendingStart_);
}

// The first flush settles requests already queued, so roots they remove are gone before the
// remaining ones are gathered.
void Scene::UnloadForSceneChange() {
    FlushDestroyed();
    std::vector<GameObject*> doomed;
    for (auto& r : roots_)
        if (!r->keepAcrossLoads_) doomed.push_back(r.get());
    for (GameObject* o : doomed)
        Destroy(*o);
    FlushDestroyed();
}

} // namespace engine
