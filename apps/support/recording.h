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
//   0.5 down 540 1173
//   ...
//
// A replay runs headless with these settings and refuses a recording made on other assets.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/platform.h"
#include "engine/io/content_error.h"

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
};

/// The game's version, as recordings and the balance report name it.
const char* GameVersion();

/// A digest of every file under `assets` (paths and contents, in path order), 16 hex digits.
std::string AssetsDigest(const std::filesystem::path& assets);

/// The text of a recording: the header, then one line per event (times to the nanosecond, so a
/// replay applies each event in the frame that saw it).
std::string RecordingText(const RecordingInfo& info,
                          const std::vector<engine::PointerEvent>& events);

/// The settings in the header of a recording's text; `displayName` names it in errors.
engine::Result<RecordingInfo> ReadRecordingInfo(std::string_view text,
                                                const std::string& displayName);

} // namespace app
