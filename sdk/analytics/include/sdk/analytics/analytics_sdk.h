#pragma once
// Our analytics SDK: it buffers reported events in memory and, when asked to send, appends each
// one as a JSON line to "analytics.jsonl" in the data directory. One line is an object
//   {"event":"level_start","time":"2024-05-01T12:00:00.000Z","params":{"level_number":4,...}}
// whose "params" keep the event's parameter order; integers and enumeration values are written
// as numbers (an enumeration value as its underlying integer), texts as strings. The time is the
// moment of the report, in UTC, from a replaceable clock.
// Every send flushes the file to disk. A send appends under the file's advisory lock (flock), so
// two game processes on one data folder both keep their events, each line whole. A last line
// without its newline (a process killed during a send) is cut off, with one log line, before the
// next send appends. A send that cannot write keeps the whole buffer for the next send and leaves
// the file as it was; it logs one line for the first failure of a streak, not for every send.
// Without a data directory, events stay buffered until one is set. One shared instance per run
// (held by the running runtime), used from the main thread only.

#include "sdk/analytics/event_parameters.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sdk::analytics {

class AnalyticsSdk {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    using ReportObserver = std::function<void(const std::string& name, const EventParameters&)>;

    /// File name of the event log inside the data directory.
    static constexpr const char* kFileName = "analytics.jsonl";

    /// The run's shared instance, created on first use in the running runtime and alive until
    /// that runtime is destroyed. Asserts when no runtime is running.
    static AnalyticsSdk& Instance();

    /// Sets the directory that receives the event file (created on the first send if missing).
    void SetDataDirectory(std::filesystem::path directory);
    /// The data directory, empty until set.
    const std::filesystem::path& DataDirectory() const { return dataDirectory_; }
    /// The full path of the event file, empty while no data directory is set.
    std::filesystem::path EventsFile() const;

    /// Replaces the clock that stamps reported events; an empty function restores the system clock.
    void SetClock(Clock clock);
    /// Calls `observer` with every reported event, synchronously, with the very map the caller
    /// passed (tools and tests); an empty function removes it.
    void SetReportObserver(ReportObserver observer) { observer_ = std::move(observer); }

    /// Buffers one event: its name, its parameters in their order and the current time.
    void ReportEvent(const std::string& name, const EventParameters& parameters);
    /// Appends every buffered event to the event file and flushes it to disk; returns true when
    /// the buffer was written (or was empty), false when it was kept for a later send.
    bool SendEventsBuffer();
    /// Number of events waiting for a send.
    std::size_t BufferedEventCount() const { return buffer_.size(); }

    /// Drops buffered events, the data directory, the clock, the observer and the failure state
    /// (tests and tools that start over within one process).
    void Reset();

    /// The JSON line (without newline) for one event at `time`.
    static std::string FormatEventLine(const std::string& name, const EventParameters& parameters,
                                       std::chrono::system_clock::time_point time);
    /// ISO-8601 UTC with milliseconds, e.g. "2024-05-01T12:00:00.000Z".
    static std::string FormatTimestamp(std::chrono::system_clock::time_point time);

private:
    struct RunInstance;
    AnalyticsSdk() = default;

    std::filesystem::path dataDirectory_;
    Clock clock_;
    ReportObserver observer_;
    std::vector<std::string> buffer_; // formatted lines, oldest first
    bool failureLogged_ = false;      // true from the first failed send until one succeeds
};

} // namespace sdk::analytics
