#include "apps/support/scratch_directory.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

namespace app {

std::filesystem::path ScratchDirectory::TemporaryBase() {
    // A relative or missing TMPDIR would put the folder beside whatever the working directory
    // holds; /tmp is there on every system the game runs on.
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp == '/') {
        struct stat info {};
        if (::stat(tmp, &info) == 0 && S_ISDIR(info.st_mode)) return tmp;
    }
    return "/tmp";
}

engine::Result<ScratchDirectory> ScratchDirectory::Create(const std::string& purpose) {
    const std::filesystem::path base = TemporaryBase();
    std::string pattern = (base / ("navalbattle-" + purpose + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return engine::ContentError{base.string(), 0, 0, "",
                                    std::string("cannot make a temporary folder there (") +
                                        std::strerror(errno) +
                                        "); set TMPDIR to a writable folder"};
    return ScratchDirectory(std::filesystem::path(pattern));
}

ScratchDirectory::~ScratchDirectory() {
    Remove();
}

ScratchDirectory::ScratchDirectory(ScratchDirectory&& other) noexcept
    : path_(std::exchange(other.path_, {})) {}

ScratchDirectory& ScratchDirectory::operator=(ScratchDirectory&& other) noexcept {
    if (this != &other) {
        Remove();
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

void ScratchDirectory::Remove() {
    if (path_.empty()) return;
    std::error_code ec;
    // remove_all never follows a link inside the folder: it removes the link itself.
    std::filesystem::remove_all(path_, ec);
    path_.clear();
}

} // namespace app
