/*
 * Turns a played session into text and reads the settings in its header back. The writer puts a
 * fixed first line, then one "# key value" line per setting, then the pointer events; the reader
 * checks that first line, takes the settings and stops where the header ends, so it does not look
 * at the events. Both sides spell the keys out separately, so a key changed in one must be changed
 * in the other. The digest of the assets folder lets a replay tell whether it has the same files.
 */
#include "apps/support/recording.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/io/number_text.h"

namespace app {
namespace {

constexpr const char* kMagic = "# navalbattle recording";
constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

// FNV-1a over 64 bits: each byte is XORed in before the multiplication, which wraps. Since `h`
// carries on from call to call, several calls hash the same as one call on the joined bytes.
void Mix(std::uint64_t& h, std::string_view bytes) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= kFnvPrime;
    }
}

std::string Hex(std::uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

// Shortest text that reads back to the same double.
std::string Exact(double v) {
    return engine::ShortestText(v);
}

std::string Exact(float v) {
    return engine::ShortestText(v);
}

std::string Seconds(double t) {
    char text[40];
    std::snprintf(text, sizeof text, "%.9f", t);
    std::string s = text;
    while (s.size() > 1 && s.back() == '0')
        s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// The whole text must be digits: an empty text, a sign, a space or a value beyond 64 bits gives
// false. For "12x" the result is false although `out` already holds 12, so use it only on true.
bool ReadUnsigned(std::string_view text, std::uint64_t& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

const char* GameVersion() {
    return NB_GAME_VERSION;
}

std::string AssetsDigest(const std::filesystem::path& assets) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(assets, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    // Directory iteration has no set order; without the sort the same folder could give different
    // digests.
    std::sort(files.begin(), files.end());
    std::uint64_t h = kFnvOffset;
    for (const fs::path& file : files) {
        Mix(h, file.lexically_relative(assets).generic_string());
        // The zero byte ends the name; otherwise a file "a" holding "bc" and a file "ab" holding
        // "c" would feed in the same bytes. The length is given because a view of the bare literal
        // would be empty.
        Mix(h, std::string_view("\0", 1));
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        Mix(h, bytes.str());
        Mix(h, std::string_view("\0", 1));
    }
    return Hex(h);
}

std::string RecordingText(const RecordingInfo& info,
                          const std::vector<engine::PointerEvent>& events) {
    std::string text = std::string(kMagic) + "\n";
    text += "# version " + info.version + "\n";
    text += "# assets " + info.assetsDigest + "\n";
    text += "# seed " + std::to_string(info.seed) + "\n";
    text += "# step " + Exact(info.step) + "\n";
    text += "# screen " + std::to_string(info.screenWidth) + "x" +
            std::to_string(info.screenHeight) + "\n";
    text += "# level " + std::to_string(info.level) + "\n";
    text += "# frames " + std::to_string(info.frames) + "\n";
    for (const engine::PointerEvent& e : events) {
        text += Seconds(e.time);
        switch (e.kind) {
        case engine::PointerEvent::Kind::Down:
            text += " down " + Exact(e.position.x) + " " + Exact(e.position.y);
            break;
        case engine::PointerEvent::Kind::Move:
            text += " move " + Exact(e.position.x) + " " + Exact(e.position.y);
            break;
        case engine::PointerEvent::Kind::Up:
            text += " up";
            break;
        }
        text += "\n";
    }
    return text;
}

engine::Result<RecordingInfo> ReadRecordingInfo(std::string_view text,
                                                const std::string& displayName) {
    RecordingInfo info;
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    // Holds `number` by reference, so an error names the line reached when it is made.
    auto error = [&](const std::string& what) {
        return engine::ContentError{displayName, number, 0, "", what};
    };
    if (!std::getline(lines, line) || line != kMagic) {
        number = 1;
        return error("not a recording: its first line must be \"" + std::string(kMagic) +
                     "\" (record one with --record FILE)");
    }
    number = 1;
    bool seen[6] = {};
    while (std::getline(lines, line)) {
        ++number;
        // The first line without the "# " prefix, a blank one included, ends the header.
        if (line.rfind("# ", 0) != 0) break;
        const std::string body = line.substr(2);
        const auto space = body.find(' ');
        // A key with no value is passed over, so a required one is reported as missing at the end.
        // Unknown keys are ignored too.
        if (space == std::string::npos) continue;
        const std::string key = body.substr(0, space), value = body.substr(space + 1);
        std::uint64_t n = 0;
        if (key == "version") {
            info.version = value;
            seen[0] = true;
        } else if (key == "assets") {
            info.assetsDigest = value;
            seen[1] = true;
        } else if (key == "seed") {
            if (!ReadUnsigned(value, info.seed)) return error("the seed is not a whole number");
            seen[2] = true;
        } else if (key == "step") {
            double s = 0;
            if (engine::ParseDecimal(value, s) != engine::ParseStatus::Ok || !(s > 0 && s <= 1))
                return error("the step must be seconds per frame, more than 0 and at most 1");
            info.step = s;
            seen[3] = true;
        } else if (key == "screen") {
            // "1080x1920" splits at index 4 into 1080 and 1920. The limits are tested before the
            // casts to int. This line is optional: without it the defaults of RecordingInfo stay.
            const auto x = value.find('x');
            std::uint64_t w = 0, h = 0;
            if (x == std::string::npos || !ReadUnsigned(value.substr(0, x), w) ||
                !ReadUnsigned(value.substr(x + 1), h) || w == 0 || h == 0 || w > 16384 || h > 16384)
                return error("the screen must be WIDTHxHEIGHT in pixels");
            info.screenWidth = static_cast<int>(w);
            info.screenHeight = static_cast<int>(h);
        } else if (key == "level") {
            if (!ReadUnsigned(value, n) || n == 0) return error("the level must be 1 or more");
            info.level = n;
            seen[4] = true;
        } else if (key == "frames") {
            if (!ReadUnsigned(value, n)) return error("frames must be a whole number");
            info.frames = n;
            seen[5] = true;
        }
    }
    static const char* kNames[] = {"version", "assets", "seed", "step", "level", "frames"};
    for (int i = 0; i < 6; ++i)
        if (!seen[i])
            return engine::ContentError{displayName, 0, 0, "",
                                        std::string("the recording's header has no ") + kNames[i] +
                                            " line"};
    return info;
}

} // namespace app
