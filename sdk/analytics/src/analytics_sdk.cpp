#include "sdk/analytics/analytics_sdk.h"

#include "engine/core/runtime.h"
#include "engine/io/json_out.h"
#include "engine/io/log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace sdk::analytics {
namespace {

// Writes all of `data` to `fd`, riding out short writes and interrupts; returns 0 or an errno.
int WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Makes a newly created file's directory entry durable too.
void SyncDirectory(const std::filesystem::path& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The length of `fd`'s contents up to and including its last newline: what is left once a torn
// last line (a process killed during its write) is cut off. -1 if the file cannot be read.
off_t CompleteLength(int fd, off_t size) {
    char buffer[4096];
    off_t end = size;
    while (end > 0) {
        const off_t start = end > off_t(sizeof buffer) ? end - off_t(sizeof buffer) : 0;
        const ssize_t n = ::pread(fd, buffer, static_cast<std::size_t>(end - start), start);
        if (n < 0 && errno == EINTR) continue;
        if (n != end - start) return -1;
        for (ssize_t i = n; i > 0; --i)
            if (buffer[i - 1] == '\n') return start + i;
        end = start;
    }
    return 0;
}

// Takes the file's advisory lock; the other game process holds it only for one append and its
// flush, so a few tries cover it. Gives up (false) after about two seconds rather than hang on
// a process that was stopped in the middle of its append. A filesystem without locks counts as
// locked by us.
bool LockForAppend(int fd) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return true;
        ::usleep(10'000);
    }
    return false;
}

// Appends `data` to `file` and flushes it to disk. On any failure the file is cut back to its
// earlier length, so a later retry never leaves a half line or a duplicate. A torn last line
// left by an earlier process is cut off first (its size goes to `tornBytes`), so the new events
// never join it. Returns an error description, empty on success.
std::string AppendDurably(const std::filesystem::path& file, const std::string& data,
                          off_t& tornBytes) {
    tornBytes = 0;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return "cannot create the folder: " + ec.message();

    bool existed = std::filesystem::exists(file, ec);
    // O_NONBLOCK: a FIFO in the file's place must not hang the game; it is refused below.
    int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) return std::strerror(errno);

    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return std::strerror(err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return "it is not a regular file";
    }
    // Another game process may append to the same file: the torn-line repair and the append
    // happen under its lock, so neither cuts off or splits a line of the other.
    if (!LockForAppend(fd)) {
        ::close(fd);
        return "another game process kept it locked";
    }
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return std::strerror(err);
    }
    if (st.st_size > 0) {
        const off_t complete = CompleteLength(fd, st.st_size);
        if (complete < 0 || (complete < st.st_size && ::ftruncate(fd, complete) != 0)) {
            int err = errno;
            ::close(fd);
            return std::string("cannot repair its torn last line: ") + std::strerror(err);
        }
        tornBytes = st.st_size - complete;
        st.st_size = complete;
    }
    int err = WriteAll(fd, data);
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (err != 0) {
        if (::ftruncate(fd, st.st_size) == 0) ::fsync(fd);
        ::close(fd);
        return std::strerror(err);
    }
    if (::close(fd) != 0) return std::strerror(errno);
    if (!existed) SyncDirectory(file.parent_path());
    return {};
}

engine::JsonOut ToJson(const ParamValue& value) {
    struct Visitor {
        engine::JsonOut operator()(int32_t v) const { return engine::JsonOut::Int(v); }
        engine::JsonOut operator()(const std::string& v) const {
            return engine::JsonOut::String(v);
        }
        engine::JsonOut operator()(const EnumValue& v) const {
            return engine::JsonOut::Int(v.value);
        }
    };
    return std::visit(Visitor{}, value);
}

} // namespace

// The run's SDK, held by the running runtime.
struct AnalyticsSdk::RunInstance final : engine::RuntimeService {
    AnalyticsSdk sdk;
};

AnalyticsSdk& AnalyticsSdk::Instance() {
    return engine::Runtime::RunService<RunInstance>().sdk;
}

void AnalyticsSdk::SetDataDirectory(std::filesystem::path directory) {
    dataDirectory_ = std::move(directory);
}

std::filesystem::path AnalyticsSdk::EventsFile() const {
    if (dataDirectory_.empty()) return {};
    return dataDirectory_ / kFileName;
}

void AnalyticsSdk::SetClock(Clock clock) {
    clock_ = std::move(clock);
}

void AnalyticsSdk::ReportEvent(const std::string& name, const EventParameters& parameters) {
    auto now = clock_ ? clock_() : std::chrono::system_clock::now();
    buffer_.push_back(FormatEventLine(name, parameters, now));
    if (observer_) observer_(name, parameters);
}

bool AnalyticsSdk::SendEventsBuffer() {
    if (buffer_.empty()) return true;
    if (dataDirectory_.empty()) return false;

    std::string data;
    for (const auto& line : buffer_) {
        data += line;
        data += '\n';
    }
    const auto file = EventsFile();
    off_t tornBytes = 0;
    std::string error = AppendDurably(file, data, tornBytes);
    if (tornBytes > 0)
        engine::Log::Warning("Analytics: the last line of " + file.string() + " was torn (" +
                             std::to_string(tornBytes) +
                             " bytes of an event whose write was cut off); removed it");
    if (!error.empty()) {
        if (!failureLogged_) {
            engine::Log::Error("Analytics: cannot write " + file.string() + " (" + error + "); " +
                               std::to_string(buffer_.size()) +
                               " events kept for the next send; check that the data folder is "
                               "writable and the disk has room");
            failureLogged_ = true;
        }
        return false;
    }
    buffer_.clear();
    failureLogged_ = false;
    return true;
}

void AnalyticsSdk::Reset() {
    dataDirectory_.clear();
    clock_ = nullptr;
    observer_ = nullptr;
    buffer_.clear();
    failureLogged_ = false;
}

std::string AnalyticsSdk::FormatEventLine(const std::string& name,
                                          const EventParameters& parameters,
                                          std::chrono::system_clock::time_point time) {
    engine::JsonOut params = engine::JsonOut::Object();
    for (const auto& [key, value] : parameters)
        params.Set(key, ToJson(value));
    engine::JsonOut line = engine::JsonOut::Object();
    line.Set("event", engine::JsonOut::String(name));
    line.Set("time", engine::JsonOut::String(FormatTimestamp(time)));
    line.Set("params", std::move(params));
    // Texts that are not valid UTF-8 (a badly saved level name) are written with replacement
    // characters rather than failing the whole event.
    return engine::ToStandardJson(line);
}

std::string AnalyticsSdk::FormatTimestamp(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto ms = floor<milliseconds>(time).time_since_epoch().count();
    const auto secs = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    const int millis = static_cast<int>(ms - static_cast<long long>(secs) * 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char text[96]; // room for any year the formatter can be handed
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
    return text;
}

} // namespace sdk::analytics
