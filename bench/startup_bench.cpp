// Start-up of the game executable: spawns `navalbattle --headless --frames 1` (boot, one frame,
// exit) and `navalbattle --help` (the process and its libraries, no game) many times and prints
// one line of key=value pairs, elapsed wall milliseconds from spawn to exit:
//   startup_ms=<median> startup_min_ms=<min> help_ms=<median> help_min_ms=<min> runs=<N>
// Options: --runs N (default 50), --exe PATH (default: the game built beside this benchmark),
// --data-dir DIR (where the run's data folder is made, and removed at the end; default: the
// temporary directory; a RAM disk such as /dev/shm leaves out the disk flush of the analytics event
// that every start appends). Runs alternate between the two commands so a busy machine weighs on
// both alike; one run of each comes first unmeasured (it creates the data folder and warms the file
// cache).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Milliseconds from spawning `args` (stdout and stderr to /dev/null) to its exit; negative if
// it could not be spawned or did not exit with 0.
double TimedRun(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Min(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

} // namespace

int main(int argc, char** argv) {
    int runs = 50;
    std::string exe = NB_GAME_EXE;
    std::string dataArg;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--exe" && i + 1 < argc) {
            exe = argv[++i];
        } else if (arg == "--data-dir" && i + 1 < argc) {
            dataArg = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--runs N] [--exe PATH] [--data-dir DIR]\n", argv[0]);
            return 2;
        }
    }
    std::error_code ec;
    // A folder of the benchmark's own inside the given one (or the temporary directory), removed
    // at the end.
    const fs::path base = dataArg.empty() ? fs::temp_directory_path(ec) : fs::path(dataArg);
    const fs::path data = base / ("nb-startup-bench-" + std::to_string(getpid()));
    const std::vector<std::string> game = {exe, "--headless", "--frames",
                                           "1", "--data-dir", data.string()};
    const std::vector<std::string> help = {exe, "--help"};
    if (TimedRun(game) < 0 || TimedRun(help) < 0) {
        std::fprintf(stderr, "%s: cannot run %s --headless --frames 1\n", argv[0], exe.c_str());
        fs::remove_all(data, ec);
        return 1;
    }
    std::vector<double> gameMs, helpMs;
    for (int i = 0; i < runs; ++i) {
        const double g = TimedRun(game), h = TimedRun(help);
        if (g < 0 || h < 0) {
            std::fprintf(stderr, "%s: a run of %s failed\n", argv[0], exe.c_str());
            fs::remove_all(data, ec);
            return 1;
        }
        gameMs.push_back(g);
        helpMs.push_back(h);
    }
    fs::remove_all(data, ec);
    std::printf("startup_ms=%.2f startup_min_ms=%.2f help_ms=%.2f help_min_ms=%.2f runs=%d\n",
                Median(gameMs), Min(gameMs), Median(helpMs), Min(helpMs), runs);
    return 0;
}
