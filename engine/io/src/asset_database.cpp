/*
 * Loads JSON documents by reference and caches each success, so a document is read and checked
 * once until the cache is cleared. The typed loaders all go through Load and then check the kind
 * they got. Reading a document can re-enter Load, through the nested-template loader or the field
 * helpers at the end, and loading_ holds the chain in progress so that a cycle is caught. The
 * Parse methods take text from the caller and cache nothing under its name, though documents it
 * refers to are cached as usual. Errors travel up as values and gain a place on the way.
 */
#include "engine/io/asset_database.h"

#include "document_loader.h"

#include <algorithm>
#include <memory>
#include <system_error>

namespace engine {
namespace {

// The empty file is a signal: Relocated replaces such an error with one at the reference, and
// SceneSourceFor fills in a display name.
ContentError Problem(std::string message) {
    return ContentError{"", 0, 0, "", std::move(message)};
}

// How the document reader loads the templates a document nests: through the database, so they
// are cached and a cycle of them is caught.
detail::NestedTemplateLoader NestedLoaderOf(AssetDatabase& db) {
    // The loader holds a reference to the database, so it must not outlive it; here it lives only
    // as long as the read it is passed to.
    return [&db](std::string_view reference, const std::vector<std::string>** paths) {
        return db.LoadTemplateWithPaths(reference, paths);
    };
}

const char* KindName(DocumentKind kind) {
    switch (kind) {
    case DocumentKind::Template:
        return "a template";
    case DocumentKind::Scene:
        return "a scene";
    case DocumentKind::Asset:
        return "a data asset";
    }
    return "a document";
}

// A referenced document's own problems keep their place; a problem with the reference itself
// (no file, a cycle) is reported where the reference is written.
ContentError Relocated(ContentError error, const JsonReader& at) {
    if (!error.file.empty()) return error;
    return at.Error(std::move(error.message));
}

// Resolves nothing and remembers what it was asked for, to see where a recipe's references
// point without building the tree.
class RecordingBuildContext final : public BuildContext {
public:
    // Paths are kept in the order asked, duplicates included. The method is const, hence the
    // mutable list.
    GameObject* Resolve(std::string_view path) const override {
        paths_.emplace_back(path);
        return nullptr;
    }
    Scene& scene() const override { return detached_.scene(); }
    // Empties the recorder by moving the list out, so it is meant for one call after the recipe
    // has run.
    std::vector<std::string> TakePaths() { return std::move(paths_); }

private:
    mutable std::vector<std::string> paths_;
    DetachedBuildContext detached_;
};

// The first node, in the order a build visits them (a node, then its children's subtrees in
// document order), whose path is `path`; `nodePath` is the path of `node`. Every path below a
// node starts with that node's path, which prunes the walk.
const TemplateNode* FindBelow(const TemplateNode& node, const std::string& nodePath,
                              std::string_view path) {
    for (const TemplateNode& child : node.children) {
        // The root's own name is not part of a path, so its children start without a slash.
        const std::string childPath = nodePath.empty() ? child.name : nodePath + "/" + child.name;
        if (childPath == path) return &child;
        // A plain prefix test also lets "a" through for the path "ab/c". That costs a needless
        // descent but cannot give a wrong match, since a hit needs the whole path to be equal.
        if (!path.starts_with(childPath)) continue;
        // A miss does not end the search: a later sibling with the same name may hold the rest of
        // the path.
        if (const TemplateNode* found = FindBelow(child, childPath, path)) return found;
    }
    return nullptr;
}

// On success ctx.assets is known to be set, so callers use it without a test. The value is
// examined first, so a wrong kind is reported as such even where references cannot be followed.
Result<std::string> ReferenceAt(const JsonReader& r, ReadContext& ctx, const char* what) {
    if (r.IsPresent() && !r.Value()->IsString())
        return r.Error(std::string("expected the asset path of ") + what +
                       " (a string such as \"templates/ships/ship_1.json\") or null, found " +
                       std::string(JsonKindName(r.Value()->Kind())));
    auto ref = r.String();
    if (!ref) return ref.error();
    if (!ctx.assets) return r.Error("asset references cannot be followed here");
    return ref;
}

} // namespace

AssetDatabase::AssetDatabase(std::filesystem::path root) : root_(std::move(root)) {}

// The result points into cache_ and must not be kept past ClearCache.
Result<const AssetDatabase::Loaded*> AssetDatabase::Load(std::string_view reference) {
    if (auto it = cache_.find(reference); it != cache_.end()) return &it->second;
    auto chain = [&] {
        std::string text;
        for (const std::string& r : loading_)
            text += r + " -> ";
        text += std::string(reference);
        return text;
    };
    // With "a" loading "b" and "b" asking for "a", loading_ is [a, b] and the message reads "a ->
    // b -> a". The cache test above cannot hide this, because a document enters the cache only
    // once it is completely read.
    if (std::find(loading_.begin(), loading_.end(), reference) != loading_.end())
        return Problem("reference cycle: " + chain());
    // loading_ holds the documents still open, so kMaxNestingDepth of them may be open at once and
    // the next is refused.
    if (static_cast<int>(loading_.size()) >= kMaxNestingDepth)
        return Problem("documents nested more than " + std::to_string(kMaxNestingDepth) +
                       " deep: " + chain());
    auto doc = root_.ReadJson(reference);
    if (!doc) return doc.error();
    // The reference stays listed exactly while its content is read, which is when nested loads
    // happen. It is popped before the result is tested, so a failed read leaves no entry behind to
    // be mistaken for a cycle.
    loading_.emplace_back(reference);
    auto loaded = ReadDocument(doc.value(), std::string(reference));
    loading_.pop_back();
    if (!loaded) return loaded.error();
    // Only successes get here: a document that failed is read again on the next request.
    auto [it, added] = cache_.emplace(std::string(reference), std::move(loaded).value());
    return &it->second;
}

// Fills only the pointer that matches the kind, so callers must check kind before they use one.
Result<AssetDatabase::Loaded> AssetDatabase::ReadDocument(const JsonDocument& doc,
                                                          const std::string& source) {
    auto kind = detail::ReadDocumentKind(doc);
    if (!kind) return kind.error();
    Loaded out;
    out.kind = kind.value();
    switch (kind.value()) {
    case DocumentKind::Template: {
        auto t = detail::ReadTemplateDocument(doc, source, *this, NestedLoaderOf(*this));
        if (!t) return t.error();
        out.templ = std::make_shared<const Template>(std::move(t.value().templ));
        // Kept beside the template because a document that places it must check these paths again
        // in its own tree.
        out.paths = std::move(t.value().paths);
        break;
    }
    case DocumentKind::Scene: {
        auto s = detail::ReadSceneDocument(doc, *this, NestedLoaderOf(*this));
        if (!s) return s.error();
        out.scene = std::make_shared<const SceneDocument>(std::move(s).value());
        break;
    }
    case DocumentKind::Asset: {
        auto a = detail::ReadDataAssetDocument(doc, source, *this);
        if (!a) return a.error();
        out.asset = std::move(a).value();
        break;
    }
    }
    return out;
}

// `paths` may be null. It is written only on success and then points into the cache entry, with
// the same lifetime as that entry.
Result<TemplatePtr> AssetDatabase::LoadTemplateWithPaths(std::string_view reference,
                                                         const std::vector<std::string>** paths) {
    auto loaded = Load(reference);
    if (!loaded) return loaded.error();
    if (loaded.value()->kind != DocumentKind::Template)
        return Problem("asset " + Quoted(reference) + " is " + KindName(loaded.value()->kind) +
                       ", not a template");
    if (paths) *paths = &loaded.value()->paths;
    return loaded.value()->templ;
}

Result<TemplatePtr> AssetDatabase::LoadTemplate(std::string_view reference) {
    return LoadTemplateWithPaths(reference, nullptr);
}

Result<ScenePtr> AssetDatabase::LoadScene(std::string_view reference) {
    auto loaded = Load(reference);
    if (!loaded) return loaded.error();
    if (loaded.value()->kind != DocumentKind::Scene)
        return Problem("asset " + Quoted(reference) + " is " + KindName(loaded.value()->kind) +
                       ", not a scene");
    return loaded.value()->scene;
}

Result<DataAssetPtr> AssetDatabase::LoadAsset(std::string_view reference) {
    auto loaded = Load(reference);
    if (!loaded) return loaded.error();
    if (loaded.value()->kind != DocumentKind::Asset)
        return Problem("asset " + Quoted(reference) + " is " + KindName(loaded.value()->kind) +
                       ", not a data asset");
    return loaded.value()->asset;
}

// Type names are compared as exact text. An asset refused here stays cached, so asking again with
// the right type does not read it twice.
Result<DataAssetPtr> AssetDatabase::LoadAssetOfType(std::string_view reference,
                                                    std::string_view typeName) {
    auto asset = LoadAsset(reference);
    if (!asset) return asset.error();
    if (asset.value()->assetType() != typeName)
        return Problem("asset " + Quoted(reference) + " is a " + asset.value()->assetType() +
                       ", not a " + std::string(typeName));
    return asset;
}

// Does a full load, references included, so success means that the whole document was accepted and
// not just its "kind".
Result<DocumentKind> AssetDatabase::LoadAny(std::string_view reference) {
    auto loaded = Load(reference);
    if (!loaded) return loaded.error();
    return loaded.value()->kind;
}

// The text bypasses Load, so displayName is neither in loading_ nor in cache_; it serves for
// messages and as the template's source. Templates nested in the text do go through Load.
Result<TemplatePtr> AssetDatabase::ParseTemplate(std::string_view text, std::string displayName) {
    auto doc = ParseJson(text, displayName);
    if (!doc) return doc.error();
    auto kind = detail::ReadDocumentKind(doc.value());
    if (!kind) return kind.error();
    // The file is set here, unlike in Problem, and the message is written to follow it: "x.json:
    // is a scene, not a template".
    if (kind.value() != DocumentKind::Template)
        return ContentError{displayName, 0, 0, "",
                            std::string("is ") + KindName(kind.value()) + ", not a template"};
    auto t = detail::ReadTemplateDocument(doc.value(), displayName, *this, NestedLoaderOf(*this));
    if (!t) return t.error();
    // The list of referenced paths is dropped, since a parsed template cannot be nested by
    // reference.
    return std::make_shared<const Template>(std::move(t.value().templ));
}

Result<ScenePtr> AssetDatabase::ParseScene(std::string_view text, std::string displayName) {
    auto doc = ParseJson(text, displayName);
    if (!doc) return doc.error();
    auto kind = detail::ReadDocumentKind(doc.value());
    if (!kind) return kind.error();
    if (kind.value() != DocumentKind::Scene)
        return ContentError{displayName, 0, 0, "",
                            std::string("is ") + KindName(kind.value()) + ", not a scene"};
    auto s = detail::ReadSceneDocument(doc.value(), *this, NestedLoaderOf(*this));
    if (!s) return s.error();
    return std::make_shared<const SceneDocument>(std::move(s).value());
}

Result<DataAssetPtr> AssetDatabase::ParseAsset(std::string_view text, std::string displayName) {
    auto doc = ParseJson(text, displayName);
    if (!doc) return doc.error();
    auto kind = detail::ReadDocumentKind(doc.value());
    if (!kind) return kind.error();
    if (kind.value() != DocumentKind::Asset)
        return ContentError{displayName, 0, 0, "",
                            std::string("is ") + KindName(kind.value()) + ", not a data asset"};
    auto a = detail::ReadDataAssetDocument(doc.value(), displayName, *this);
    if (!a) return a.error();
    return DataAssetPtr(std::move(a).value());
}

// Builds the document in full to run its checks, then throws it away and keeps the kind.
Result<DocumentKind> AssetDatabase::ParseAny(std::string_view text, std::string displayName) {
    auto doc = ParseJson(text, displayName);
    if (!doc) return doc.error();
    auto loaded = ReadDocument(doc.value(), displayName);
    if (!loaded) return loaded.error();
    return loaded.value().kind;
}

// The returned function captures this database and must not outlive it. Each call loads anew, so
// after ClearCache it sees the current file; `error` is written only on failure.
SceneSource AssetDatabase::SceneSourceFor(std::string reference) {
    return [this, reference = std::move(reference)](std::string& error) -> ScenePtr {
        auto scene = LoadScene(reference);
        if (scene) return scene.value();
        ContentError e = scene.error();
        if (e.file.empty()) e.file = root_.DisplayName(reference);
        error = e.ToString();
        return nullptr;
    };
}

// Load hands out pointers into cache_ that are in use while a document is being read, hence the
// assertion. Templates, scenes and assets already given out are shared pointers and stay alive.
void AssetDatabase::ClearCache() {
    NB_ASSERT(loading_.empty(), "ClearCache while a document is loading");
    cache_.clear();
}

// A recipe's paths are hidden inside its configure function, so the function is run on a throwaway
// component with a context that notes each request.
std::vector<std::string> ReferencedObjectPaths(const ComponentSpec& recipe) {
    if (!recipe.configure) return {};
    NB_ASSERT(recipe.type && recipe.type->create, "component recipe without a concrete type");
    std::unique_ptr<Component> probe(recipe.type->create());
    RecordingBuildContext recorder;
    recipe.configure(*probe, recorder);
    return recorder.TakePaths();
}

// For a root "ship" with a child "hull" that holds "door", the door is "hull/door", without
// "ship". The empty path is the root itself, and among equal paths the first in build order wins.
const TemplateNode* FindTemplateNode(const TemplateNode& root, std::string_view path) {
    if (path.empty()) return &root;
    return FindBelow(root, std::string(), path);
}

// Runs while the referring document is still in loading_, so a field that leads back to its own
// document is refused as a cycle.
Result<TemplatePtr> LoadTemplateForField(const JsonReader& r, ReadContext& ctx) {
    auto ref = ReferenceAt(r, ctx, "a template");
    if (!ref) return ref.error();
    auto t = ctx.assets->LoadTemplate(ref.value());
    if (!t) return Relocated(t.error(), r);
    return t;
}

Result<DataAssetPtr> LoadAssetForField(const JsonReader& r, ReadContext& ctx,
                                       std::string_view typeName) {
    auto ref = ReferenceAt(r, ctx, ("a " + std::string(typeName)).c_str());
    if (!ref) return ref.error();
    auto a = ctx.assets->LoadAssetOfType(ref.value(), typeName);
    if (!a) return Relocated(a.error(), r);
    return a;
}

// Checks only that the file exists, without opening or caching it. A folder, or a path that cannot
// be inspected, is also reported as not found.
Result<void> CheckFileForField(const JsonReader& r, ReadContext& ctx, const std::string& path) {
    if (!ctx.assets) return r.Error("asset references cannot be followed here");
    auto resolved = ctx.assets->root().Resolve(path);
    if (!resolved) return Relocated(resolved.error(), r);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(resolved.value(), ec))
        return r.Error("asset " + Quoted(path) + ": file not found");
    return {};
}

} // namespace engine
