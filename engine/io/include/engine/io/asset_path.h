#pragma once
// Asset references and reading asset files. Data refers to other assets by a path relative to
// the assets folder, always with '/' ("templates/ships/ship_1.json"). A reference is resolved
// only under the assets root: absolute paths, "." and ".." segments, empty segments, backslashes
// and symbolic links that lead out of the root are rejected, so no data file can make the game
// open a file elsewhere on the device.

#include "engine/io/content_error.h"
#include "engine/io/file_read.h"
#include "engine/io/json_document.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

/// Checks the spelling of an asset reference (no filesystem access): non-empty, relative,
/// '/'-separated segments that are neither empty, "." nor "..", no backslash, no NUL byte.
Result<void> CheckAssetReference(std::string_view reference);
/// True for a reference that names a model by its ending (.glb or .gltf).
bool IsModelFile(std::string_view reference);

/// Reads a whole regular file of at most `maxBytes` bytes, without blocking on a FIFO (see
/// file_read.h). `displayName` names the file in errors (missing, not a regular file, too large,
/// a read failure).
Result<std::string> ReadTextFile(const std::filesystem::path& path, const std::string& displayName,
                                 std::size_t maxBytes = kMaxReadBytes);

/// The assets folder and the references into it. Errors about a file use its display name,
/// the root folder's own name followed by the reference ("assets/levels/level_01.json").
class AssetRoot {
public:
    /// Uses `root` (need not exist yet; it is made absolute) as the assets folder.
    explicit AssetRoot(std::filesystem::path root);

    /// The absolute, normalised assets folder.
    const std::filesystem::path& Root() const { return root_; }
    /// How errors name the asset at `reference`.
    std::string DisplayName(std::string_view reference) const;
    /// The filesystem path of `reference`, with symbolic links resolved, checked to lie inside
    /// the root; an error naming the reference otherwise.
    Result<std::filesystem::path> Resolve(std::string_view reference) const;
    /// Resolves and reads the asset's bytes.
    Result<std::string> ReadText(std::string_view reference) const;
    /// Resolves, reads and parses the asset as JSON, named by its display name.
    Result<JsonDocument> ReadJson(std::string_view reference) const;

private:
    std::filesystem::path root_;
    // root_ with its links resolved, kept once the folder exists (it is asked for every asset).
    mutable std::filesystem::path canonicalRoot_;
};

} // namespace engine
