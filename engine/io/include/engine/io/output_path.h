#pragma once
// Checking at start that a file the program writes later (a log, a recording, a state dump, a
// picture, a report) can be written there, so a bad path is refused at once with one line
// instead of after the whole run, and so no open() ever blocks on a FIFO that nobody reads.
//
// Accepted: a regular file that can be written, or a new name in a folder that exists and can
// be written (a symbolic link counts as what it names); a character device (/dev/null,
// /dev/stdout); a FIFO that a reader has open. The write end of such a FIFO is kept open by the
// returned OutputHold until it is dropped, so the reader stays connected (it would see the end
// of its input at once otherwise) and the later write finds it there. Refused, naming the path:
// a FIFO nobody reads, a folder, a block device or socket, a file that cannot be written, a
// missing or unwritable folder. The check never creates or changes anything.

#include "engine/io/content_error.h"

#include <filesystem>

namespace engine {

/// What CheckOutputPath keeps open for a stream output (a FIFO's write end); nothing for a file.
/// Keep it until the output has been written. Move-only; closes what it holds when destroyed.
class OutputHold {
public:
    OutputHold() = default;
    explicit OutputHold(int fd) : fd_(fd) {}
    ~OutputHold();
    OutputHold(OutputHold&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    OutputHold& operator=(OutputHold&& other) noexcept;
    OutputHold(const OutputHold&) = delete;
    OutputHold& operator=(const OutputHold&) = delete;

private:
    int fd_ = -1;
};

/// Checks that `path` can take an output written later (see above); the error's file is `path`
/// and its message one line saying what is wrong. Never blocks.
Result<OutputHold> CheckOutputPath(const std::filesystem::path& path);

} // namespace engine
