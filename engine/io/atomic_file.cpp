/*
 * Writes the text to a temporary file named after the process id in the target's own folder,
 * because rename cannot cross filesystems, then syncs, closes and renames it over the target. A
 * failure after the temporary file is opened goes through abandon, which deletes it.
 */
#include "engine/io/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace engine {

Result<void> WriteFileAtomically(const std::filesystem::path& path, std::string_view text) {
    auto fail = [&](const std::string& what, int err) {
        return ContentError{path.string(), 0, 0, "",
                            what + " failed (" + std::string(std::strerror(err)) +
                                "); the file is unchanged"};
    };
    std::filesystem::path dir = path.parent_path();
    // A bare name such as "a.json" has an empty parent, which open would reject.
    if (dir.empty()) dir = ".";
    std::filesystem::path temp = path;
    temp += ".tmp-" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("creating " + temp.filename().string(), errno);
    auto abandon = [&](const std::string& what) {
        // Saved first, since close and unlink may overwrite errno.
        const int err = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return fail(what, err);
    };
    // write may take fewer bytes than asked: if 4 of 10 go out, the next call sends 6 from offset
    // 4.
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return abandon("writing");
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return abandon("flushing");
    const int closed = ::close(fd);
    // Cleared before the check so that abandon does not close the descriptor twice.
    fd = -1;
    if (closed != 0) return abandon("closing");
    if (::rename(temp.c_str(), path.c_str()) != 0) return abandon("renaming over the file");
    // The rename survives a power loss only once the folder entry is on disk too.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

} // namespace engine
