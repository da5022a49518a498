/*
 * Runs the game once from the command line to an exit code: 2 for a usage error, 1 when a file,
 * the scene or the state dump fails, 0 otherwise. RunGame checks the options, lets RunScope take
 * the signal handlers, connects the log, the seeds and the preference store, then builds a
 * platform and hands it to the runtime. The loop asks ShouldStop before every step, so a signal, a
 * quit request or a limit ends it between frames and the exit work still runs.
 */
#include "apps/support/game_app.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <ostream>
#include <thread>

#include "apps/support/pointer_script.h"
#include "apps/support/state_dump.h"
#include "engine/core/runtime.h"
#include "engine/io/app_services.h"
#include "engine/io/asset_database.h"
#include "engine/io/log.h"
#include "engine/io/preference_store.h"
#include "game/analytics/game_analytics.h"
#include "game/core/game_manager.h"
#include "game/core/game_registration.h"
#include "sdk/ads/ad_sdk.h"
#include "sdk/analytics/analytics_sdk.h"

namespace app {
namespace {

constexpr const char* kMainScene = "MainScene";
constexpr const char* kMainSceneAsset = "scenes/MainScene.json";

// Shared by the signal handler and ShouldStop. An atomic flag is used because a signal can arrive
// in the middle of any frame; the handler only sets it, and the loop acts on it.
std::atomic<bool> interrupted{false};

extern "C" void OnInterrupt(int) {
    interrupted.store(true);
}

// Restores the previous signal handlers and the log sink when the run ends, so a run inside a
// test process leaves nothing behind.
class RunScope {
public:
    RunScope() {
        // Cleared before the handlers go in: a flag left from an earlier run in the process would
        // stop this one at once, and clearing it later could lose a signal that had just arrived.
        interrupted.store(false);
        previousInt_ = std::signal(SIGINT, OnInterrupt);
        previousTerm_ = std::signal(SIGTERM, OnInterrupt);
    }
    ~RunScope() {
        std::signal(SIGINT, previousInt_);
        std::signal(SIGTERM, previousTerm_);
        GameManager::SetPreferenceStore(nullptr);
        Quelbo::Analytics::GameAnalytics::Instance().SetPreferenceStore(nullptr);
        if (redirectedLog_) engine::Log::SetSink({});
    }
    // Called only after the log file has opened, so the destructor leaves the sink alone in a run
    // that never changed it.
    void LogRedirected() { redirectedLog_ = true; }

private:
    using Handler = void (*)(int);
    Handler previousInt_ = SIG_DFL;
    Handler previousTerm_ = SIG_DFL;
    bool redirectedLog_ = false;
};

// Tested before each step, so `--frames 0` runs no frame at all. When both limits are given, the
// first one reached ends the run.
bool ShouldStop(const engine::Runtime& rt, const GameOptions& o, uint64_t frames) {
    if (interrupted.load()) return true;
    if (rt.quitRequested()) return true;
    if (o.frames && frames >= *o.frames) return true;
    // The small tolerance keeps rounding from adding a frame: with `--seconds 1`, a clock at
    // 0.9999999999 already counts as done.
    if (o.seconds && rt.time().unscaledTime >= *o.seconds - 1e-9) return true;
    return false;
}

} // namespace

int RunGame(const std::vector<std::string>& args, const std::string& program,
            const std::filesystem::path& defaultAssets, const WindowFactory& window,
            std::ostream& out, std::ostream& err) {
    ParsedOptions parsed = ParseGameOptions(args);
    if (!parsed.ok()) {
        err << program << ": " << parsed.error << "\n" << GameUsage(program);
        return 2;
    }
    const GameOptions& o = parsed.options;
    if (o.help) {
        out << GameUsage(program);
        return 0;
    }
    if (!o.inputFile.empty() && !o.headless) {
        err << program << ": --input replays pointer events without a window; add --headless\n";
        return 2;
    }
    if (!o.screenshotFile.empty() && (o.headless || !o.frames)) {
        err << program << ": --screenshot saves a window's frame; run without --headless and "
            << "say which frame with --frames N\n";
        return 2;
    }

    // The returns above leave the process untouched; from here on every return, early or not, goes
    // through the destructor of RunScope.
    RunScope scope;
    if (!o.logFile.empty()) {
        if (!engine::Log::SetFile(o.logFile)) {
            err << program << ": cannot open the log file \"" << o.logFile << "\" for writing\n";
            return 1;
        }
        scope.LogRedirected();
    }

    if (o.seed) {
        engine::App().Seed(*o.seed);
        sdk::ads::AdSdk::Instance().SetSeed(*o.seed);
    }

    // One preference store for the process, shared by the counters and the analytics reporter.
    const std::filesystem::path dataDir = engine::PreferenceStore::DataDirectory(o.dataDir);
    engine::PreferenceStore store(dataDir / engine::PreferenceStore::kFileName);
    GameManager::SetPreferenceStore(&store);
    Quelbo::Analytics::GameAnalytics::Instance().SetPreferenceStore(&store);
    sdk::analytics::AnalyticsSdk::Instance().SetDataDirectory(dataDir);

    RegisterGameTypes();
    const std::filesystem::path assets =
        o.assetsDir.empty() ? defaultAssets : std::filesystem::path(o.assetsDir);
    engine::AssetDatabase database(assets);

    std::vector<engine::PointerEvent> script;
    if (!o.inputFile.empty()) {
        auto loaded = LoadPointerScript(o.inputFile);
        if (!loaded) {
            engine::LogContentError(loaded.error());
            return 1;
        }
        script = std::move(loaded).value();
    }

    std::unique_ptr<engine::Platform> platform;
    bool realTimePacing = false;
    // `window` may be empty, and then the default reason stands. A factory that returns null can
    // put its own reason in `why`. Either way the run goes on headless, but paced to real time,
    // unlike a run started with --headless.
    if (!o.headless) {
        std::string why = "this build has no window front end";
        if (window) platform = window(o, assets, &why);
        if (!platform) {
            engine::Log::Warning("No window (" + why + "): running headless in real time");
            realTimePacing = true;
        }
    }
    if (!platform) {
        auto headless = std::make_unique<engine::HeadlessPlatform>(
            o.dt.value_or(1.0 / 60.0),
            engine::Vec2{static_cast<float>(o.screenWidth), static_cast<float>(o.screenHeight)});
        // A script reaches this only with --headless, since --input was refused without it; after
        // a failed window it is empty.
        headless->SetScript(std::move(script));
        platform = std::move(headless);
    }

    // Takes over the platform. Declared after the store and the database, so it is destroyed
    // before them and they outlive the scene.
    engine::Runtime rt(std::move(platform));
    // Set before the scene loads, because this is how the reason for a failed load reaches the
    // log.
    rt.onLoadError = [](const std::string& message) { engine::Log::Error(message); };
    rt.RegisterScene(kMainScene, database.SceneSourceFor(kMainSceneAsset));
    if (!rt.LoadSceneNow(kMainScene)) return 1; // the error is logged

    const auto start = std::chrono::steady_clock::now();
    uint64_t frames = 0;
    while (!ShouldStop(rt, o, frames)) {
        rt.Step();
        ++frames;
        sdk::ads::AdSdk::Instance().Update(rt.time().unscaledTime);
        // Sleeps to a deadline counted from the start instead of for one frame's length, so
        // oversleeping does not add up: when the game clock reads 1.5 s, the wait ends 1.5 s after
        // `start`. A late frame does not wait.
        if (realTimePacing)
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(rt.time().unscaledTime)));
    }

    // Exit listeners run before the dump is written, so the dump shows the state they leave.
    engine::App().NotifyExit();
    if (!o.dumpStateFile.empty()) {
        if (auto written = WriteStateDump(rt, o.dumpStateFile); !written) {
            engine::LogContentError(written.error());
            return 1;
        }
    }
    return 0;
}

} // namespace app
