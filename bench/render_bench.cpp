// Frames per second of the game's window over a fixed scripted battle.
//
//   render_bench [--frames N] [--warmup-seconds S] [--level L] [--assets DIR]
//                [--only WxH:SCALE:THREADS]
//
// Plays level L (default 5: three lanes, enemies that stop and fire) with the built-in player at
// a fixed 1/60 s step, so every run draws the same frames whatever the machine's speed. The
// first S seconds of play (default 6) are simulated without drawing, so the measured frames are
// the battle itself; then 15 frames warm the caches and N frames (default 240) are timed, the
// whole frame each: game step, drawing and showing it. Vertical sync and the frame cap are off
// and the render scale is held fixed (the adaptive manager's choice is overridden), so the figure
// is what the renderer can do.
//
// Cases: window 1080x1920 and 540x960, render scale 1 and 0.5, the software rasteriser's default
// threads and LP_NUM_THREADS=2. Each case runs in a child process of its own (the rasteriser
// reads its thread count once, at start). Without a display the whole bench runs under
// xvfb-run. Each case prints one line of key=value figures:
//   window=1080x1920 scale=1 threads=default frames=240 fps=... frame_ms=... p50_ms=... p95_ms=...
//   present_ms=... cpu_ms=... draw_calls=... triangles=... scene=1080x1920
// cpu_ms is the CPU time of all the process's threads a frame: steadier than the wall-clock
// figures on a shared machine, and the sum of what the rasteriser's threads did.

#include "apps/support/game_app.h"
#include "engine/core/runtime.h"
#include "engine/gfx/render_settings.h"
#include "engine/io/log.h"
#include "engine/platform/sdl/window_platform.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kStep = 1.0 / 60.0;
constexpr int kWarmFrames = 15;

struct Case {
    int width = 1080;
    int height = 1920;
    float scale = 1.0f;
    int threads = 0; // 0: the rasteriser's default
};

struct Settings {
    int frames = 240;
    double warmupSeconds = 6.0;
    int level = 5;
    std::string assets = NB_ASSETS_DIR; // the shipped assets, or a variant to compare
};

std::string ThreadsName(int threads) {
    return threads > 0 ? std::to_string(threads) : "default";
}

std::string ScaleName(float scale) {
    std::ostringstream s;
    s << scale;
    return s.str();
}

// ---- The measured child ---------------------------------------------------------------------

struct Timing {
    std::vector<double> frameSeconds; // whole frames, Present end to Present end
    double presentSeconds = 0;        // inside the window's Present (draw and show)
    double cpuSeconds = 0;            // user + system time of every thread of the process
    engine::RenderStats stats;
    bool opened = false;
};

Timing& Result() {
    static Timing timing;
    return timing;
}

// CPU time of the whole process, all threads (the rasteriser's included), in seconds. Unlike
// wall time it barely changes when other programs share the machine.
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

/// The window front end with the render scale held, no pacing, and a stopwatch on each frame.
class TimedWindow final : public engine::Platform {
public:
    TimedWindow(std::unique_ptr<engine::WindowPlatform> inner, float scale, int skipFrames,
                int frames)
        : inner_(std::move(inner)), scale_(scale), skip_(skipFrames), frames_(frames) {}

    bool PumpEvents() override { return inner_->PumpEvents(); }
    void ReadPointer(engine::PointerState& pointer, double now) override {
        inner_->ReadPointer(pointer, now);
    }
    engine::FrameClock& Clock() override { return inner_->Clock(); }
    engine::Vec2 ScreenSize() const override { return inner_->ScreenSize(); }

    void Present(engine::Runtime& runtime) override {
        ++frame_;
        if (frame_ <= skip_) return; // the approach to the battle: simulated, not drawn
        auto& settings = runtime.Service<engine::RenderSettings>();
        settings.SetRenderScale(scale_);
        settings.SetSyncInterval(0);
        settings.SetTargetFrameRate(0);
        const Clock::time_point start = Clock::now();
        inner_->Present(runtime);
        const Clock::time_point end = Clock::now();
        const int measured = frame_ - skip_ - kWarmFrames;
        Timing& t = Result();
        if (measured == 0) cpuStart_ = ProcessCpuSeconds();
        if (measured == frames_) t.cpuSeconds = ProcessCpuSeconds() - cpuStart_;
        if (measured > 0 && measured <= frames_) {
            t.frameSeconds.push_back(std::chrono::duration<double>(end - last_).count());
            t.presentSeconds += std::chrono::duration<double>(end - start).count();
            t.stats = inner_->renderer().Stats();
        }
        last_ = end;
    }

private:
    std::unique_ptr<engine::WindowPlatform> inner_;
    float scale_;
    int skip_;
    int frames_;
    int frame_ = 0;
    Clock::time_point last_{};
    double cpuStart_ = 0;
};

int RunCase(const Case& c, const Settings& s) {
    const int skip = static_cast<int>(s.warmupSeconds / kStep + 0.5);
    const int total = skip + kWarmFrames + s.frames;
    const fs::path data = fs::temp_directory_path() /
                          ("nb-render-bench-" + std::to_string(static_cast<long>(getpid())));
    fs::remove_all(data);
    const std::string screen = std::to_string(c.width) + "x" + std::to_string(c.height);
    const std::vector<std::string> args = {"--data-dir", data.string(),
                                           "--dt",       std::to_string(kStep),
                                           "--level",    std::to_string(s.level),
                                           "--autoplay", "--mute",
                                           "--screen",   screen,
                                           "--frames",   std::to_string(total)};
    app::WindowFactory factory = [&](const app::GameOptions& options, const fs::path& assets,
                                     std::string* error) -> std::unique_ptr<engine::Platform> {
        engine::WindowPlatformOptions window;
        window.assetsRoot = assets;
        window.fixedStep = options.dt.value_or(kStep);
        window.sound = false;
        window.window.width = c.width;
        window.window.height = c.height;
        window.window.resizable = false;
        auto platform = engine::WindowPlatform::Create(window, error);
        if (!platform) return nullptr;
        Result().opened = true;
        return std::make_unique<TimedWindow>(std::move(platform), c.scale, skip, s.frames);
    };
    engine::LogCapture quiet; // the game's own log lines would bury the figures
    std::ostringstream out, err;
    const int code = app::RunGame(args, "navalbattle", s.assets, factory, out, err);
    fs::remove_all(data);
    Timing& t = Result();
    if (code != 0 || !t.opened || t.frameSeconds.empty()) {
        std::cerr << "render_bench: window " << screen << " did not run (exit " << code << ")";
        for (const std::string& line : quiet.Lines())
            if (line.find("window") != std::string::npos || line.find("rror") != std::string::npos)
                std::cerr << "; " << line;
        std::cerr << "\n";
        return 1;
    }
    std::vector<double> sorted = t.frameSeconds;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double f : sorted)
        sum += f;
    const double n = static_cast<double>(sorted.size());
    const double p50 = sorted[sorted.size() / 2];
    const double p95 = sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(n * 0.95))];
    std::printf("window=%s scale=%s threads=%s frames=%zu fps=%.1f frame_ms=%.2f p50_ms=%.2f "
                "p95_ms=%.2f "
                "present_ms=%.2f cpu_ms=%.2f draw_calls=%d triangles=%lld scene=%dx%d\n",
                screen.c_str(), ScaleName(c.scale).c_str(), ThreadsName(c.threads).c_str(),
                sorted.size(), n / sum, 1000.0 * sum / n, 1000.0 * p50, 1000.0 * p95,
                1000.0 * t.presentSeconds / n, 1000.0 * t.cpuSeconds / n, t.stats.drawCalls,
                t.stats.triangles, t.stats.sceneSize.x, t.stats.sceneSize.y);
    std::fflush(stdout);
    return 0;
}

// ---- The parent: one child a case -----------------------------------------------------------

// This program's own file, for running it again (a child, or under xvfb-run).
std::string SelfPath() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("render_bench") : self.string();
}

int SpawnCase(const Case& c, const Settings& s) {
    const std::string only = std::to_string(c.width) + "x" + std::to_string(c.height) + ":" +
                             ScaleName(c.scale) + ":" + ThreadsName(c.threads);
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        if (c.threads > 0)
            setenv("LP_NUM_THREADS", std::to_string(c.threads).c_str(), 1);
        else
            unsetenv("LP_NUM_THREADS");
        const std::string frames = std::to_string(s.frames);
        const std::string warmup = std::to_string(s.warmupSeconds);
        const std::string level = std::to_string(s.level);
        const std::string self = SelfPath();
        execl(self.c_str(), "render_bench", "--case", only.c_str(), "--frames", frames.c_str(),
              "--warmup-seconds", warmup.c_str(), "--level", level.c_str(), "--assets",
              s.assets.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

bool ParseCase(const std::string& text, Case* c) {
    char threads[16] = {};
    if (std::sscanf(text.c_str(), "%dx%d:%f:%15s", &c->width, &c->height, &c->scale, threads) != 4)
        return false;
    const std::string t = threads;
    c->threads = t == "default" ? 0 : std::atoi(threads);
    return c->width > 0 && c->height > 0 && c->scale > 0 && (t == "default" || c->threads > 0);
}

int Usage() {
    std::cerr << "usage: render_bench [--frames N] [--warmup-seconds S] [--level L] "
                 "[--assets DIR] [--only WxH:SCALE:THREADS (THREADS a number or 'default')]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Settings s;
    std::string caseArg, only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return Usage();
        const std::string value = argv[++i];
        if (a == "--frames")
            s.frames = std::atoi(value.c_str());
        else if (a == "--warmup-seconds")
            s.warmupSeconds = std::atof(value.c_str());
        else if (a == "--level")
            s.level = std::atoi(value.c_str());
        else if (a == "--assets")
            s.assets = value;
        else if (a == "--case")
            caseArg = value;
        else if (a == "--only")
            only = value;
        else
            return Usage();
    }
    if (s.frames <= 0 || s.warmupSeconds < 0 || s.level <= 0) return Usage();

    if (!caseArg.empty()) {
        Case c;
        if (!ParseCase(caseArg, &c)) return Usage();
        return RunCase(c, s);
    }

    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        // One virtual X server, big enough for the largest window, for every case.
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
            std::cerr << "render_bench: no display and no xvfb-run (install xvfb)\n";
            return 1;
        }
        const std::string self = SelfPath();
        std::vector<const char*> again = {"xvfb-run", "-a", "-s", "-screen 0 1080x1920x24",
                                          self.c_str()};
        for (int i = 1; i < argc; ++i)
            again.push_back(argv[i]);
        again.push_back(nullptr);
        execvp("xvfb-run", const_cast<char* const*>(again.data()));
        std::perror("render_bench: xvfb-run");
        return 1;
    }

    std::vector<Case> cases;
    if (!only.empty()) {
        Case c;
        if (!ParseCase(only, &c)) return Usage();
        cases.push_back(c);
    } else {
        for (int threads : {0, 2})
            for (const auto& [w, h] : {std::pair{1080, 1920}, std::pair{540, 960}})
                for (float scale : {1.0f, 0.5f})
                    cases.push_back({w, h, scale, threads});
    }
    int failed = 0;
    for (const Case& c : cases)
        failed += SpawnCase(c, s) != 0 ? 1 : 0;
    return failed == 0 ? 0 : 1;
}
