/*
 * Finds out whether a path can serve as an output file, without creating or changing that file.
 * CheckOutputPath judges what exists by its type and permissions, and for a new name follows links
 * to the folder that would hold it. Success is an OutputHold, which owns an open descriptor only
 * for a FIFO; a refusal carries the reason as text.
 */
#include "engine/io/output_path.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

ContentError Refused(const fs::path& path, std::string message) {
    return ContentError{path.string(), 0, 0, "", std::move(message)};
}

} // namespace

OutputHold::~OutputHold() {
    if (fd_ >= 0) ::close(fd_);
}

// Setting other to -1 leaves one owner to close the descriptor; without the self check,
// self-assignment would close and lose it.
OutputHold& OutputHold::operator=(OutputHold&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

Result<OutputHold> CheckOutputPath(const fs::path& path) {
    if (path.empty()) return Refused(path, "is an empty file name");
    struct stat info {};
    // stat() follows links, so a link is judged by its target; a dangling one gives ENOENT and
    // goes on to the new-file checks.
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return Refused(path, "is a folder; give the name of a file");
        if (S_ISCHR(info.st_mode)) return OutputHold();
        if (S_ISFIFO(info.st_mode)) {
            // O_NONBLOCK: with no reader the open fails at once (ENXIO) instead of waiting for
            // one, which would hang the start beyond the reach of Ctrl+C.
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            if (fd < 0 && errno == ENXIO)
                return Refused(path, "is a FIFO that nobody reads; start the reader first");
            if (fd < 0)
                return Refused(path,
                               std::string("cannot be opened (") + std::strerror(errno) + ")");
            // While this write end stays open, the reader gets no end of file, even if another
            // writer closes the FIFO.
            return OutputHold(fd);
        }
        if (!S_ISREG(info.st_mode))
            return Refused(path, "is not a regular file (a block device or a socket); give the "
                                 "name of a file");
        if (::access(path.c_str(), W_OK) != 0)
            return Refused(path, std::string("cannot be written (") + std::strerror(errno) + ")");
        return OutputHold();
    } else if (errno != ENOENT && errno != ENOTDIR) {
        return Refused(path, std::string("cannot be reached (") + std::strerror(errno) + ")");
    }

    // A new file: its folder (that of a dangling link's target) must exist and take new files.
    fs::path target = path;
    std::error_code ec;
    for (int hops = 0; fs::is_symlink(fs::symlink_status(target, ec)); ++hops) {
        const fs::path next = fs::read_symlink(target, ec);
        // Forty links are followed (hops 0 to 39); one more is refused, which bounds the loop.
        if (ec || hops == 40) return Refused(path, "is a symbolic link that cannot be followed");
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    fs::path dir = target.parent_path();
    // A bare name such as "log.txt" has no parent path, and stat() needs a name for the working
    // directory.
    if (dir.empty()) dir = ".";
    if (::stat(dir.c_str(), &info) != 0)
        return Refused(path, "cannot be created: the folder " + Quoted(dir.string()) +
                                 (errno == ENOENT ? " does not exist"
                                                  : std::string(" cannot be reached (") +
                                                        std::strerror(errno) + ")"));
    if (!S_ISDIR(info.st_mode))
        return Refused(path, "cannot be created: " + Quoted(dir.string()) + " is not a folder");
    // Creating a name takes both write and search permission on the folder.
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return Refused(path, "cannot be created: the folder " + Quoted(dir.string()) +
                                 " is not writable (" + std::strerror(errno) + ")");
    return OutputHold();
}

} // namespace engine
