#pragma once
// A private folder for a run that must not touch the player's saved progress (a replay, the
// no-display demo, a balance run's children): made by mkdtemp, so its name is fresh and
// unguessable, it is created with mode 0700, and an existing name (a folder or a symbolic link
// planted there) is never used. It lies under $TMPDIR when that names an existing folder by an
// absolute path, else under /tmp, never in the working directory. The folder and everything in
// it are removed when the object is destroyed: at the end of a run, and so also on SIGINT and
// SIGTERM, which end a run through its normal exit (apps/support/game_app.h).

#include <filesystem>
#include <string>

#include "engine/io/content_error.h"

namespace app {

class ScratchDirectory {
public:
    /// Makes a new folder "navalbattle-<purpose>-XXXXXX" in TemporaryBase(); an error naming
    /// the base folder when it cannot be made.
    static engine::Result<ScratchDirectory> Create(const std::string& purpose);
    /// The folder temporary folders go in: $TMPDIR when it is an absolute path to an existing
    /// folder, else /tmp.
    static std::filesystem::path TemporaryBase();

    /// Removes the folder and everything in it.
    ~ScratchDirectory();
    ScratchDirectory(ScratchDirectory&& other) noexcept;
    ScratchDirectory& operator=(ScratchDirectory&& other) noexcept;
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    /// The folder (absolute); empty once moved from.
    const std::filesystem::path& path() const { return path_; }

private:
    explicit ScratchDirectory(std::filesystem::path path) : path_(std::move(path)) {}
    void Remove();

    std::filesystem::path path_;
};

} // namespace app
