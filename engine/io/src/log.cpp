#include "engine/io/log.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace engine {
namespace {

void DefaultSink(LogLevel level, std::string_view line) {
    std::FILE* out = level == LogLevel::Error ? stderr : stdout;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

LogSink& Sink() {
    static LogSink sink = DefaultSink;
    return sink;
}

} // namespace

void Log::Info(std::string_view line) {
    Write(LogLevel::Info, line);
}
void Log::Warning(std::string_view line) {
    Write(LogLevel::Warning, line);
}
void Log::Error(std::string_view line) {
    Write(LogLevel::Error, line);
}

void Log::Write(LogLevel level, std::string_view line) {
    if (line.find_first_of("\r\n") == std::string_view::npos) {
        Sink()(level, line);
        return;
    }
    std::string flat(line);
    for (char& c : flat)
        if (c == '\n' || c == '\r') c = ' ';
    Sink()(level, flat);
}

void Log::SetSink(LogSink sink) {
    Sink() = sink ? std::move(sink) : LogSink(DefaultSink);
}

bool Log::SetFile(const std::string& path) {
    // O_NONBLOCK: a FIFO that nobody reads fails at once (ENXIO) instead of hanging the start in
    // open(), where no signal handler can end it. Writes block again afterwards, so a slow
    // reader is waited for and no line is dropped.
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return false;
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    auto file = std::shared_ptr<int>(new int(fd), [](int* f) {
        ::close(*f);
        delete f;
    });
    SetSink([file](LogLevel, std::string_view line) {
        std::string text(line);
        text += '\n';
        // One write() per line, so lines of processes appending to one log never interleave.
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(*file, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    });
    return true;
}

LogCapture::LogCapture() : previous_(Sink()) {
    Sink() = [this](LogLevel, std::string_view line) { lines_.emplace_back(line); };
}

LogCapture::~LogCapture() {
    Sink() = previous_;
}

bool LogCapture::Contains(std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

} // namespace engine
