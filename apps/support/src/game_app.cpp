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
#include "engine/audio/audio_output.h"
#include "engine/core/runtime.h"
#include "engine/io/app_services.h"
#include "engine/io/asset_database.h"
#include "engine/io/log.h"
#include "engine/io/output_path.h"
#include "engine/io/preference_store.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/platform/screen_overlay.h"
#include "game/analytics/game_analytics.h"
#include "game/core/game_manager.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/level/level.h"
#include "game/registration/game_registration.h"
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

// The first options given that cannot go together, as the line printed after the program's
// name; "" when there is none.
std::string OptionConflict(const GameOptions& o) {
    if (!o.inputFile.empty() && !o.headless)
        return "--input replays pointer events without a window; add --headless\n";
    if (!o.screenshotFile.empty() && (o.headless || (!o.frames && !o.screenshotAt)))
        return "--screenshot saves a window's frame; run without --headless and say which frame "
               "with --frames N or --screenshot-at SECONDS\n";
    if (o.screenshotAt && o.screenshotFile.empty())
        return "--screenshot-at needs --screenshot FILE\n";
    if (!o.replayFile.empty() && (!o.inputFile.empty() || o.autoplay || !o.recordFile.empty()))
        return "--replay plays a recording as it was; it takes no --input, --autoplay or "
               "--record\n";
    if (!o.inputFile.empty() && o.autoplay) return "--input and --autoplay both play; choose one\n";
    return "";
}

// The exit code when the command line ends the run before it starts (--help: 0, after the
// usage; a usage error: 2, after the error), else nothing.
std::optional<int> CheckOptions(const ParsedOptions& parsed, const std::string& program,
                                std::ostream& out, std::ostream& err) {
    if (!parsed.ok()) {
        err << program << ": " << parsed.error << "\n" << GameUsage(program);
        return 2;
    }
    if (parsed.options.help) {
        out << GameUsage(program);
        return 0;
    }
    if (const std::string conflict = OptionConflict(parsed.options); !conflict.empty()) {
        err << program << ": " << conflict;
        return 2;
    }
    return std::nullopt;
}

// One run of the game from the moment its options are known: what it sets up, step by step,
// its frames and what it leaves behind. StartGame calls the steps in turn. Each start-up step
// that returns false has told why and ends the run with exit code 1. The members are declared
// in the order the steps set them up, so the run is taken down in the reverse order.
class GameSession {
public:
    /// Takes over the process's signals for the run; `out` gets what the run prints.
    GameSession(GameOptions options, const std::filesystem::path& defaultAssets, std::ostream& out);

    // Start-up, in this order.
    /// With --log FILE, sends the engine log there (`program` and `err` tell a refusal).
    bool OpenLog(const std::string& program, std::ostream& err);
    /// Checks every file written at the end now, so a bad path stops the start, not the end.
    bool HoldOutputFiles();
    /// With --replay FILE: reads the recording and takes over its settings.
    bool SetUpReplay();
    /// Without a display (and without --headless): plays level 1 headless with the built-in
    /// player instead.
    bool FallBackWithoutDisplay();
    /// With --record: the fixed step and the seed the replay needs.
    void FixRecordedStepAndSeed();
    /// Opens the run's preference store in the data directory.
    void OpenPreferences();
    /// Registers the game's types and opens the assets folder.
    void OpenAssets();
    /// With --input FILE: reads the pointer script.
    bool LoadInputScript();
    /// The window, or the headless platform (for --headless, or when no window opens).
    void ChoosePlatform(const WindowFactory& window);
    /// The runtime on the chosen platform, with the ads, the sound and the input it plays.
    void StartRuntime();
    /// With a seed: seeds the run's shared random sequences and its ad SDK.
    void SeedRandom();
    /// Hands the preference store to the run's game and analytics, and the data directory to
    /// its analytics SDK.
    void HandOverPreferences();
    /// Registers and loads "MainScene"; false when it does not load (the error is logged).
    bool LoadMainScene();
    /// What a recording of the run names in its header.
    void NoteRecordingSettings();
    /// Starts the wave report and the clock a run paced to real time keeps to.
    void StartFrames();

    // The frames.
    /// True once interrupted, asked to quit, or at --frames or --seconds.
    bool ShouldStop() const;
    /// One frame of the game, the ads and the wave report.
    void RunFrame();
    /// With a stop at the level's end: true once the result has had its moment on screen.
    bool LevelEndShown();
    /// When the next frame is due: empty unless the run is paced to real time.
    std::optional<GameRun::Clock::time_point> NextFrameDue() const;

    // The end.
    /// The application-exit notification, the built-in player's tally and the wave report.
    void ReportEnd();
    /// With --record FILE: writes the recording; false when it could not be written.
    bool WriteRecording();
    /// With --state-hash: prints the state hash.
    void PrintStateHash();
    /// With --dump-state FILE: writes the state dump; false when it could not be written.
    bool WriteDump();

private:
    std::ostream& out_;
    GameOptions o_;
    const std::filesystem::path assets_;
    RunScope scope_;
    std::vector<engine::OutputHold> outputs_;
    std::vector<engine::PointerEvent> script_;
    std::optional<ScratchDirectory> scratch_;
    std::optional<std::vector<std::pair<std::string, std::int32_t>>> replayPreferences_;
    bool demo_ = false; // playing by itself for want of a display
    std::optional<engine::PreferenceStore> store_;
    std::filesystem::path dataDir_;
    std::vector<std::pair<std::string, std::int32_t>> startPreferences_;
    std::optional<engine::AssetDatabase> database_;
    std::unique_ptr<engine::Platform> platform_; // until the runtime takes it
    bool realTimePacing_ = false;
    InputDriver* input_ = nullptr; // owned by the runtime
    std::optional<engine::Runtime> rt_;
    std::optional<AdsRun> ads_;
    std::optional<SoundSwitch> sound_;
    std::optional<PointerRing> ring_;
    RecordingInfo recording_;
    std::optional<WaveReport> waves_;
    GameRun::Clock::time_point start_;
    uint64_t frames_ = 0;
    double levelEndedAt_ = -1;
};

GameSession::GameSession(GameOptions options, const std::filesystem::path& defaultAssets,
                         std::ostream& out)
    : out_(out), o_(std::move(options)),
      assets_(o_.assetsDir.empty() ? defaultAssets : std::filesystem::path(o_.assetsDir)) {}

bool GameSession::OpenLog(const std::string& program, std::ostream& err) {
    if (o_.logFile.empty()) return true;
    if (auto usable = engine::CheckOutputPath(o_.logFile); !usable) {
        err << program << ": --log " << usable.error().ToString() << "\n";
        return false;
    }
    // Opened without blocking, so a reader that went away since the check fails it here.
    if (!engine::Log::SetFile(o_.logFile)) {
        err << program << ": cannot open the log file \"" << o_.logFile << "\" for writing\n";
        return false;
    }
    scope_.LogRedirected();
    return true;
}

bool GameSession::HoldOutputFiles() {
    if (const std::string refused = CheckOutputOptions(o_, outputs_); !refused.empty()) {
        engine::Log::Error(refused);
        return false;
    }
    return true;
}

// A replay runs headless with the recorded settings, in a data folder of its own so the
// player's progress is not touched.
bool GameSession::SetUpReplay() {
    if (o_.replayFile.empty()) return true;
    auto replay = LoadReplay(o_.replayFile, assets_, o_, replayPreferences_.emplace());
    if (!replay) {
        engine::LogContentError(replay.error());
        return false;
    }
    script_ = std::move(replay).value();
    return !o_.dataDir.empty() || UseScratchData(scratch_, "replay", o_);
}

// Without a display there is no window to open: the game shows what it does by playing
// level 1 itself, headless and as fast as the machine goes, and says how it went.
bool GameSession::FallBackWithoutDisplay() {
    demo_ = !o_.headless && !HasDisplay();
    if (!demo_) return true;
    out_ << "No display: playing level 1 with the built-in player, headless\n";
    o_.headless = true;
    if (!o_.autoplay && o_.inputFile.empty()) o_.autoplay = 3.0;
    if (!o_.frames && !o_.seconds) o_.exitOnLevelEnd = true;
    if (!o_.level && o_.dataDir.empty()) o_.level = 1;
    return !o_.dataDir.empty() || UseScratchData(scratch_, "play", o_);
}

// A recorded session runs at a fixed step, so its replay sees the very same frames.
void GameSession::FixRecordedStepAndSeed() {
    if (!o_.recordFile.empty() && !o_.dt) o_.dt = 1.0 / 60.0;
    if (!o_.recordFile.empty() && !o_.seed) o_.seed = engine::Random::kDefaultSeed;
}

void GameSession::SeedRandom() {
    if (!o_.seed) return;
    engine::App().Seed(*o_.seed);
    sdk::ads::AdSdk::Instance().SetSeed(*o_.seed);
}

// One preference store for the run, shared by the counters and the analytics reporter.
void GameSession::OpenPreferences() {
    const std::filesystem::path dataDir = engine::PreferenceStore::DataDirectory(o_.dataDir);
    engine::PreferenceStore& store = store_.emplace(dataDir / engine::PreferenceStore::kFileName);
    if (o_.level) {
        store.SetInt(GameManager::kCurrentLevelKey, static_cast<int32_t>(*o_.level - 1));
        store.SetInt(GameManager::kCurrentLoopLevelKey, 0);
    }
    if (replayPreferences_) RestoreRecordedPreferences(store, *replayPreferences_);
    startPreferences_ = RecordedPreferences(store);
    dataDir_ = dataDir;
}

void GameSession::HandOverPreferences() {
    GameManager::SetPreferenceStore(&*store_);
    Quelbo::Analytics::GameAnalytics::Instance().SetPreferenceStore(&*store_);
    sdk::analytics::AnalyticsSdk::Instance().SetDataDirectory(dataDir_);
}

void GameSession::OpenAssets() {
    RegisterGameTypes();
    database_.emplace(assets_);
}

bool GameSession::LoadInputScript() {
    if (o_.inputFile.empty()) return true;
    auto loaded = LoadPointerScript(o_.inputFile);
    if (!loaded) {
        engine::LogContentError(loaded.error());
        return false;
    }
    script_ = std::move(loaded).value();
    return true;
}

void GameSession::ChoosePlatform(const WindowFactory& window) {
    if (!o_.headless) {
        std::string why = "this build has no window front end";
        if (window) platform_ = window(o_, assets_, &why);
        if (!platform_) {
            engine::Log::Warning("No window (" + why + "): running headless in real time");
            realTimePacing_ = true;
        }
    }
    if (platform_) return;
    auto headless = std::make_unique<engine::HeadlessPlatform>(
        o_.dt.value_or(1.0 / 60.0),
        engine::Vec2{static_cast<float>(o_.screenWidth), static_cast<float>(o_.screenHeight)});
    headless->SetScript(std::move(script_));
    platform_ = std::move(headless);
}

void GameSession::StartRuntime() {
    auto driver = std::make_unique<InputDriver>(std::move(platform_), o_.autoplay,
                                                o_.seed.value_or(engine::Random::kDefaultSeed));
    input_ = driver.get();
    // The run's state (the game's statics, the SDKs, the app services) lives in the runtime.
    engine::Runtime& rt = rt_.emplace(std::move(driver));
    SeedRandom();
    HandOverPreferences();
    ads_.emplace(o_, rt);
    sound_.emplace(rt, o_.mute);
    // In the window the built-in player's touches show as a ring.
    if (!o_.headless && !realTimePacing_ && input_->autoplayer())
        ring_.emplace(rt, *input_->autoplayer());
    input_->Attach(rt);
    if (!o_.recordFile.empty()) input_->KeepRecord();
}

bool GameSession::LoadMainScene() {
    rt_->onLoadError = [](const std::string& message) { engine::Log::Error(message); };
    rt_->RegisterScene(kMainScene, database_->SceneSourceFor(kMainSceneAsset));
    return rt_->LoadSceneNow(kMainScene);
}

void GameSession::NoteRecordingSettings() {
    recording_.version = GameVersion();
    recording_.seed = o_.seed.value_or(engine::Random::kDefaultSeed);
    recording_.step = o_.dt.value_or(1.0 / 60.0);
    const engine::Vec2 screen = input_->ScreenSize();
    recording_.screenWidth = static_cast<int>(screen.x);
    recording_.screenHeight = static_cast<int>(screen.y);
    recording_.level = static_cast<uint64_t>(GameManager::currentLevel) + 1;
    recording_.ads = o_.ads;
    recording_.preferences = startPreferences_;
    if (!o_.recordFile.empty()) recording_.assetsDigest = AssetsDigest(assets_);
}

void GameSession::StartFrames() {
    waves_.emplace(demo_ ? &out_ : nullptr);
    start_ = GameRun::Clock::now();
}

bool GameSession::ShouldStop() const {
    if (interrupted.load()) return true;
    if (rt_->quitRequested()) return true;
    if (o_.frames && frames_ >= *o_.frames) return true;
    if (o_.seconds && rt_->time().unscaledTime >= *o_.seconds - 1e-9) return true;
    return false;
}

void GameSession::RunFrame() {
    rt_->Step();
    ++frames_;
    ads_->AfterFrame();
    waves_->Frame(*rt_);
}

bool GameSession::LevelEndShown() {
    if (!o_.exitOnLevelEnd) return false;
    const StageManager* stage = GameManager::stageManager();
    if (levelEndedAt_ < 0 && stage && stage->isLevelEnded() && !stage->IsWinPending() &&
        !stage->IsLosePending())
        levelEndedAt_ = rt_->time().unscaledTime;
    // Long enough for the result to be reported and its panel to come up.
    return levelEndedAt_ >= 0 && rt_->time().unscaledTime - levelEndedAt_ >= kAfterLevelEnd;
}

// The frame is done: the caller runs the next one, after a run paced to real time has waited
// for the moment it is due.
std::optional<GameRun::Clock::time_point> GameSession::NextFrameDue() const {
    if (!realTimePacing_) return std::nullopt;
    return start_ + std::chrono::duration_cast<GameRun::Clock::duration>(
                        std::chrono::duration<double>(rt_->time().unscaledTime));
}

void GameSession::ReportEnd() {
    engine::App().NotifyExit();
    if (const Autoplayer* player = input_->autoplayer())
        engine::Log::Info("Autoplayer: " + std::to_string(player->presses()) + " presses (" +
                          std::to_string(player->holds()) + " held)");
    waves_->Finish(*rt_);
}

bool GameSession::WriteRecording() {
    if (o_.recordFile.empty()) return true;
    recording_.frames = frames_;
    return SaveRecording(o_.recordFile, RecordingText(recording_, input_->recorded()));
}

void GameSession::PrintStateHash() {
    if (o_.stateHash) out_ << "state hash " << StateHashText(StateHash(*rt_)) << "\n";
}

bool GameSession::WriteDump() {
    if (o_.dumpStateFile.empty()) return true;
    if (auto written = WriteStateDump(*rt_, o_.dumpStateFile); !written) {
        engine::LogContentError(written.error());
        return false;
    }
    return true;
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
    const ParsedOptions parsed = ParseGameOptions(args);
    if (const std::optional<int> code = CheckOptions(parsed, program, out, err)) co_return *code;

    GameSession run(parsed.options, defaultAssets, out);
    if (!run.OpenLog(program, err)) co_return 1;
    if (!run.HoldOutputFiles()) co_return 1;
    if (!run.SetUpReplay()) co_return 1;
    if (!run.FallBackWithoutDisplay()) co_return 1;
    run.FixRecordedStepAndSeed();
    run.OpenPreferences();
    run.OpenAssets();
    if (!run.LoadInputScript()) co_return 1;
    run.ChoosePlatform(window);
    run.StartRuntime();
    if (!run.LoadMainScene()) co_return 1;
    run.NoteRecordingSettings();

    run.StartFrames();
    while (!run.ShouldStop()) {
        run.RunFrame();
        if (run.LevelEndShown()) break;
        co_yield run.NextFrameDue(); // one frame a Step()
    }

    run.ReportEnd();
    const bool recorded = run.WriteRecording();
    run.PrintStateHash();
    if (!run.WriteDump()) co_return 1;
    co_return recorded ? 0 : 1;
}

} // namespace app
