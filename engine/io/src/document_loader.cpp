/*
 * Turns a parsed JSON document into a template, a scene or a data asset, or returns the first
 * error with its place. DocumentReader walks the objects recursively, puts a copy of a nested
 * template's tree where an instance stands, and wraps component fields in configure functions that
 * run later, at build time. An object path may name an object that comes further on, so paths are
 * only collected during the walk; CheckPaths must run after the last ReadObject, on the finished
 * tree. Since counts and paths pile up in the reader, one reader serves one document.
 */
#include "document_loader.h"

#include <cmath>

#include "engine/io/type_registry.h"

#include <algorithm>

namespace engine::detail {
namespace {

// An empty side adds no slash: Join("", "hull") and Join("hull", "") both give "hull". The second
// case arises when a nested template refers to its own root.
std::string Join(std::string_view parent, std::string_view name) {
    if (parent.empty()) return std::string(name);
    if (name.empty()) return std::string(parent);
    return std::string(parent) + "/" + std::string(name);
}

// Counts the node itself too, so the result is at least 1.
std::size_t CountObjects(const TemplateNode& node) {
    std::size_t n = 1;
    for (const TemplateNode& c : node.children)
        n += CountObjects(c);
    return n;
}

// A nested template's recipes ask for objects relative to that template's root. Once it is placed
// at "fleet/ship_1", a request for "gun" has to mean "fleet/ship_1/gun", so each recipe is wrapped
// to run in a context that knows the prefix. Templates nested several levels deep collect one
// wrapper per level.
void PrefixConfigures(TemplateNode& node, const std::string& prefix) {
    for (ComponentSpec& recipe : node.components) {
        if (!recipe.configure) continue;
        // The old function is moved into the lambda before the lambda is assigned over it, so
        // nothing is lost. The prefix is copied because the recipe outlives this call.
        recipe.configure = [inner = std::move(recipe.configure), prefix](Component& c,
                                                                         const BuildContext& b) {
            PrefixedBuildContext scoped(b, prefix);
            inner(c, scoped);
        };
    }
    for (TemplateNode& child : node.children)
        PrefixConfigures(child, prefix);
}

// An error with a file arose inside the nested document and keeps its place; one without concerns
// the reference and is moved to where that is written.
ContentError Relocated(ContentError error, const JsonReader& at) {
    if (!error.file.empty()) return error;
    return at.Error(std::move(error.message));
}

ContentError At(const JsonReader& where, std::string message) {
    return where.Error(std::move(message));
}

// Result of walking a path through a tree.
struct Lookup {
    const TemplateNode* node = nullptr;
    std::string ambiguous;              // the prefix that names several objects, when ambiguous
    std::string missing;                // the prefix that names no object, when not found
    std::size_t count = 0;              // how many objects the ambiguous prefix names
    // These are views into the searched tree, so a Lookup must not outlive the tree or a renaming
    // in it.
    std::vector<std::string_view> here; // names available where the walk stopped
};

// Decides which keys are allowed and how an object's path is formed; ReadObject holds both rules.
enum class ObjectMode { TemplateRoot, SceneRoot, Child };

// ctx_, objects_ and nested_ grow over all ReadObject calls, so the roots of a scene share one
// object limit and one set of path checks.
class DocumentReader {
public:
    // `loadNested` may be empty where no object can be read (data assets).
    DocumentReader(AssetDatabase& db, bool objectRefs, NestedTemplateLoader loadNested = {})
        : loadNested_(std::move(loadNested)) {
        // Only the address is kept, so the database must outlive the reader.
        ctx_.assets = &db;
        ctx_.allowObjectRefs = objectRefs;
    }

    // Lets a data asset's fields be read with the same settings although it has no objects to
    // walk.
    ReadContext& context() { return ctx_; }

    // parentPath is the path of the enclosing object in this document's frame and is ignored for
    // roots. It is passed down so that an instance at any depth knows where it stands.
    Result<TemplateNode> ReadObject(const JsonReader& r, const std::string& parentPath,
                                    ObjectMode mode) {
        if (auto k = r.Expect(JsonKind::Object); !k) return k.error();
        // Tested before the key check, so an instance is judged by its own set of keys and an
        // instance at a template's root gets a specific message instead of a complaint about an
        // unknown key.
        if (r.Field("template").IsPresent()) {
            if (mode == ObjectMode::TemplateRoot)
                return r.Field("template")
                    .KeyError(
                        "the root of a template cannot be an instance of another template; make it "
                        "an object and place the instance among its children");
            return ReadInstance(r, parentPath, mode);
        }
        static constexpr std::string_view kTemplateKeys[] = {"kind",  "name",       "active",
                                                             "layer", "position",   "rotation",
                                                             "scale", "components", "children"};
        std::span<const std::string_view> keys(kTemplateKeys);
        // Drops "kind", which only the root of a template carries. This relies on "kind" staying
        // first in the array.
        if (mode != ObjectMode::TemplateRoot) keys = keys.subspan(1);
        if (auto only = r.ExpectOnly(keys); !only) return only.error();

        TemplateNode node;
        if (auto n = ReadName(r.Field("name"), node.name); !n) return n.error();
        if (auto t = ReadPlacement(r, node); !t) return t.error();
        // Counts only this object, as children count themselves when they are read. Doing it
        // before them stops an oversized document early.
        if (auto c = CountObject(r, 1); !c) return c.error();

        // A child "hull" under the root "ship" has the path "hull" in a template but "ship/hull"
        // in a scene, because a scene has several roots to tell apart.
        const std::string path = mode == ObjectMode::TemplateRoot ? std::string()
                                 : mode == ObjectMode::SceneRoot  ? node.name
                                                                  : Join(parentPath, node.name);
        const JsonReader componentsReader = r.Field("components");
        auto components = componentsReader.ElementCountOrZero();
        if (!components) return components.error();
        for (std::size_t i = 0; i < components.value(); ++i) {
            const JsonReader c = componentsReader.Index(i);
            auto recipe = ReadComponent(c);
            if (!recipe) return recipe.error();
            node.components.push_back(std::move(recipe).value());
        }
        const JsonReader childrenReader = r.Field("children");
        auto children = childrenReader.ElementCountOrZero();
        if (!children) return children.error();
        for (std::size_t i = 0; i < children.value(); ++i) {
            const JsonReader c = childrenReader.Index(i);
            auto child = ReadObject(c, path, ObjectMode::Child);
            if (!child) return child.error();
            node.children.push_back(std::move(child).value());
        }
        return node;
    }

    // Verifies every object path read so far against the finished tree: `roots` is the template
    // root (paths relative to it) or the scene's root objects (paths start with a root name).
    Result<void> CheckPaths(std::span<const TemplateNode> roots, bool scene) {
        // These are the paths written in this document's own fields, overrides included, so a
        // missing object or component is an error here.
        for (const ReadContext::PathCheck& check : ctx_.pathChecks) {
            Lookup found = Find(roots, scene, check.path);
            // Must come before the test of found.node, which is null for an ambiguous path too and
            // would report it as missing.
            if (!found.ambiguous.empty())
                return At(check.where, "the path " + Quoted(check.path) + " is ambiguous: " +
                                           std::to_string(found.count) + " objects are at " +
                                           Quoted(found.ambiguous) + "; give them distinct names");
            if (!found.node) {
                std::string message = "no object at path " + Quoted(check.path);
                // For "hull/gun/tip" where "hull" has no "gun", the message adds that "hull/gun"
                // does not exist. When the last segment is the missing one, this would only repeat
                // the path.
                if (found.missing != check.path)
                    message += " (" + Quoted(found.missing) + " does not exist)";
                // Compares the segment that failed with the names at the level where the walk
                // stopped, not with the whole tree.
                if (auto near = ClosestName(LastSegment(found.missing), found.here); !near.empty())
                    message += " (did you mean " + Quoted(near) + "?)";
                return At(check.where, message);
            }
            if (check.component) {
                // IsA also accepts a component whose type derives from the wanted one.
                bool has = std::any_of(
                    found.node->components.begin(), found.node->components.end(),
                    [&](const ComponentSpec& s) { return s.type->IsA(*check.component); });
                if (!has)
                    return At(check.where, "the object at " + Quoted(check.path) + " has no " +
                                               check.component->name + " component");
            }
        }
        // Only ambiguity is looked for here, since missing objects were ruled out when the nested
        // template was read and placing it removes none. Its surroundings can still clash: with
        // two instances named "ship_1", the path "ship_1/gun" no longer names one object.
        for (const NestedPath& nested : nested_) {
            Lookup found = Find(roots, scene, nested.path);
            if (!found.ambiguous.empty())
                return At(nested.where,
                          "the template " + Quoted(nested.source) + " placed here refers to " +
                              Quoted(nested.inner.empty() ? "its root" : nested.inner) + ", but " +
                              std::to_string(found.count) + " objects are at " +
                              Quoted(found.ambiguous) + "; give them distinct names");
        }
        return {};
    }

    // Every path this document refers to, its nested templates' included.
    std::vector<std::string> ReferencedPaths() const {
        // Paths from own fields and from nested templates are all in this document's frame by now,
        // so a document that places this one needs just one further prefix.
        std::vector<std::string> out;
        for (const ReadContext::PathCheck& c : ctx_.pathChecks)
            out.push_back(c.path);
        for (const NestedPath& n : nested_)
            out.push_back(n.path);
        // unique drops only neighbours that are equal, so the list must be sorted first.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

private:
    struct NestedPath {
        std::string path;   // in this document's frame
        std::string inner;  // in the nested template's frame
        std::string source; // the nested template
        JsonReader where;   // the reference to it
    };

    static std::string_view LastSegment(std::string_view path) {
        auto slash = path.rfind('/');
        return slash == std::string_view::npos ? path : path.substr(slash + 1);
    }

    // Walks the path one segment at a time. In a template the walk starts at roots[0], which must
    // exist, and the first segment names one of its children; in a scene the first segment names a
    // root. A null node in the result means missing or ambiguous, and `ambiguous` is non-empty
    // only in the second case.
    static Lookup Find(std::span<const TemplateNode> roots, bool scene, std::string_view path) {
        Lookup out;
        std::size_t start = 0;
        const TemplateNode* current = nullptr;
        if (!scene) {
            current = &roots[0];
            if (path.empty()) {
                out.node = current;
                return out;
            }
        } else if (path.empty()) {
            // The empty path names nothing in a scene. `missing` stays empty as well, so callers
            // must go by node; the root names are offered as candidates.
            out.missing = std::string(path);
            for (const TemplateNode& r : roots)
                out.here.push_back(r.name);
            return out;
        }
        while (true) {
            std::size_t end = path.find('/', start);
            // For the last segment end is npos and the length is far too large; substr cuts it to
            // what is left.
            std::string_view segment = path.substr(start, end - start);
            // current is null only for the first segment of a scene path.
            const std::span<const TemplateNode> level =
                current ? std::span<const TemplateNode>(current->children) : roots;
            const TemplateNode* match = nullptr;
            std::size_t count = 0;
            // Goes through the whole level even after a match, because the number of equal names
            // decides whether the path is ambiguous.
            for (const TemplateNode& n : level)
                if (n.name == segment) {
                    if (!match) match = &n;
                    ++count;
                }
            // The segments before this one matched, so none of them was empty.
            auto walked = [&] {
                // For "a/b/c" at the segment "b", start is 2, so the part before it is substr(0,
                // 1) = "a" and the result is "a/b". The minus 1 leaves out the slash.
                return Join(start == 0 ? std::string_view() : path.substr(0, start - 1), segment);
            };
            // An empty segment, as in "a//b" or after a trailing slash, counts as missing whatever
            // the objects are called.
            if (count == 0 || segment.empty()) {
                out.missing = walked();
                for (const TemplateNode& n : level)
                    out.here.push_back(n.name);
                return out;
            }
            // A duplicate halfway along stops the walk too, even if just one of the objects holds
            // the rest of the path.
            if (count > 1) {
                out.ambiguous = walked();
                out.count = count;
                return out;
            }
            current = match;
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
        out.node = current;
        return out;
    }

    // Adds before it compares, so exactly kMaxDocumentObjects objects are still accepted. An
    // instance passes the size of its whole tree.
    Result<void> CountObject(const JsonReader& at, std::size_t n) {
        objects_ += n;
        if (objects_ > kMaxDocumentObjects)
            return at.Error("the document holds more than " + std::to_string(kMaxDocumentObjects) +
                            " objects once its nested templates are placed");
        return {};
    }

    // Without a "name" the node keeps what it has: the default for a plain object, the template's
    // root name for an instance.
    static Result<void> ReadName(const JsonReader& r, std::string& name) {
        if (!r.IsPresent()) return {};
        auto n = r.String();
        if (!n) return n.error();
        if (n.value().empty()) return r.Error("an object name cannot be empty");
        if (n.value().find('/') != std::string::npos)
            return r.Error("object names cannot contain '/' (it separates the names of a path)");
        name = std::move(n).value();
        return {};
    }

    // "active", "layer", "position", "rotation" and "scale", where present.
    static Result<void> ReadPlacement(const JsonReader& r, TemplateNode& node) {
        // Absent keys leave the node as it is, which lets one function serve new objects,
        // instances and overrides. A value that is present replaces the old one and is not
        // combined with it: an instance's position takes the place of the template root's.
        auto active = r.Field("active").BoolOr(node.active);
        if (!active) return active.error();
        node.active = active.value();
        JsonReader layerReader = r.Field("layer");
        auto layer = layerReader.IntOr(node.layer);
        if (!layer) return layer.error();
        if (layer.value() < 0 || layer.value() > 31)
            return layerReader.Error("a layer goes from 0 to 31, found " +
                                     std::to_string(layer.value()));
        node.layer = layer.value();
        if (JsonReader p = r.Field("position"); p.IsPresent()) {
            auto v = ReadVec3(p);
            if (!v) return v.error();
            node.position = v.value();
        }
        if (JsonReader p = r.Field("rotation"); p.IsPresent()) {
            auto v = ReadVec3(p);
            if (!v) return v.error();
            // The document gives three Euler angles, while the node stores a quaternion.
            node.rotation = EulerToQuat(v.value());
        }
        if (JsonReader p = r.Field("scale"); p.IsPresent()) {
            auto v = ReadVec3(p);
            if (!v) return v.error();
            // Beyond this an object is a mistake (a typo in the exponent), and its transform's
            // arithmetic would lose all precision.
            constexpr float kMaxScale = 10000.0f;
            for (float c : {v.value().x, v.value().y, v.value().z})
                if (!(std::abs(c) <= kMaxScale))
                    return p.Error("a scale goes from -" + FormatFloat(kMaxScale) + " to " +
                                   FormatFloat(kMaxScale) + " on each axis, found " +
                                   FormatFloat(c));
            node.scale = v.value();
        }
        return {};
    }

    static Result<const ComponentTypeInfo*> ReadComponentType(const JsonReader& r) {
        auto name = r.String();
        if (!name) return name.error();
        const ComponentTypeInfo* info = TypeRegistry::FindComponent(name.value());
        if (!info) return r.Error(TypeRegistry::UnknownComponentMessage(name.value()));
        return info;
    }

    // Runs the validators of the recipe's type chain on a detached, configured instance.
    static Result<void> Validate(const ComponentSpec& recipe, const JsonReader& fields) {
        // The probe is configured with the complete recipe, so validators see defaults and, for an
        // override, the nested template's values together with the new ones. `fields` is passed
        // along so that a validator can point at the place in the document.
        std::span<const ComponentTypeInfo* const> chain =
            TypeRegistry::RegisteredChain(*recipe.type);
        // Saves creating and configuring a component when no type in the chain has a validator.
        if (std::none_of(chain.begin(), chain.end(),
                         [](const ComponentTypeInfo* i) { return i->validate != nullptr; }))
            return {};
        std::unique_ptr<Component> probe(recipe.type->create());
        if (recipe.configure) recipe.configure(*probe, DetachedBuildContext());
        // Validators run in chain order and the first failure ends the check.
        for (const ComponentTypeInfo* info : chain)
            if (info->validate)
                if (auto v = info->validate(*probe, fields); !v) return v;
        return {};
    }

    // Yields a recipe, not a component: the type, the enabled flag and a function that sets the
    // fields each time an object is built.
    Result<ComponentSpec> ReadComponent(const JsonReader& r) {
        if (auto k = r.Expect(JsonKind::Object); !k) return k.error();
        if (auto only = r.ExpectOnly({"type", "enabled", "fields"}); !only) return only.error();
        auto info = ReadComponentType(r.Field("type"));
        if (!info) return info.error();
        const ComponentType& type = *info.value()->type;
        // A type without a create function is abstract. Refusing it here is what lets Validate
        // call create without a test.
        if (!type.create)
            return r.Field("type").Error("component type " + Quoted(type.name) +
                                         " is abstract; use one of the types derived from it");
        ComponentSpec recipe;
        recipe.type = &type;
        auto enabled = r.Field("enabled").BoolOr(true);
        if (!enabled) return enabled.error();
        recipe.enabled = enabled.value();
        std::span<const FieldTable* const> tables = TypeRegistry::RegisteredFieldChain(type);
        JsonReader fields = r.Field("fields");
        auto set = ReadFields(tables, fields, ctx_);
        if (!set) return set.error();
        // The setter works on an untyped pointer, so the recipe must be run only on a component of
        // the type whose field tables it was read with.
        recipe.configure = [s = std::move(set).value()](Component& c, const BuildContext& b) {
            s(static_cast<void*>(&c), b);
        };
        if (auto v = Validate(recipe, fields); !v) return v.error();
        return recipe;
    }

    // The order of the steps matters: the copy is counted, named and placed, then its recipes are
    // prefixed, and only then are the overrides applied.
    Result<TemplateNode> ReadInstance(const JsonReader& r, const std::string& parentPath,
                                      ObjectMode mode) {
        // "components" and "children" are not accepted on an instance; its content is changed
        // through "overrides".
        if (auto only = r.ExpectOnly({"template", "name", "active", "layer", "position", "rotation",
                                      "scale", "overrides"});
            !only)
            return only.error();
        JsonReader refReader = r.Field("template");
        auto ref = refReader.String();
        if (!ref) return ref.error();
        // Set by the loader on success, to a list that the loader's owner keeps; it is only
        // borrowed here.
        const std::vector<std::string>* innerPaths = nullptr;
        auto nested = loadNested_(ref.value(), &innerPaths);
        if (!nested) return Relocated(nested.error(), refReader);

        // A copy, because the loaded template is shared. The name, placement and overrides below
        // must affect this instance alone.
        TemplateNode node = nested.value()->root;
        // Counts every placement: a template of 40 objects placed three times adds 120.
        if (auto c = CountObject(r, CountObjects(node)); !c) return c.error();
        if (auto n = ReadName(r.Field("name"), node.name); !n) return n.error();
        if (auto t = ReadPlacement(r, node); !t) return t.error();
        // Has to follow ReadName, since the name given here may replace the template's.
        // TemplateRoot cannot occur, as ReadObject refuses it earlier.
        const std::string path =
            mode == ObjectMode::SceneRoot ? node.name : Join(parentPath, node.name);
        // Must come before the overrides. Their fields are written in this document and use its
        // paths, so a prefix on them would point to the wrong place.
        PrefixConfigures(node, path);
        // For an instance at "fleet/ship_1", the inner path "gun" is noted as "fleet/ship_1/gun",
        // and an empty one, the template's root, as "fleet/ship_1". CheckPaths looks at them once
        // the tree is complete.
        for (const std::string& inner : *innerPaths)
            nested_.push_back({Join(path, inner), inner, ref.value(), refReader});

        const JsonReader overridesReader = r.Field("overrides");
        auto overrides = overridesReader.ElementCountOrZero();
        if (!overrides) return overrides.error();
        // Applied in document order, so when two overrides set the same thing the later one wins.
        for (std::size_t i = 0; i < overrides.value(); ++i) {
            const JsonReader o = overridesReader.Index(i);
            if (auto applied = ApplyOverride(o, node, ref.value()); !applied)
                return applied.error();
        }
        return node;
    }

    // Changes the instance in place. A failure can leave it partly changed, which does no harm
    // because the caller then gives up the whole node.
    Result<void> ApplyOverride(const JsonReader& o, TemplateNode& instance,
                               const std::string& source) {
        if (auto k = o.Expect(JsonKind::Object); !k) return k;
        if (auto only = o.ExpectOnly(
                {"path", "active", "layer", "position", "rotation", "scale", "components"});
            !only)
            return only;
        JsonReader pathReader = o.Field("path");
        // An override without a "path" applies to the root of the instance.
        auto path = pathReader.StringOr("");
        if (!path) return path.error();
        // Paths inside the instance are relative to its root, whatever it is named here.
        Lookup found = FindInside(instance, path.value());
        // Covers both a missing and an ambiguous path; `ambiguous` tells which message fits.
        if (!found.node) {
            std::string message;
            if (!found.ambiguous.empty())
                message = "the path " + Quoted(path.value()) + " is ambiguous inside " +
                          Quoted(source) + ": " + std::to_string(found.count) + " objects are at " +
                          Quoted(found.ambiguous);
            else {
                message =
                    "the template " + Quoted(source) + " has no object at " + Quoted(path.value());
                if (auto near = ClosestName(LastSegment(found.missing), found.here); !near.empty())
                    message += " (did you mean " + Quoted(near) + "?)";
            }
            return pathReader.Error(message);
        }
        // Find returns only const nodes, but this one lies inside `instance`, which is not const,
        // so writing through the cast is well defined.
        TemplateNode& target = const_cast<TemplateNode&>(*found.node);
        if (auto t = ReadPlacement(o, target); !t) return t;

        const JsonReader componentsReader = o.Field("components");
        auto components = componentsReader.ElementCountOrZero();
        if (!components) return components.error();
        for (std::size_t i = 0; i < components.value(); ++i) {
            const JsonReader c = componentsReader.Index(i);
            if (auto k = c.Expect(JsonKind::Object); !k) return k;
            if (auto only = c.ExpectOnly({"type", "index", "enabled", "fields"}); !only)
                return only;
            JsonReader typeReader = c.Field("type");
            auto info = ReadComponentType(typeReader);
            if (!info) return info.error();
            const ComponentType* type = info.value()->type;
            JsonReader indexReader = c.Field("index");
            auto index = indexReader.IntOr(0);
            if (!index) return index.error();
            if (index.value() < 0)
                return indexReader.Error("a component index counts from 0, found " +
                                         std::to_string(index.value()));
            ComponentSpec* recipe = nullptr;
            int seen = 0;
            // The index counts components of this exact type only: in Gun, Light, Gun, index 1 of
            // Gun is the third entry. A derived type does not match, unlike in CheckPaths. The
            // loop does not stop at the hit, and when there is none `seen` holds the total for the
            // message.
            for (ComponentSpec& s : target.components)
                if (s.type == type && seen++ == index.value()) recipe = &s;
            if (!recipe) {
                std::string where = path.value().empty() ? "the root" : Quoted(path.value());
                return typeReader.Error(
                    seen == 0
                        ? where + " of " + Quoted(source) + " has no " + type->name + " component"
                        : where + " of " + Quoted(source) + " has " + std::to_string(seen) + " " +
                              type->name + " component(s); index " + std::to_string(index.value()) +
                              " does not exist");
            }
            // Falls back to the recipe's current flag, not to true, so an override that leaves it
            // out does not switch a disabled component on.
            auto enabled = c.Field("enabled").BoolOr(recipe->enabled);
            if (!enabled) return enabled.error();
            recipe->enabled = enabled.value();
            JsonReader fields = c.Field("fields");
            auto set = ReadFields(TypeRegistry::RegisteredFieldChain(*type), fields, ctx_);
            if (!set) return set.error();
            // The earlier function runs first and the override's setter second, so the override
            // wins for the fields it names and the others keep the template's values. The inner
            // one carries its own prefix, while the setter gets the plain context of this
            // document.
            recipe->configure = [inner = std::move(recipe->configure), s = std::move(set).value()](
                                    Component& comp, const BuildContext& b) {
                if (inner) inner(comp, b);
                s(static_cast<void*>(&comp), b);
            };
            // Repeated because values that were valid in the template may not be valid in
            // combination with the overridden ones.
            if (auto v = Validate(*recipe, fields); !v) return v;
        }
        return {};
    }

    static Lookup FindInside(const TemplateNode& instance, std::string_view path) {
        if (path.empty()) {
            Lookup out;
            out.node = &instance;
            return out;
        }
        // The instance goes in as a template root, so its own name is not part of the path.
        return Find(std::span<const TemplateNode>(&instance, 1), false, path);
    }

    ReadContext ctx_;
    // Includes the objects of nested templates, each placement counted.
    std::size_t objects_ = 0;
    // Filled by ReadInstance and read by CheckPaths and ReferencedPaths.
    std::vector<NestedPath> nested_;
    NestedTemplateLoader loadNested_;
};

} // namespace

// Looks at "kind" alone; the reader for that kind checks the remaining keys.
Result<DocumentKind> ReadDocumentKind(const JsonDocument& doc) {
    JsonReader root(doc);
    if (auto k = root.Expect(JsonKind::Object); !k) return k.error();
    JsonReader kind = root.Field("kind");
    if (!kind.IsPresent())
        return root.Error("missing field \"kind\": a document starts with \"kind\": "
                          "\"template\", \"scene\" or \"asset\"");
    auto k = kind.Enum({"template", "scene", "asset"});
    if (!k) return k.error();
    // The value is the position in the list passed to Enum, so the cases and that list must keep
    // the same order.
    switch (k.value()) {
    case 0:
        return DocumentKind::Template;
    case 1:
        return DocumentKind::Scene;
    default:
        return DocumentKind::Asset;
    }
}

// The paths are checked on the tree in its final place and then handed out with the template, so
// that a document placing it can check them again.
Result<TemplateRead> ReadTemplateDocument(const JsonDocument& doc, std::string source,
                                          AssetDatabase& db,
                                          const NestedTemplateLoader& loadNested) {
    DocumentReader reader(db, true, loadNested);
    auto root = reader.ReadObject(JsonReader(doc), "", ObjectMode::TemplateRoot);
    if (!root) return root.error();
    TemplateRead out;
    out.templ.source = std::move(source);
    out.templ.root = std::move(root).value();
    if (auto paths = reader.CheckPaths(std::span<const TemplateNode>(&out.templ.root, 1), false);
        !paths)
        return paths.error();
    out.paths = reader.ReferencedPaths();
    return out;
}

Result<SceneDocument> ReadSceneDocument(const JsonDocument& doc, AssetDatabase& db,
                                        const NestedTemplateLoader& loadNested) {
    JsonReader root(doc);
    if (auto only = root.ExpectOnly({"kind", "name", "objects"}); !only) return only.error();
    SceneDocument scene;
    JsonReader nameReader = root.Field("name");
    auto name = nameReader.String();
    if (!name) return name.error();
    if (name.value().empty()) return nameReader.Error("a scene name cannot be empty");
    scene.name = std::move(name).value();
    // A single reader for all the roots, so that the object limit covers the scene as a whole.
    DocumentReader reader(db, true, loadNested);
    const JsonReader objectsReader = root.Field("objects");
    auto objects = objectsReader.ElementCountOrZero();
    if (!objects) return objects.error();
    for (std::size_t i = 0; i < objects.value(); ++i) {
        const JsonReader o = objectsReader.Index(i);
        auto node = reader.ReadObject(o, "", ObjectMode::SceneRoot);
        if (!node) return node.error();
        scene.roots.push_back(std::move(node).value());
    }
    // Waits until all roots are read, because a component in the first may refer to an object in
    // the last.
    if (auto paths = reader.CheckPaths(scene.roots, true); !paths) return paths.error();
    return scene;
}

Result<std::shared_ptr<DataAsset>> ReadDataAssetDocument(const JsonDocument& doc,
                                                         std::string source, AssetDatabase& db) {
    JsonReader root(doc);
    if (auto only = root.ExpectOnly({"kind", "type", "fields"}); !only) return only.error();
    JsonReader typeReader = root.Field("type");
    auto typeName = typeReader.String();
    if (!typeName) return typeName.error();
    const DataAssetTypeInfo* info = TypeRegistry::FindDataAsset(typeName.value());
    if (!info) return typeReader.Error(TypeRegistry::UnknownDataAssetMessage(typeName.value()));
    // No loader and no object references: a data asset has no tree in which a path could be looked
    // up.
    DocumentReader reader(db, false);
    JsonReader fields = root.Field("fields");
    const FieldTable* table = info->fields;
    auto set = ReadFields({&table, 1}, fields, reader.context());
    if (!set) return set.error();
    std::shared_ptr<DataAsset> asset = info->create();
    // Unlike a component's, these fields are set at once, so the asset is complete when it is
    // returned.
    set.value()(static_cast<void*>(asset.get()), DetachedBuildContext());
    asset->SetSource(std::move(source), info->name);
    // Runs last, when the fields and the source are both set.
    if (info->validate)
        if (auto v = info->validate(*asset, fields); !v) return v.error();
    return asset;
}

} // namespace engine::detail
