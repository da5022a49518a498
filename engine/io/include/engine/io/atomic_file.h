#pragma once
// Replacing a file so that a crash at any moment leaves either the old contents or the new ones:
// write a temporary file beside it, flush it to disk, rename it over the file, flush the folder.
// Only a regular file (or a name not yet taken) is ever replaced. A symbolic link is followed and
// its target replaced, so the link stays; a FIFO or a character device (/dev/stdout, /dev/null)
// is written to as a stream instead; anything else (a folder, a block device, a socket) is
// refused with an error.

#include "engine/io/content_error.h"

#include <filesystem>
#include <functional>
#include <string_view>

namespace engine {

/// Replaces (or creates) `path` with `text` atomically. On failure the old file is untouched,
/// the temporary file is removed and the error names `path`.
Result<void> WriteFileAtomically(const std::filesystem::path& path, std::string_view text);

/// The steps of WriteFileAtomically, in order; partial writes of the temporary file are
/// `WriteChunk` steps, one per chunk of at most kAtomicWriteChunk bytes.
enum class AtomicWriteStep { Open, WriteChunk, Flush, Close, Rename, FlushFolder };

/// Bytes written per write() call.
inline constexpr std::size_t kAtomicWriteChunk = 4096;

/// Called before each step; returning false makes that step fail as if the system refused it
/// (EIO). Tests use it to fail, or end the process, at every step of the write path.
using AtomicWriteHook = std::function<bool(AtomicWriteStep)>;

/// Installs `hook` for every later write of this process; an empty hook removes it.
void SetAtomicWriteHookForTesting(AtomicWriteHook hook);

/// Told the path of every file that WriteFileAtomically has replaced, once it is in place (not
/// for streams). A platform whose files live in memory until it copies them out (the browser's)
/// copies them then.
using FileSavedListener = std::function<void(const std::filesystem::path&)>;

/// Installs `listener` for every later write of this process; an empty one removes it.
void SetFileSavedListener(FileSavedListener listener);

} // namespace engine
