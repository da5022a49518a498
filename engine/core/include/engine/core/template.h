#pragma once
// Templates and scene documents: object trees described as data, built into live objects.
//
// A TemplateNode describes one object (name, active flag, layer, local transform, components,
// children). Each ComponentSpec names a component type and carries a `configure` step that sets
// the component's fields; configure steps run after every object of the tree exists, so they
// can resolve references to other objects of the same tree by path (BuildContext::Resolve).
// The asset loader produces these trees from documents; tests build them in code.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class GameObject;
class Scene;

/// Maps paths of a tree being built to the objects made for them. A path is a list of object
/// names joined by "/", relative to the tree's root ("" is the root itself); in a scene
/// document the first name is a root object's name.
class BuildContext {
public:
    virtual ~BuildContext() = default;
    /// The object built for `path`, or null if there is none.
    virtual GameObject* Resolve(std::string_view path) const = 0;
    virtual Scene& scene() const = 0;
};

struct ComponentSpec {
    const ComponentType* type = nullptr;
    bool enabled = true;
    /// Sets the component's fields; may be empty.
    std::function<void(Component&, const BuildContext&)> configure;

    /// A recipe for a component of type T with an optional typed configure step.
    template <class T>
    static ComponentSpec Of(std::function<void(T&, const BuildContext&)> configure = {}) {
        ComponentSpec s;
        s.type = &T::StaticType();
        if (configure)
            s.configure = [configure](Component& c, const BuildContext& ctx) {
                configure(static_cast<T&>(c), ctx);
            };
        return s;
    }
};

struct TemplateNode {
    std::string name = "Object";
    bool active = true;
    int layer = 0;
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
    std::vector<ComponentSpec> components;
    std::vector<TemplateNode> children;
};

/// An object template: one root node. Shared, immutable once loaded.
struct Template {
    std::string source; // where it came from (asset path), for messages
    TemplateNode root;
};

/// A scene: its name and its root objects, built in document order.
struct SceneDocument {
    std::string name;
    std::vector<TemplateNode> roots;
};

using TemplatePtr = std::shared_ptr<const Template>;

} // namespace engine
