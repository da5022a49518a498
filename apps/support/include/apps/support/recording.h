#pragma once
// Recorded sessions (--record FILE, --replay FILE): a pointer script in the usual format
// (apps/support/pointer_script.h) whose header comment holds what a replay needs to run the
// same frames again:
//
//   # navalbattle recording
//   # version 0.9.0
//   # assets 5f0c2a9e41d7b3c8        (digest of the assets folder the session ran on)
//   # seed 7957419228158746996
//   # step 0.016666666666666666      (seconds per frame; the session ran at this fixed step)
//   # screen 1080x1920
//   # level 1                        (the level number the session started on)
//   # frames 1500                    (how many frames the session ran)
//   # ads-fill 0                      (each --ads-* value the session was given)
//   # preference CurrentLoopLevel 0  (each stored setting the game reads at start, as it was)
//   0.5 down 540 1173
//   ...
//
// A replay runs headless with these settings and refuses a recording made on other assets. Each
// value of the header is checked as its option is (the step as --dt, the level as --level, ...)
// and refused with that option's message; a preference must be a 32-bit integer. Unknown header
// lines are skipped, so a later game can add lines that this one ignores.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apps/support/ads_options.h"
#include "engine/core/platform.h"
#include "engine/io/content_error.h"

namespace engine {
class PreferenceStore;
}

namespace app {

/// The settings a recorded session ran with.
struct RecordingInfo {
    std::string version;
    std::string assetsDigest;
    std::uint64_t seed = 0;
    double step = 1.0 / 60.0;
    int screenWidth = 1080;
    int screenHeight = 1920;
    std::uint64_t level = 1;
    std::uint64_t frames = 0;
    AdsOptions ads; ///< the simulated ad network's settings the session was given
    /// Stored settings the session started with (see RecordedPreferenceKeys), in that order.
    std::vector<std::pair<std::string, std::int32_t>> preferences;
};

/// The stored settings that change how a session plays besides its level: the loop counter,
/// the render scale level and the ads consent flag. A recording keeps the ones the session's
/// store held and a replay stores them again before the game starts.
const std::vector<std::string>& RecordedPreferenceKeys();

/// The integers `store` holds under RecordedPreferenceKeys(), in that order.
std::vector<std::pair<std::string, std::int32_t>>
RecordedPreferences(const engine::PreferenceStore& store);

/// Makes `store` hold exactly `recorded` under RecordedPreferenceKeys(): each recorded value
/// is stored, each key the recording does not name is removed.
void RestoreRecordedPreferences(engine::PreferenceStore& store,
                                const std::vector<std::pair<std::string, std::int32_t>>& recorded);

/// The game's version, as recordings and the balance report name it.
const char* GameVersion();

/// A digest of what the game can load from `assets` (paths and contents, in path order), 16 hex
/// digits. It follows the loader's path rules: a name no asset reference can spell and a link
/// that leads out of the folder (or to anything but a regular file) count by their name only,
/// a linked folder is not entered (what it holds inside the folder counts by its own path), and
/// a file over kMaxReadBytes, which no reader of the game accepts, counts by its name and size.
/// Files are read in chunks, so the digest needs little memory whatever their size.
std::string AssetsDigest(const std::filesystem::path& assets);

/// The text of a recording: the header, then one line per event (times to the nanosecond, so a
/// replay applies each event in the frame that saw it).
std::string RecordingText(const RecordingInfo& info,
                          const std::vector<engine::PointerEvent>& events);

/// Writes a recording's text to `file` atomically. When that fails at the end of a session (the
/// disk filled up, the folder went away), the session is kept anyway: the text goes to a new
/// file in the temporary folder and the log says both what failed and where it went. Returns
/// false when `file` could not be written.
bool SaveRecording(const std::filesystem::path& file, const std::string& text);

/// The settings in the header of a recording's text; `displayName` names it in errors.
engine::Result<RecordingInfo> ReadRecordingInfo(std::string_view text,
                                                const std::string& displayName);

} // namespace app
