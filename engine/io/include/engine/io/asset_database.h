#pragma once
// The asset database: the assets folder, the cache of loaded documents and the loaders for
// templates, scenes and data assets.
//
// Every document is a JSON object whose "kind" says what it is:
//   {"kind": "template", <object>}                         an object tree (the root is the
//                                                          document itself)
//   {"kind": "scene", "name": "MainScene", "objects": [<object>, ...]}
//   {"kind": "asset", "type": "GameConfig", "fields": {...}}
// An object: {"name": "Gun", "active": true, "layer": 0 (0..31), "position": [x, y, z],
//   "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z], "components": [{"type": "Level",
//   "enabled": true, "fields": {...}}], "children": [<object or instance>, ...]}; everything but
//   the name may be left out (name "Object", active, layer 0, no offset, no rotation, scale 1).
// An instance of another template, in "children" or "objects": {"template": "templates/x.json",
//   "name", "active", "layer", "position", "rotation", "scale" (each replacing the nested root's
//   own), "overrides": [{"path": "Hull/Gun" (inside the nested template; "" its root),
//   "active", "layer", "position", "rotation", "scale", "components": [{"type": "EnemyGun",
//   "index": 0 (the n-th of that type on the object), "enabled", "fields": {...}}]}]}.
//   Overridden fields replace the nested template's values (a record merges field by field, a
//   list is replaced whole). References inside the nested template stay relative to its root;
//   references written in an override are relative to the document that holds the override.
//
// Loading is all or nothing: a document with any problem yields the first problem as a
// ContentError (file, line, column, JSON path, what is wrong) and nothing of it is kept. Loaded
// documents are cached by reference and shared read-only. Problems with a referenced document
// are reported at their own place (a missing file at the reference), and cycles of references
// and chains of documents more than kMaxNestingDepth deep are errors. Main thread only.

#include "engine/core/runtime.h"
#include "engine/core/template.h"
#include "engine/io/asset_path.h"
#include "engine/io/content_error.h"
#include "engine/io/data_asset.h"
#include "engine/io/document_kind.h"
#include "engine/io/fields.h"
#include "engine/io/json_document.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using ScenePtr = std::shared_ptr<const SceneDocument>;
using DataAssetPtr = std::shared_ptr<const DataAsset>;

class AssetDatabase {
public:
    /// How many documents may be open inside one another (nested templates, references).
    static constexpr int kMaxNestingDepth = 16;

    /// A database over the assets folder `root` (which need not exist yet).
    explicit AssetDatabase(std::filesystem::path root);
    AssetDatabase(const AssetDatabase&) = delete;
    AssetDatabase& operator=(const AssetDatabase&) = delete;

    /// The assets folder.
    const AssetRoot& root() const { return root_; }

    /// The template at `reference` ("templates/ships/ship_1.json"), loaded once and cached.
    Result<TemplatePtr> LoadTemplate(std::string_view reference);
    /// The scene at `reference`.
    Result<ScenePtr> LoadScene(std::string_view reference);
    /// The data asset at `reference`, whatever its type.
    Result<DataAssetPtr> LoadAsset(std::string_view reference);
    /// The data asset at `reference`, which must be a T.
    template <class T> Result<std::shared_ptr<const T>> LoadAsset(std::string_view reference) {
        auto any = LoadAssetOfType(reference, FieldsOf<T>().Name());
        if (!any) return any.error();
        return std::static_pointer_cast<const T>(std::move(any).value());
    }
    /// Loads the document at `reference`, whatever it is, and says what it was.
    Result<DocumentKind> LoadAny(std::string_view reference);

    // Documents given as text (tools, tests, fuzzing): not cached; references inside them are
    // loaded from the assets folder as usual. `displayName` names the text in errors.
    /// A template from text.
    Result<TemplatePtr> ParseTemplate(std::string_view text, std::string displayName);
    /// A scene from text.
    Result<ScenePtr> ParseScene(std::string_view text, std::string displayName);
    /// A data asset from text.
    Result<DataAssetPtr> ParseAsset(std::string_view text, std::string displayName);
    /// Whatever document the text is.
    Result<DocumentKind> ParseAny(std::string_view text, std::string displayName);

    /// A scene source for Runtime::RegisterScene that loads `reference` (the database must
    /// outlive the runtime's use of it); a failed load reports the error's text.
    SceneSource SceneSourceFor(std::string reference);

    /// Forgets every cached document (assets edited on disk are read again).
    void ClearCache();

    // Used by field codecs and the document reader.
    /// LoadTemplate, also returning the object paths the template refers to (relative to its
    /// root), so a document nesting it can check they stay unambiguous.
    Result<TemplatePtr> LoadTemplateWithPaths(std::string_view reference,
                                              const std::vector<std::string>** paths);
    /// The data asset at `reference`, which must be of the registered type `typeName`.
    Result<DataAssetPtr> LoadAssetOfType(std::string_view reference, std::string_view typeName);

private:
    struct Loaded {
        DocumentKind kind{};
        TemplatePtr templ;
        ScenePtr scene;
        DataAssetPtr asset;
        std::vector<std::string> paths; // object paths a template refers to
    };

    Result<const Loaded*> Load(std::string_view reference);
    Result<Loaded> ReadDocument(const JsonDocument& doc, const std::string& source);

    AssetRoot root_;
    std::map<std::string, Loaded, std::less<>> cache_;
    std::vector<std::string> loading_; // references being loaded, outermost first
};

/// Applies the data of the first component of exactly type T on `node` to `out`, a detached
/// instance, to inspect what a template sets (object references stay unset). False if there is
/// none.
template <class T> bool ReadComponentData(const TemplateNode& node, T& out) {
    for (const ComponentSpec& recipe : node.components) {
        if (recipe.type != &T::StaticType()) continue;
        if (recipe.configure) recipe.configure(out, DetachedBuildContext());
        return true;
    }
    return false;
}

/// The first component recipe of type T (or derived) on `node`, or null.
template <class T> const ComponentSpec* FindComponentSpec(const TemplateNode& node) {
    for (const ComponentSpec& recipe : node.components)
        if (recipe.type && recipe.type->IsA(T::StaticType())) return &recipe;
    return nullptr;
}

/// The object paths that `recipe`'s configure step asks to resolve, in the order it asks
/// (repeats kept), found by running it on a detached instance of the recipe's concrete type
/// with a context that records each path and resolves none. The paths are in the frame of the
/// tree holding the recipe ("" its root); empty when the recipe has no configure step. Setters
/// that skip detached instances (IsDetached) do not take this context for one, so it is not for
/// recipes whose setters reach the component's object (RectNode's layout).
std::vector<std::string> ReferencedObjectPaths(const ComponentSpec& recipe);

/// The node below `root` that a tree built from it makes the object at `path` from ("" is
/// `root`; names joined by "/", nested template instances included), or null. Among siblings
/// of the same name the first, in document order, that leads to the path is the one, as when
/// the tree is built.
const TemplateNode* FindTemplateNode(const TemplateNode& root, std::string_view path);

} // namespace engine
