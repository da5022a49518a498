/*
 * Passes log messages to one process-wide sink, which SetSink, SetFile and LogCapture replace.
 * Write flattens each message to one line before the sink receives it.
 */
#include "engine/io/log.h"

#include <cstdio>
#include <fstream>
#include <memory>

namespace engine {
namespace {

void DefaultSink(LogLevel level, std::string_view line) {
    std::FILE* out = level == LogLevel::Error ? stderr : stdout;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

// The sink is built on first call, so logging from another file's static initialiser already finds
// it.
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
    // Each break character becomes its own space, so "a\r\nb" gets two spaces.
    std::string flat(line);
    for (char& c : flat)
        if (c == '\n' || c == '\r') c = ' ';
    Sink()(level, flat);
}

void Log::SetSink(LogSink sink) {
    Sink() = sink ? std::move(sink) : LogSink(DefaultSink);
}

bool Log::SetFile(const std::string& path) {
    auto file = std::make_shared<std::ofstream>(path, std::ios::app);
    if (!*file) return false;
    // std::function needs a copyable callable and ofstream is not, hence the shared_ptr; the file
    // closes with the last sink copy.
    SetSink([file](LogLevel, std::string_view line) {
        file->write(line.data(), static_cast<std::streamsize>(line.size()));
        file->put('\n');
        file->flush();
    });
    return true;
}

// The sink captures this object's address, so nested captures must end in reverse order.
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
