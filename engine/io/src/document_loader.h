#pragma once
// Reading parsed documents into templates, scenes and data assets (internal to the asset
// database; the document format is described in asset_database.h).

#include "engine/core/template.h"
#include "engine/io/content_error.h"
#include "engine/io/data_asset.h"
#include "engine/io/json_document.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AssetDatabase;
enum class DocumentKind;

namespace detail {

/// A template and the object paths it refers to (relative to its root, nested ones included).
struct TemplateRead {
    Template templ;
    std::vector<std::string> paths;
};

/// What the document's "kind" says it is.
Result<DocumentKind> ReadDocumentKind(const JsonDocument& doc);
/// Reads a template document; `source` becomes Template::source.
Result<TemplateRead> ReadTemplateDocument(const JsonDocument& doc, std::string source,
                                          AssetDatabase& db);
/// Reads a scene document.
Result<SceneDocument> ReadSceneDocument(const JsonDocument& doc, AssetDatabase& db);
/// Reads a data asset document; `source` becomes its assetPath.
Result<std::shared_ptr<DataAsset>> ReadDataAssetDocument(const JsonDocument& doc,
                                                         std::string source, AssetDatabase& db);

} // namespace detail
} // namespace engine
