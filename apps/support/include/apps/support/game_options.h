#pragma once
// Command-line options of the game executable (`navalbattle [options]`). Every later feature
// keeps these; the README lists them.
//
//   --headless            no window: fixed time step, as fast as the machine goes
//   --data-dir DIR        saved progress and analytics go to DIR (default: the user's data dir)
//   --assets DIR          the assets folder (default: the one the game was built from)
//   --seed N              seeds the shared random sequence (unsigned 64-bit)
//   --dt SECONDS          fixed frame step, > 0 (headless default 1/60; the window: real time)
//   --frames N            stop after N frames (at most kMaxFrames)
//   --seconds S           stop once S seconds of unscaled time have run
//   --log FILE            the engine log goes to FILE (appended) instead of stdout
//   --screen WxH          headless screen size in pixels (default 1080x1920)
//   --input FILE          pointer script (see pointer_script.h)
//   --dump-state FILE     write the scene state as JSON at exit (see state_dump.h)
//   --ads-fill SHARE      simulated ad network: share of ad loads that find an ad (0..1)
//   --ads-latency SECONDS simulated ad network: seconds from a load request to its answer
//   --ads-fail SHARE      simulated ad network: share of shown ads that fail to display
//   --ads-early-close SHARE  share of rewarded ads the viewer closes before the reward
//   --ads-click SHARE     share of rewarded ads the viewer clicks
//   --ads-log             log each request and notification of the simulated ad network
//   --show-fps            show the frame counter (the F key switches it in the window)
//   --help                print the usage and exit
// "--name value" and "--name=value" are both accepted. With --frames and --seconds both given
// the run stops at whichever comes first.

#include "engine/io/output_path.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "apps/support/ads_options.h"
#include "apps/support/autoplayer_profiles.h"

namespace app {

struct GameOptions {
    bool headless = false;
    std::string dataDir;   ///< empty: the default data directory
    std::string assetsDir; ///< empty: the default assets folder
    std::optional<uint64_t> seed;
    /// Fixed frame step; headless runs use 1/60 s without it, the window its real clock.
    std::optional<double> dt;
    std::optional<uint64_t> frames;
    std::optional<double> seconds;
    std::string logFile;
    int screenWidth = 1080;
    int screenHeight = 1920;
    bool screenGiven = false; ///< --screen was given (the window then opens at that size)
    std::string inputFile;
    std::string dumpStateFile;
    std::string screenshotFile;         ///< window runs: the picture of the last frame, as PNG
    std::optional<double> screenshotAt; ///< ... or of the first frame at this many seconds
    bool fullscreen = false;            ///< the window covers the display
    /// --autoplay[=PLAYER|TAPS]: the built-in player plays, as that profile (the expert at TAPS
    /// presses a second at most, or at 3 with no value).
    std::optional<AutoplaySetting> autoplay;
    std::string recordFile;        ///< write this session's pointer events as a pointer script
    std::string replayFile;        ///< play a recorded pointer script back with its settings
    bool stateHash = false;        ///< print the state hash at exit
    std::optional<uint64_t> level; ///< start at this level of the list (1 is the first)
    bool exitOnLevelEnd = false;   ///< stop once the first level played has ended
    bool mute = false;             ///< start without sound
    AdsOptions ads;                ///< the simulated ad network's --ads-* values
    bool adsLog = false;           ///< log the network's requests and notifications
    bool showFps = false;          ///< show the frame counter
    bool help = false;
};

/// The outcome of reading the command line: the options, or the first problem as one line.
struct ParsedOptions {
    GameOptions options;
    std::string error; ///< empty on success
    bool ok() const { return error.empty(); }
};

/// The most frames --frames (and a recording's header) may ask for: over 190 days at 60 frames
/// a second, and a bound that a mistyped count cannot run past.
inline constexpr uint64_t kMaxFrames = 1'000'000'000;
/// The highest level number --level (and a recording's header) may name.
inline constexpr uint64_t kMaxLevel = 1'000'000;

/// Reads the options after the program name.
ParsedOptions ParseGameOptions(const std::vector<std::string>& args);

/// Sets one option that takes a value (`name` with its dashes, "--level") from `value`, checked
/// as on the command line; returns the command line's one-line error, or "" when it was set.
std::string SetOptionValue(GameOptions& options, const std::string& name, const std::string& value);

/// Checks every file the run writes at its end (--record, --dump-state, --screenshot; the log
/// is opened at start) with engine::CheckOutputPath and keeps what the checks hold open in `holds`,
/// to be kept until the files are written. Returns "" when all can be written, else one line naming
/// the option, the path and what is wrong with it (the run then stops with exit code 1).
std::string CheckOutputOptions(const GameOptions& options, std::vector<engine::OutputHold>& holds);

/// The usage text printed by --help and after an option error.
std::string GameUsage(const std::string& program);

} // namespace app
