// A whole level simulated headless with the built-in player, the way the balance report plays
// it: the game's own run (options, boot of "MainScene", frame loop) in this process. Reports
// simulated seconds per wall second ("times_real_time") for the first and the last level of the
// shipped list, played by each of the player's profiles.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "apps/support/autoplayer_profiles.h"
#include "apps/support/game_app.h"
#include "engine/io/log.h"

namespace {

namespace fs = std::filesystem;

void BM_AutoplayedLevel(benchmark::State& state) {
    const std::string level = std::to_string(state.range(0));
    const std::string player = app::PlayerProfiles()[static_cast<std::size_t>(state.range(1))].name;
    state.SetLabel(player);
    const fs::path data = fs::temp_directory_path() / ("nb-autoplay-bench-" + level + player);
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(data);
        engine::LogCapture quiet;
        std::ostringstream out, err;
        const std::vector<std::string> args = {"--headless",
                                               "--data-dir",
                                               data.string(),
                                               "--level",
                                               level,
                                               "--autoplay=" + player,
                                               "--exit-on-level-end",
                                               "--seconds",
                                               "600",
                                               "--dump-state",
                                               (data / "dump.json").string()};
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        app::RunGame(args, "navalbattle", NB_ASSETS_DIR, {}, out, err);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        // The play time the run covered is in its log line "Level over: ... at S s of play".
        for (const std::string& line : quiet.Lines())
            if (line.rfind("Level over: ", 0) == 0)
                if (auto s = line.find(" at "); s != std::string::npos)
                    simulated += std::stod(line.substr(s + 4));
        state.ResumeTiming();
    }
    fs::remove_all(data);
    state.counters["times_real_time"] = wall > 0 ? simulated / wall : 0;
    state.counters["simulated_s"] = simulated / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AutoplayedLevel)
    ->ArgsProduct({{1, 14}, {0, 1, 2}}) // levels x novice, casual, expert
    ->Unit(benchmark::kMillisecond);

} // namespace
