#pragma once
// Reading parsed documents into templates, scenes and data assets (internal to the asset
// database; the document format is described in asset_database.h).

#include "engine/core/template.h"
#include "engine/io/content_error.h"
#include "engine/io/data_asset.h"
#include "engine/io/document_kind.h"
#include "engine/io/json_document.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AssetDatabase;

namespace detail {

/// Loads the template at `reference` that a document nests, setting `*paths` to the object
/// paths it refers to (the asset database's LoadTemplateWithPaths).
using NestedTemplateLoader = std::function<Result<TemplatePtr>(
    std::string_view reference, const std::vector<std::string>** paths)>;

/// A template and the object paths it refers to (relative to its root, nested ones included).
struct TemplateRead {
    Template templ;
    std::vector<std::string> paths;
};

/// What the document's "kind" says it is.
Result<DocumentKind> ReadDocumentKind(const JsonDocument& doc);
/// Reads a template document; `source` becomes Template::source. `db` reads the fields' asset
/// references, `loadNested` the nested templates.
Result<TemplateRead> ReadTemplateDocument(const JsonDocument& doc, std::string source,
                                          AssetDatabase& db,
                                          const NestedTemplateLoader& loadNested);
/// Reads a scene document, as ReadTemplateDocument does.
Result<SceneDocument> ReadSceneDocument(const JsonDocument& doc, AssetDatabase& db,
                                        const NestedTemplateLoader& loadNested);
/// Reads a data asset document; `source` becomes its assetPath.
Result<std::shared_ptr<DataAsset>> ReadDataAssetDocument(const JsonDocument& doc,
                                                         std::string source, AssetDatabase& db);

} // namespace detail
} // namespace engine
