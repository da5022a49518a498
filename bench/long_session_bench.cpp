// A long session: the game's own headless run with the built-in player goes through 1,000
// levels in one process (scene reload after scene reload, the way a player who never closes
// the game plays). Reports resident memory and the heap in use after the first and after the
// last hundred levels, and levels a second over each of those hundreds: what a session leaks or
// lets grow shows as the difference between the two (the heap in use tells a leak from the
// allocator's slack; a large block that keeps doubling shows in resident memory only).

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "apps/support/game_app.h"
#include "engine/io/log.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kLevels = 1000;
constexpr int kWindow = 100;

// Resident memory of this process, megabytes (the second field of /proc/self/statm, in pages).
double ResidentMb() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// Bytes the heap hands out at the moment, megabytes: what a leak grows, without the allocator's
// own slack that resident memory also counts.
double HeapInUseMb() {
    return static_cast<double>(mallinfo2().uordblks) / 1048576.0;
}

void BM_LongSession(benchmark::State& state) {
    const fs::path data =
        fs::temp_directory_path() / ("nb-long-session-bench-" + std::to_string(getpid()));
    std::vector<Clock::time_point> ends; // when each level's result was reported
    std::vector<double> resident;        // and the resident memory then
    std::vector<double> heap;            // and the heap in use
    for (auto _ : state) {
        fs::remove_all(data);
        ends.clear();
        resident.clear();
        heap.clear();
        ends.reserve(kLevels + 1);
        resident.reserve(kLevels + 1);
        heap.reserve(kLevels + 1);
        const Clock::time_point start = Clock::now();
        // Every level's end is reported once to analytics; the thousandth stops the run the
        // way Ctrl+C would, at the end of its frame.
        engine::Log::SetSink([&](engine::LogLevel, std::string_view line) {
            if (!line.starts_with("SendEvent: level_finish")) return;
            ends.push_back(Clock::now());
            resident.push_back(ResidentMb());
            heap.push_back(HeapInUseMb());
            if (ends.size() == kLevels) std::raise(SIGINT);
        });
        std::ostringstream out, err;
        const std::vector<std::string> args = {"--headless", "--data-dir", data.string(),
                                               "--seed",     "11",         "--autoplay",
                                               "--seconds",  "10000000"};
        app::RunGame(args, "navalbattle", NB_ASSETS_DIR, {}, out, err);
        engine::Log::SetSink({});
        if (ends.size() < kLevels) {
            state.SkipWithError("the session ended before its thousandth level");
            break;
        }
        const auto seconds = [](Clock::time_point a, Clock::time_point b) {
            return std::chrono::duration<double>(b - a).count();
        };
        const double first = seconds(start, ends[kWindow - 1]);
        const double last = seconds(ends[kLevels - kWindow - 1], ends[kLevels - 1]);
        state.counters["levels_per_s_first100"] = kWindow / first;
        state.counters["levels_per_s_last100"] = kWindow / last;
        state.counters["speed_last_over_first"] = first / last;
        state.counters["rss_mb_after100"] = resident[kWindow - 1];
        state.counters["rss_mb_after1000"] = resident[kLevels - 1];
        state.counters["rss_last_over_first"] = resident[kLevels - 1] / resident[kWindow - 1];
        state.counters["heap_mb_after100"] = heap[kWindow - 1];
        state.counters["heap_mb_after1000"] = heap[kLevels - 1];
    }
    fs::remove_all(data);
}
BENCHMARK(BM_LongSession)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
