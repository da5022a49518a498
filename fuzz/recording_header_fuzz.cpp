// Fuzzes the reader of a recording's header (--replay FILE) on arbitrary texts. Besides the
// sanitizers, these oracles abort on a wrong answer:
//  - a refused header gets a one-line message that names a line of the text (or none);
//  - an accepted header holds only what the options it stands for accept (level, frames, step,
//    screen and the simulated ad network's settings in their ranges, known preferences once);
//  - writing the accepted settings out and reading them again gives the very same settings.

#include "apps/support/game_options.h"
#include "apps/support/recording.h"
#include "oracle.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

using nb_fuzz::Fail;

bool Share(const std::optional<double>& v) {
    return !v || (*v >= 0 && *v <= 1);
}

bool Same(const app::RecordingInfo& a, const app::RecordingInfo& b) {
    return a.version == b.version && a.assetsDigest == b.assetsDigest && a.seed == b.seed &&
           a.step == b.step && a.screenWidth == b.screenWidth && a.screenHeight == b.screenHeight &&
           a.level == b.level && a.frames == b.frames && a.ads == b.ads &&
           a.preferences == b.preferences;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto read = app::ReadRecordingInfo(text, "r.txt");
    if (!read) {
        const std::string message = read.error().ToString();
        if (message.find_first_of("\r\n") != std::string::npos)
            Fail("a message of several lines", message);
        const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        if (read.error().line < 0 || read.error().line > lines)
            Fail("a message naming a line the text does not have", message);
        return 0;
    }
    const app::RecordingInfo& info = read.value();
    if (info.level < 1 || info.level > app::kMaxLevel) Fail("a level out of range");
    if (info.frames > app::kMaxFrames) Fail("a frame count out of range");
    if (!(info.step > 0 && info.step <= 1)) Fail("a step out of range");
    if (info.screenWidth < 1 || info.screenWidth > 16384 || info.screenHeight < 1 ||
        info.screenHeight > 16384)
        Fail("a screen size out of range");
    const app::AdsOptions& ads = info.ads;
    if (!Share(ads.fill) || !Share(ads.fail) || !Share(ads.earlyClose) || !Share(ads.click) ||
        (ads.latency && !(*ads.latency >= 0 && *ads.latency <= 3600)))
        Fail("an ad network setting out of range");
    const auto& keys = app::RecordedPreferenceKeys();
    for (std::size_t i = 0; i < info.preferences.size(); ++i) {
        const std::string& key = info.preferences[i].first;
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            Fail("a preference the game does not record", key);
        for (std::size_t j = 0; j < i; ++j)
            if (info.preferences[j].first == key) Fail("a preference given twice", key);
    }
    const auto again = app::ReadRecordingInfo(app::RecordingText(info, {}), "again.txt");
    if (!again) Fail("written settings that do not read back", again.error().ToString());
    if (!Same(info, again.value())) Fail("settings that change on the way out and back");
    return 0;
}
