/*
 * Reads a regular file whole into a string, up to a byte limit the caller gives. The path is
 * opened first, and kind and size are then checked with fstat on that descriptor, so the checks
 * and the reads concern the same file even if the path is renamed meanwhile. The limit is applied
 * twice, to the reported size and again as each chunk arrives. A failure comes back as a FileRead
 * with an errno value and a text, without the bytes read so far.
 */
#include "engine/io/file_read.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

FileRead Failed(int err, std::string problem) {
    FileRead result;
    result.error = err;
    result.problem = std::move(problem);
    return result;
}

std::string KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

} // namespace

FileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Copied at once, because building the strings below may change errno.
        const int err = errno;
        if (err == ENOENT) return Failed(err, "file not found");
        return Failed(err, std::string("cannot open the file: ") + std::strerror(err));
    }
    // Declared right after the open succeeded, so each return below closes the descriptor.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int err = errno;
        return Failed(err, std::string("cannot inspect the file: ") + std::strerror(err));
    }
    if (S_ISDIR(info.st_mode)) return Failed(EISDIR, "is a folder, not a file");
    if (!S_ISREG(info.st_mode))
        return Failed(EINVAL, "is " + KindOf(info.st_mode) + ", not a regular file");
    // A file of exactly maxBytes passes; one byte more is refused before anything is reserved or
    // read.
    if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        return Failed(EFBIG, "is " + std::to_string(info.st_size) + " bytes, more than the " +
                                 std::to_string(maxBytes) + " bytes allowed");

    FileRead result;
    result.text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) {
            const int err = errno;
            return Failed(err, std::string("cannot read the file: ") + std::strerror(err));
        }
        if (n == 0) break;
        // The file may grow while it is read; the limit holds for what is read, not the size.
        if (result.text.size() + static_cast<std::size_t>(n) > maxBytes)
            return Failed(EFBIG, "grew beyond the " + std::to_string(maxBytes) +
                                     " bytes allowed while it was read");
        result.text.append(buffer, static_cast<std::size_t>(n));
    }
    return result;
}

} // namespace engine
