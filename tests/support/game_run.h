#pragma once
// Runs the game executable headless as a player would start it, for end-to-end tests: each run
// is a separate process with its own log file, so nothing of one run leaks into the next.

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

/// What one run of the game left behind.
struct GameRun {
    int exitCode = -1;
    std::string log; ///< the whole engine log of the run (analytics lines included)

    /// Number of log lines containing `text`.
    int Count(const std::string& text) const;
};

/// The 16 hex digits of the "state hash ..." line a run printed, or empty without one.
std::string StateHashOf(const GameRun& run);

/// The whole contents of `file` (empty when it cannot be read).
std::string ReadWholeFile(const std::filesystem::path& file);

/// `text` (a recording) with its first header line "# key ..." replaced by "# key value".
std::string WithHeader(const std::string& text, const std::string& key, const std::string& value);

/// Runs the built game with `--headless --log <dir>/<logName>` followed by `args` and waits for
/// it to end. `dir` must exist; the log file is replaced.
GameRun RunGameHeadless(const std::filesystem::path& dir, const std::vector<std::string>& args,
                        const std::string& logName = "log.txt");

/// Runs the built game with exactly `args` (a command such as "balance", or a run with its own
/// options) and keeps what it printed, standard output then standard error, in `log`.
GameRun RunGameCommand(const std::filesystem::path& dir, const std::vector<std::string>& args);

} // namespace testing_support
