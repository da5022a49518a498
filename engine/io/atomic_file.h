#pragma once
// Replacing a file so that a crash at any moment leaves either the old contents or the new ones:
// write a temporary file beside it, flush it to disk, rename it over the file, flush the folder.

#include "engine/io/content_error.h"

#include <filesystem>
#include <string_view>

namespace engine {

/// Replaces (or creates) `path` with `text` atomically. On failure the old file is untouched,
/// the temporary file is removed and the error names `path`.
Result<void> WriteFileAtomically(const std::filesystem::path& path, std::string_view text);

} // namespace engine
