#pragma once
// The engine log: one line per message. The default sink writes to stdout; tests and the
// `--log FILE` option replace it. Nothing secret is ever passed here.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// Receives every logged line (without the trailing newline).
using LogSink = std::function<void(LogLevel, std::string_view)>;

class Log {
public:
    /// Writes one informational line.
    static void Info(std::string_view line);
    /// Writes one warning line.
    static void Warning(std::string_view line);
    /// Writes one error line.
    static void Error(std::string_view line);
    /// Writes one line at the given level; embedded newlines are replaced by spaces.
    static void Write(LogLevel level, std::string_view line);
    /// Replaces the sink; an empty sink restores the default (stdout, errors to stderr).
    static void SetSink(LogSink sink);
    /// Sends lines to a file (appending), one per message; returns false if it cannot be opened.
    static bool SetFile(const std::string& path);
};

/// Captures every line logged while it lives (for tests); restores the previous sink after.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Lines captured so far, oldest first.
    const std::vector<std::string>& Lines() const { return lines_; }
    /// True if any captured line contains the fragment.
    bool Contains(std::string_view fragment) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

} // namespace engine
