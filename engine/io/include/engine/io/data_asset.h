#pragma once
// Data assets: tuning records and tables authored as documents ({"kind": "asset", "type":
// "GameConfig", "fields": {...}}) and shared read-only once loaded. A data asset type derives
// from DataAsset, lists its fields with NB_FIELDS and is registered with
// TypeRegistry::Register<T>(). It may declare
//   static constexpr const char* kMenuEntry = "Data/GameConfig";   // where tools list it
//   static constexpr const char* kDefaultName = "_GameConfig";     // file name of a new one
//   static engine::Result<void> ValidateData(const T&, const engine::JsonReader& fields);
// The last one checks rules that span fields once the asset has been read; `fields` is the
// document's "fields" object, so errors can point at the value that breaks the rule.

#include <string>

namespace engine {

class DataAsset {
public:
    virtual ~DataAsset() = default;

    /// The reference it was loaded from ("_Levels.json"); empty for one made in code.
    const std::string& assetPath() const { return assetPath_; }
    /// The registered type name it was loaded as ("LevelContainer"); empty for one made in code.
    const std::string& assetType() const { return assetType_; }
    /// Sets where the asset came from (the loader does this).
    void SetSource(std::string path, std::string type) {
        assetPath_ = std::move(path);
        assetType_ = std::move(type);
    }

private:
    std::string assetPath_;
    std::string assetType_;
};

} // namespace engine
