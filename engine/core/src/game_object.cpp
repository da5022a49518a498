/*
 * Keeps a node's active state in step with its ancestors, wires components to their node, and
 * tears the subtree down in a fixed order. Activation changes are gathered over the whole subtree
 * first and handed to the scene in one batch.
 */
#include "engine/core/game_object.h"

#include "engine/core/runtime.h"
#include "engine/core/scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name)
    : transform_(*this), scene_(&scene), name_(std::move(name)), token_(MakeLifeToken()) {}

GameObject::~GameObject() {
    token_->alive = false;
    // Children first, then components, so a component never outlives the node it sits on.
    children_.clear();
    components_.clear();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    std::vector<GameObject*> changed;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true, changed);
    scene_->ApplyActivation(changed);
}

// Stops where the effective state stays the same, since nothing below can change either. Switching
// on a node under an inactive parent therefore reports nothing. Parents are listed before their
// children.
void GameObject::RefreshActive(bool parentActive, std::vector<GameObject*>& changed) {
    bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    changed.push_back(this);
    for (auto& child : children_)
        child->RefreshActive(now, changed);
}

Component& GameObject::Attach(std::unique_ptr<Component> component, bool runCreation) {
    Component* c = component.get();
    c->object_ = this;
    c->transform_ = &transform_;
    c->runtime_ = &scene_->runtime();
    c->time_ = &c->runtime_->time();
    components_.push_back(std::move(component));
    // The back pointers must be set by now, as registration and creation receive the component.
    scene_->Register(*c);
    if (runCreation && activeInHierarchy_) scene_->RunCreation(*c);
    return *c;
}

} // namespace engine
