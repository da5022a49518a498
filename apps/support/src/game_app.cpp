#include "apps/support/game_app.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <thread>

#include "apps/support/ads_options.h"
#include "apps/support/input_driver.h"
#include "apps/support/pointer_ring.h"
#include "apps/support/pointer_script.h"
#include "apps/support/recording.h"
#include "apps/support/scratch_directory.h"
#include "apps/support/state_dump.h"
#include "apps/support/state_hash.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/audio/audio_output.h"
#include "engine/core/runtime.h"
#include "engine/io/app_services.h"
#include "engine/io/asset_database.h"
#include "engine/io/log.h"
#include "engine/io/output_path.h"
#include "engine/io/preference_store.h"
#include "engine/platform/screen_overlay.h"
#include "game/analytics/game_analytics.h"
#include "game/core/game_manager.h"
#include "game/registration/game_registration.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/level/level.h"
#include "sdk/ads/ad_sdk.h"
#include "sdk/analytics/analytics_sdk.h"

namespace app {
namespace {

constexpr const char* kMainScene = "MainScene";
constexpr const char* kMainSceneAsset = "scenes/MainScene.json";

std::atomic<bool> interrupted{false};

extern "C" void OnInterrupt(int) {
    interrupted.store(true);
}

// Restores the previous signal handlers and the log sink when the run ends, so a run inside a
// test process leaves nothing behind.
class RunScope {
public:
    RunScope() {
        interrupted.store(false);
        previousInt_ = std::signal(SIGINT, OnInterrupt);
        previousTerm_ = std::signal(SIGTERM, OnInterrupt);
    }
    ~RunScope() {
        std::signal(SIGINT, previousInt_);
        std::signal(SIGTERM, previousTerm_);
        if (redirectedLog_) engine::Log::SetSink({});
    }
    void LogRedirected() { redirectedLog_ = true; }

private:
    using Handler = void (*)(int);
    Handler previousInt_ = SIG_DFL;
    Handler previousTerm_ = SIG_DFL;
    bool redirectedLog_ = false;
};

// How long a run that stops at the level's end goes on after the result has been reported
// (the result panel is up by then; the built-in player waits longer before pressing it).
constexpr double kAfterLevelEnd = 0.25;

// True when a window could be shown: an X11 or Wayland display, or a video driver chosen by
// hand. Without one the window library would fall back to a hidden off-screen window.
bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

// Points the run's data folder at a fresh scratch folder (kept in `scratch`); false, with the
// reason logged, when none can be made, so the run never falls back on the player's own folder.
bool UseScratchData(std::optional<ScratchDirectory>& scratch, const std::string& purpose,
                    GameOptions& o) {
    auto made = ScratchDirectory::Create(purpose);
    if (!made) {
        engine::LogContentError(made.error());
        return false;
    }
    scratch.emplace(std::move(made).value());
    o.dataDir = scratch->path().string();
    return true;
}

// Reads a recording, checks it was made on these assets and sets the options it ran with; the
// stored settings it started with go to `preferences`.
engine::Result<std::vector<engine::PointerEvent>>
LoadReplay(const std::string& file, const std::filesystem::path& assets, GameOptions& o,
           std::vector<std::pair<std::string, std::int32_t>>& preferences) {
    auto text = engine::ReadTextFile(file, file);
    if (!text) return text.error();
    auto info = ReadRecordingInfo(text.value(), file);
    if (!info) return info.error();
    const std::string digest = AssetsDigest(assets);
    if (info.value().assetsDigest != digest)
        return engine::ContentError{
            file, 0, 0, "",
            "recorded on assets " + info.value().assetsDigest + " (game " + info.value().version +
                "), but the assets at " + assets.string() + " are " + digest +
                "; replay it with the assets it was recorded with (--assets DIR)"};
    auto events = ParsePointerScript(text.value(), file);
    if (!events) return events.error();
    if (info.value().version != GameVersion())
        engine::Log::Warning(file + ": recorded by game version " + info.value().version +
                             ", this is version " + GameVersion() +
                             "; replaying it anyway, but the game may play it differently");
    o.headless = true;
    o.dt = info.value().step;
    o.seed = info.value().seed;
    o.screenWidth = info.value().screenWidth;
    o.screenHeight = info.value().screenHeight;
    o.level = info.value().level;
    o.frames = info.value().frames;
    o.seconds.reset();
    o.ads = info.value().ads;
    preferences = info.value().preferences;
    return std::move(events).value();
}

// The sound of a run: silent with --mute; in the window the M key switches it on and off.
class SoundSwitch {
public:
    SoundSwitch(engine::Runtime& rt, bool muted) : rt_(rt) {
        engine::AudioOutput& audio = rt.Service<engine::AudioOutput>();
        audio.SetMuted(muted);
        key_ = rt.Service<engine::ScreenOverlays>().AddKeyListener([&audio](char key) {
            if (key == 'm') audio.SetMuted(!audio.muted());
        });
    }
    ~SoundSwitch() { rt_.Service<engine::ScreenOverlays>().RemoveKeyListener(key_); }
    SoundSwitch(const SoundSwitch&) = delete;
    SoundSwitch& operator=(const SoundSwitch&) = delete;

private:
    engine::Runtime& rt_;
    int key_ = 0;
};

// Notes the level's outcome in the log when it is decided; for a run played without a display
// it also prints one line per cleared wave and the result.
class WaveReport {
public:
    explicit WaveReport(std::ostream* out) : out_(out) {}
    void Frame(engine::Runtime& rt) {
        StageManager* stage = GameManager::stageManager();
        if (stage != stage_.Get()) { // a new scene: a new level, or the same one again
            stage_ = stage;
            reported_ = false;
        }
        if (stage && stage->isLevelEnded() && !reported_) {
            reported_ = true;
            // The outcome is decided now and announced a moment later: a pending win is a win.
            const bool won = stage->IsWinPending();
            engine::Log::Info(std::string("Level over: ") + (won ? "won" : "lost") + " at " +
                              Seconds(rt.time().time) + " of play, " +
                              std::to_string(GameManager::currentCheckpoint) + " checkpoint(s)");
            if (!first_) {
                first_ = true;
                won_ = won;
                endedAt_ = rt.time().time;
                level_ = GameManager::currentLevel + 1;
            }
        }
        if (!out_) return;
        const Level* level = GameManager::level();
        const int waves = level ? level->subLevelsCount : 0;
        if (GameManager::currentCheckpoint > checkpoint_) {
            checkpoint_ = GameManager::currentCheckpoint;
            *out_ << "  wave " << checkpoint_ << " of " << waves << " cleared at "
                  << Seconds(rt.time().time) << "\n";
        }
    }
    void Finish(engine::Runtime& rt) {
        if (!out_) return;
        if (!first_) {
            *out_ << "Stopped at " << Seconds(rt.time().time) << " before the level ended\n";
            return;
        }
        *out_ << "Level " << level_ << (won_ ? " won" : " lost") << " at " << Seconds(endedAt_)
              << " of play\n";
    }

private:
    static std::string Seconds(double t) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f s", t);
        return text;
    }
    std::ostream* out_;
    // Held as a reference, whose lifetime token outlives the stage manager: a new one at the
    // address the allocator gave the last is still a new level.
    engine::Ref<StageManager> stage_;
    int checkpoint_ = 0;
    bool reported_ = false;
    bool first_ = false; // the first level of the run has ended
    bool won_ = false;
    int level_ = 0;
    double endedAt_ = 0;
};

bool ShouldStop(const engine::Runtime& rt, const GameOptions& o, uint64_t frames) {
    if (interrupted.load()) return true;
    if (rt.quitRequested()) return true;
    if (o.frames && frames >= *o.frames) return true;
    if (o.seconds && rt.time().unscaledTime >= *o.seconds - 1e-9) return true;
    return false;
}

} // namespace

int RunGame(const std::vector<std::string>& args, const std::string& program,
            const std::filesystem::path& defaultAssets, const WindowFactory& window,
            std::ostream& out, std::ostream& err) {
    GameRun run = StartGame(args, program, defaultAssets, window, out, err);
    while (run.Step())
        if (const auto wake = run.wakeAt()) std::this_thread::sleep_until(*wake);
    return run.exitCode();
}

GameRun StartGame(std::vector<std::string> args, std::string program,
                  std::filesystem::path defaultAssets, WindowFactory window, std::ostream& out,
                  std::ostream& err) {
    ParsedOptions parsed = ParseGameOptions(args);
    if (!parsed.ok()) {
        err << program << ": " << parsed.error << "\n" << GameUsage(program);
        co_return 2;
    }
    GameOptions o = parsed.options;
    if (o.help) {
        out << GameUsage(program);
        co_return 0;
    }
    if (!o.inputFile.empty() && !o.headless) {
        err << program << ": --input replays pointer events without a window; add --headless\n";
        co_return 2;
    }
    if (!o.screenshotFile.empty() && (o.headless || (!o.frames && !o.screenshotAt))) {
        err << program << ": --screenshot saves a window's frame; run without --headless and "
            << "say which frame with --frames N or --screenshot-at SECONDS\n";
        co_return 2;
    }
    if (o.screenshotAt && o.screenshotFile.empty()) {
        err << program << ": --screenshot-at needs --screenshot FILE\n";
        co_return 2;
    }
    if (!o.replayFile.empty() && (!o.inputFile.empty() || o.autoplay || !o.recordFile.empty())) {
        err << program << ": --replay plays a recording as it was; it takes no --input, "
            << "--autoplay or --record\n";
        co_return 2;
    }
    if (!o.inputFile.empty() && o.autoplay) {
        err << program << ": --input and --autoplay both play; choose one\n";
        co_return 2;
    }
    const std::filesystem::path assets =
        o.assetsDir.empty() ? defaultAssets : std::filesystem::path(o.assetsDir);

    RunScope scope;
    if (!o.logFile.empty()) {
        if (auto usable = engine::CheckOutputPath(o.logFile); !usable) {
            err << program << ": --log " << usable.error().ToString() << "\n";
            co_return 1;
        }
        // Opened without blocking, so a reader that went away since the check fails it here.
        if (!engine::Log::SetFile(o.logFile)) {
            err << program << ": cannot open the log file \"" << o.logFile << "\" for writing\n";
            co_return 1;
        }
        scope.LogRedirected();
    }

    // Every file written at the end is checked now, so a bad path stops the start, not the end.
    std::vector<engine::OutputHold> outputs;
    if (const std::string refused = CheckOutputOptions(o, outputs); !refused.empty()) {
        engine::Log::Error(refused);
        co_return 1;
    }

    // A replay runs headless with the recorded settings, in a data folder of its own so the
    // player's progress is not touched.
    std::vector<engine::PointerEvent> script;
    std::optional<ScratchDirectory> scratch;
    std::optional<std::vector<std::pair<std::string, std::int32_t>>> replayPreferences;
    if (!o.replayFile.empty()) {
        auto replay = LoadReplay(o.replayFile, assets, o, replayPreferences.emplace());
        if (!replay) {
            engine::LogContentError(replay.error());
            co_return 1;
        }
        script = std::move(replay).value();
        if (o.dataDir.empty() && !UseScratchData(scratch, "replay", o)) co_return 1;
    }

    // Without a display there is no window to open: the game shows what it does by playing
    // level 1 itself, headless and as fast as the machine goes, and says how it went.
    const bool demo = !o.headless && !HasDisplay();
    if (demo) {
        out << "No display: playing level 1 with the built-in player, headless\n";
        o.headless = true;
        if (!o.autoplay && o.inputFile.empty()) o.autoplay = 3.0;
        if (!o.frames && !o.seconds) o.exitOnLevelEnd = true;
        if (!o.level && o.dataDir.empty()) o.level = 1;
        if (o.dataDir.empty() && !UseScratchData(scratch, "play", o)) co_return 1;
    }
    // A recorded session runs at a fixed step, so its replay sees the very same frames.
    if (!o.recordFile.empty() && !o.dt) o.dt = 1.0 / 60.0;
    if (!o.recordFile.empty() && !o.seed) o.seed = engine::Random::kDefaultSeed;

    // One preference store for the process, shared by the counters and the analytics reporter.
    const std::filesystem::path dataDir = engine::PreferenceStore::DataDirectory(o.dataDir);
    engine::PreferenceStore store(dataDir / engine::PreferenceStore::kFileName);
    if (o.level) {
        store.SetInt(GameManager::kCurrentLevelKey, static_cast<int32_t>(*o.level - 1));
        store.SetInt(GameManager::kCurrentLoopLevelKey, 0);
    }
    if (replayPreferences) RestoreRecordedPreferences(store, *replayPreferences);
    const auto startPreferences = RecordedPreferences(store);

    RegisterGameTypes();
    engine::AssetDatabase database(assets);

    if (!o.inputFile.empty()) {
        auto loaded = LoadPointerScript(o.inputFile);
        if (!loaded) {
            engine::LogContentError(loaded.error());
            co_return 1;
        }
        script = std::move(loaded).value();
    }

    std::unique_ptr<engine::Platform> platform;
    bool realTimePacing = false;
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
        headless->SetScript(std::move(script));
        platform = std::move(headless);
    }
    auto driver = std::make_unique<InputDriver>(std::move(platform), o.autoplay,
                                                o.seed.value_or(engine::Random::kDefaultSeed));
    InputDriver& input = *driver;

    // The run's state (the game's statics, the SDKs, the app services) lives in the runtime.
    engine::Runtime rt(std::move(driver));
    if (o.seed) {
        engine::App().Seed(*o.seed);
        sdk::ads::AdSdk::Instance().SetSeed(*o.seed);
    }
    GameManager::SetPreferenceStore(&store);
    Quelbo::Analytics::GameAnalytics::Instance().SetPreferenceStore(&store);
    sdk::analytics::AnalyticsSdk::Instance().SetDataDirectory(dataDir);
    AdsRun ads(o, rt);
    SoundSwitch sound(rt, o.mute);
    // In the window the built-in player's touches show as a ring.
    std::optional<PointerRing> ring;
    if (!o.headless && !realTimePacing && input.autoplayer()) ring.emplace(rt, *input.autoplayer());
    input.Attach(rt);
    if (!o.recordFile.empty()) input.KeepRecord();
    rt.onLoadError = [](const std::string& message) { engine::Log::Error(message); };
    rt.RegisterScene(kMainScene, database.SceneSourceFor(kMainSceneAsset));
    if (!rt.LoadSceneNow(kMainScene)) co_return 1; // the error is logged

    RecordingInfo recording;
    recording.version = GameVersion();
    recording.seed = o.seed.value_or(engine::Random::kDefaultSeed);
    recording.step = o.dt.value_or(1.0 / 60.0);
    const engine::Vec2 screen = input.ScreenSize();
    recording.screenWidth = static_cast<int>(screen.x);
    recording.screenHeight = static_cast<int>(screen.y);
    recording.level = static_cast<uint64_t>(GameManager::currentLevel) + 1;
    recording.ads = o.ads;
    recording.preferences = startPreferences;
    if (!o.recordFile.empty()) recording.assetsDigest = AssetsDigest(assets);

    WaveReport waves(demo ? &out : nullptr);
    const auto start = std::chrono::steady_clock::now();
    uint64_t frames = 0;
    double levelEndedAt = -1;
    while (!ShouldStop(rt, o, frames)) {
        rt.Step();
        ++frames;
        ads.AfterFrame();
        waves.Frame(rt);
        if (o.exitOnLevelEnd) {
            const StageManager* stage = GameManager::stageManager();
            if (levelEndedAt < 0 && stage && stage->isLevelEnded() &&
                !stage->IsWinPending() && !stage->IsLosePending())
                levelEndedAt = rt.time().unscaledTime;
            // Long enough for the result to be reported and its panel to come up.
            if (levelEndedAt >= 0 && rt.time().unscaledTime - levelEndedAt >= kAfterLevelEnd) break;
        }
        // The frame is done: the caller runs the next one, after a run paced to real time has
        // waited for the moment it is due.
        if (realTimePacing)
            co_yield start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(rt.time().unscaledTime));
        else
            co_yield std::nullopt;
    }

    engine::App().NotifyExit();
    if (const Autoplayer* player = input.autoplayer())
        engine::Log::Info("Autoplayer: " + std::to_string(player->presses()) + " presses (" +
                          std::to_string(player->holds()) + " held)");
    waves.Finish(rt);
    int status = 0;
    if (!o.recordFile.empty()) {
        recording.frames = frames;
        if (!SaveRecording(o.recordFile, RecordingText(recording, input.recorded()))) status = 1;
    }
    if (o.stateHash) out << "state hash " << StateHashText(StateHash(rt)) << "\n";
    if (!o.dumpStateFile.empty()) {
        if (auto written = WriteStateDump(rt, o.dumpStateFile); !written) {
            engine::LogContentError(written.error());
            co_return 1;
        }
    }
    co_return status;
}

} // namespace app
