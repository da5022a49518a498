#include "engine/io/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

AtomicWriteHook& Hook() {
    static AtomicWriteHook hook;
    return hook;
}

FileSavedListener& SavedListener() {
    static FileSavedListener listener;
    return listener;
}

// True when the step may go ahead; otherwise errno is EIO, as from a failing disk.
bool Allowed(AtomicWriteStep step) {
    if (!Hook() || Hook()(step)) return true;
    errno = EIO;
    return false;
}

bool WriteAll(int fd, std::string_view text, bool chunked) {
    std::size_t done = 0;
    while (done < text.size()) {
        const std::size_t want =
            chunked ? std::min(kAtomicWriteChunk, text.size() - done) : text.size() - done;
        if (chunked && !Allowed(AtomicWriteStep::WriteChunk)) return false;
        const ssize_t n = ::write(fd, text.data() + done, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

ContentError Failure(const std::filesystem::path& path, const std::string& what, int err,
                     const char* outcome = "; the file is unchanged") {
    return ContentError{path.string(), 0, 0, "",
                        what + " failed (" + std::string(std::strerror(err)) + ")" + outcome};
}

// A FIFO or character device takes the text as a stream: there is nothing to replace.
Result<void> WriteStream(const std::filesystem::path& path, std::string_view text) {
    // O_NONBLOCK: a FIFO with no reader fails at once (ENXIO) instead of waiting for one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        if (err == ENXIO)
            return ContentError{path.string(), 0, 0, "",
                                "is a FIFO that nobody reads; start the reader first"};
        return Failure(path, "opening", err, "");
    }
    // Back to blocking writes: a slow reader is waited for, not dropped.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const bool written = WriteAll(fd, text, false);
    const int err = errno;
    ::close(fd);
    if (!written) return Failure(path, "writing", err, "");
    return {};
}

} // namespace

void SetAtomicWriteHookForTesting(AtomicWriteHook hook) {
    Hook() = std::move(hook);
}

void SetFileSavedListener(FileSavedListener listener) {
    SavedListener() = std::move(listener);
}

Result<void> WriteFileAtomically(const std::filesystem::path& requested, std::string_view text) {
    std::filesystem::path path = requested;
    // Follow a symbolic link to what it names, so the link is kept and its target replaced.
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
        const auto target = std::filesystem::weakly_canonical(path, ec);
        if (ec) return Failure(requested, "following the symbolic link", ec.value());
        path = target;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) return WriteStream(path, text);
        if (!S_ISREG(info.st_mode))
            return ContentError{requested.string(), 0, 0, "",
                                std::string("is ") +
                                    (S_ISDIR(info.st_mode) ? "a folder" : "not a regular file") +
                                    "; only a regular file is replaced, so it was left alone"};
    } else if (errno != ENOENT) {
        return Failure(requested, "inspecting the file", errno);
    }

    auto fail = [&](const std::string& what, int err) { return Failure(path, what, err); };
    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    std::filesystem::path temp = path;
    temp += ".tmp-" + std::to_string(::getpid());
    int fd = -1;
    if (Allowed(AtomicWriteStep::Open))
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return fail("creating " + temp.filename().string(), errno);
    auto abandon = [&](const std::string& what) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return fail(what, err);
    };
    if (!WriteAll(fd, text, true)) return abandon("writing");
    if (!Allowed(AtomicWriteStep::Flush) || ::fsync(fd) != 0) return abandon("flushing");
    const bool mayClose = Allowed(AtomicWriteStep::Close);
    const int closeError = errno;
    const int closed = ::close(fd);
    fd = -1;
    if (!mayClose) errno = closeError;
    if (!mayClose || closed != 0) return abandon("closing");
    if (!Allowed(AtomicWriteStep::Rename) || ::rename(temp.c_str(), path.c_str()) != 0)
        return abandon("renaming over the file");
    // The rename survives a power loss only once the folder entry is on disk too. The new
    // contents are in place by now, so a failure here is reported but nothing is undone.
    if (!Allowed(AtomicWriteStep::FlushFolder))
        return Failure(path, "flushing the folder " + dir.string(), errno,
                       "; the new contents are in place but may not survive a power loss");
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        const bool flushed = ::fsync(dirFd) == 0 || errno == EINVAL; // EINVAL: not supported
        const int err = errno;
        ::close(dirFd);
        if (!flushed)
            return Failure(path, "flushing the folder " + dir.string(), err,
                           "; the new contents are in place but may not survive a power loss");
    }
    if (SavedListener()) SavedListener()(path);
    return {};
}

} // namespace engine
