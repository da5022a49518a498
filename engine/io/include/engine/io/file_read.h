#pragma once
// Reading files that come from outside the program (assets, preferences, input scripts, logs of
// earlier runs). Every read opens the file without blocking, so a FIFO in a file's place cannot
// hang the game in open(), accepts only a regular file (a device, FIFO or socket is refused, so
// a link to /dev/zero cannot be read without end) and stops at a size limit.

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

/// The largest file any reader accepts unless it asks for less: 256 MiB.
inline constexpr std::size_t kMaxReadBytes = std::size_t{256} << 20;

/// The outcome of ReadRegularFile: `error` is 0 on success, an errno value otherwise (ENOENT
/// for a missing file); `problem` then says what went wrong in words, without the file name.
struct FileRead {
    int error = 0;
    std::string problem;
    std::string text;
};

/// Reads the whole regular file `path` (symbolic links followed) of at most `maxBytes` bytes.
FileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes = kMaxReadBytes);

} // namespace engine
