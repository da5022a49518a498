/*
 * Writes a played session as a text recording and reads its header back. The header is a block of
 * # lines with the version, a digest of the assets, the settings and a few stored preferences. The
 * pointer events follow in the form ParsePointerScript reads, to which the header lines are mere
 * comments. RecordingText and ReadRecordingInfo must agree on the header's keys, and the values of
 * settings are checked by the option table of the command line. RecordedPreferences and
 * RestoreRecordedPreferences carry the preferences out of and into a store.
 */
#include "apps/support/recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <sstream>
#include <system_error>

#include "apps/support/game_options.h"
#include "apps/support/scratch_directory.h"
#include "engine/io/asset_path.h"
#include "engine/io/atomic_file.h"
#include "engine/io/log.h"
#include "engine/io/number_text.h"
#include "engine/io/preference_store.h"
#include "game/analytics/ads.h"
#include "game/core/game_manager.h"
#include "game/world/render_scale_manager.h"

namespace app {
namespace {

constexpr const char* kMagic = "# navalbattle recording";
// The offset basis and the prime of the 64-bit FNV-1a hash.
constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

// FNV-1a: XOR first, then multiply, with the product wrapping modulo 2^64. The state runs on
// between calls, so mixing "ab" equals mixing "a" and then "b"; callers that need a boundary have
// to mix in a separator.
void Mix(std::uint64_t& h, std::string_view bytes) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= kFnvPrime;
    }
}

// Sixteen digits and the terminator fill the buffer exactly; the zero padding keeps every digest
// the same length.
std::string Hex(std::uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

// Shortest text that reads back to the same double.
std::string Exact(double v) {
    return engine::ShortestText(v);
}

// A separate overload, so that a float is passed on as a float. As a double, 0.1f is
// 0.10000000149011612.
std::string Exact(float v) {
    return engine::ShortestText(v);
}

// Fixed notation with nine decimals, less the zeros at the end: 1.5 becomes "1.500000000" and then
// "1.5". The loop stops at the decimal point, so 10 becomes "10." and then "10", keeping the zero
// that belongs to the number.
std::string Seconds(double t) {
    char text[40];
    std::snprintf(text, sizeof text, "%.9f", t);
    std::string s = text;
    while (s.size() > 1 && s.back() == '0')
        s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// Mixes a file's bytes into the digest, a chunk at a time; a file that is not a regular file
// or is larger than any reader of the game accepts mixes in a marker instead (with the size).
void MixFile(std::uint64_t& h, const std::filesystem::path& path) {
    // O_NONBLOCK: a FIFO in a file's place is refused, never waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat info {};
    // Type and size are asked of the open descriptor, not of the path, so they describe the very
    // file that is read below.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) ::close(fd);
        Mix(h, "\x01unreadable");
        return;
    }
    if (static_cast<std::uint64_t>(info.st_size) > engine::kMaxReadBytes) {
        ::close(fd);
        // The size is part of the marker, so two oversized files of different length give
        // different digests.
        Mix(h, "\x01too large " + std::to_string(info.st_size));
        Mix(h, std::string_view("\0", 1));
        return;
    }
    char chunk[1 << 16];
    std::size_t total = 0;
    // The size was checked before, but a file can grow while it is read; the limit here and the
    // trimmed last chunk keep the total within kMaxReadBytes.
    while (total < engine::kMaxReadBytes) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const std::size_t used =
            std::min(static_cast<std::size_t>(n), engine::kMaxReadBytes - total);
        Mix(h, std::string_view(chunk, used));
        total += used;
    }
    ::close(fd);
    // Marks where the contents end, before the name of the next file is mixed in.
    Mix(h, std::string_view("\0", 1));
}

// The header's lines that stand for an option, checked as that option is.
struct HeaderOption {
    // The first word of the header line.
    const char* key;
    // The command-line option whose table entry checks and stores the value.
    const char* option;
};
// These keys have to match what RecordingText writes, because the reader passes over a key it does
// not know without an error. A step line is checked as --dt, so it must be more than 0 and at most
// 1.
constexpr HeaderOption kHeaderOptions[] = {
    {"seed", "--seed"},
    {"step", "--dt"},
    {"screen", "--screen"},
    {"level", "--level"},
    {"frames", "--frames"},
    {"ads-fill", "--ads-fill"},
    {"ads-latency", "--ads-latency"},
    {"ads-fail", "--ads-fail"},
    {"ads-early-close", "--ads-early-close"},
    {"ads-click", "--ads-click"},
};

} // namespace

const char* GameVersion() {
    return NB_GAME_VERSION;
}

const std::vector<std::string>& RecordedPreferenceKeys() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Saving, restoring and reading a header all go by this one list.
    static const std::vector<std::string> keys = {GameManager::kCurrentLoopLevelKey,
                                                  RenderScaleManager::kLevelKey,
                                                  Quelbo::Analytics::Ads::_accepted};
    return keys;
}

std::vector<std::pair<std::string, std::int32_t>>
RecordedPreferences(const engine::PreferenceStore& store) {
    std::vector<std::pair<std::string, std::int32_t>> values;
    // A key that holds no integer is left out, not recorded as 0, so that a restore can tell the
    // two apart.
    for (const std::string& key : RecordedPreferenceKeys())
        if (store.HoldsInt(key)) values.emplace_back(key, store.GetInt(key));
    return values;
}

void RestoreRecordedPreferences(engine::PreferenceStore& store,
                                const std::vector<std::pair<std::string, std::int32_t>>& recorded) {
    // Walks the known keys and not the recorded ones. A key missing from the recording is deleted,
    // so no value of an earlier session is left among them, and a recorded name outside the list
    // is ignored.
    for (const std::string& key : RecordedPreferenceKeys()) {
        const auto it = std::find_if(recorded.begin(), recorded.end(),
                                     [&](const auto& entry) { return entry.first == key; });
        if (it != recorded.end())
            store.SetInt(key, it->second);
        else
            store.DeleteKey(key);
    }
}

// True only if `file` itself was written. When that fails the text goes to a new file in the
// temporary folder and the log names it, but the result is still false.
bool SaveRecording(const std::filesystem::path& file, const std::string& text) {
    const auto written = engine::WriteFileAtomically(file, text);
    if (written) return true;
    std::string spare =
        (ScratchDirectory::TemporaryBase() / "navalbattle-recording-XXXXXX.txt").string();
    // mkstemps replaces the six X characters in place, so `spare` holds the real name afterwards.
    // The 4 is the length of ".txt", the part after them.
    const int fd = ::mkstemps(spare.data(), 4);
    bool saved = fd >= 0;
    for (std::size_t done = 0; saved && done < text.size();) {
        // One write may take only part of the text, so the loop goes on from `done`. A call
        // interrupted by a signal is repeated, and any other result that is not positive ends the
        // loop as a failure.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        saved = n > 0;
        if (saved) done += static_cast<std::size_t>(n);
    }
    if (fd >= 0) saved = ::fsync(fd) == 0 && ::close(fd) == 0 && saved;
    if (saved) {
        engine::Log::Error("--record " + written.error().ToString() +
                           "; the session's recording is saved as " + spare + " instead");
    } else {
        // Removes a spare file that was created but not completely written.
        if (fd >= 0) ::unlink(spare.c_str());
        engine::Log::Error("--record " + written.error().ToString() +
                           "; it could not be saved in " +
                           ScratchDirectory::TemporaryBase().string() + " either");
    }
    return false;
}

// Hashes the name and contents of each entry found below `assets`. Folders do not count by
// themselves, so an empty one leaves the digest unchanged.
std::string AssetsDigest(const std::filesystem::path& assets) {
    namespace fs = std::filesystem;
    const engine::AssetRoot root(assets);
    std::vector<std::string> references;
    std::error_code ec;
    // Linked folders are not entered (the default): what they hold inside the folder is read
    // through its own path, and a link out of it is never followed.
    for (fs::recursive_directory_iterator
             it(assets, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // is_directory follows links, so the second test is needed to tell a linked folder from a
        // real one. The link stays in the list, and its name counts in the digest.
        if (it->is_directory(typeError) && !it->is_symlink(typeError)) continue;
        // Names are relative and use forward slashes, so the digest does not depend on where the
        // folder lies.
        references.push_back(it->path().lexically_relative(assets).generic_string());
    }
    // The order in which a directory is listed is unspecified; sorting gives the same files the
    // same digest.
    std::sort(references.begin(), references.end());
    std::uint64_t h = kFnvOffset;
    for (const std::string& reference : references) {
        Mix(h, reference);
        // Without the separator, a name ending in a letter and contents starting with it could not
        // be told apart from a shorter name with longer contents.
        Mix(h, std::string_view("\0", 1));
        const auto path = root.Resolve(reference);
        if (!path) {
            Mix(h, "\x01refused");
            continue;
        }
        MixFile(h, path.value());
    }
    return Hex(h);
}

// Builds the text in the order ReadRecordingInfo relies on: kMagic first, then the header without
// a gap, then the events.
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
    const std::pair<const char*, const std::optional<double>&> ads[] = {
        {"ads-fill", info.ads.fill},   {"ads-latency", info.ads.latency},
        {"ads-fail", info.ads.fail},   {"ads-early-close", info.ads.earlyClose},
        {"ads-click", info.ads.click},
    };
    // Only the settings that were given get a line, so the others are still unset after reading.
    for (const auto& [key, value] : ads)
        if (value) text += "# " + std::string(key) + " " + Exact(*value) + "\n";
    for (const auto& [key, value] : info.preferences)
        text += "# preference " + key + " " + std::to_string(value) + "\n";
    for (const engine::PointerEvent& e : events) {
        // Rounding to nine decimals can make two close times equal but never swaps them, and the
        // script reader accepts equal times.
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

// Reads the header alone; the events are left to ParsePointerScript.
engine::Result<RecordingInfo> ReadRecordingInfo(std::string_view text,
                                                const std::string& displayName) {
    RecordingInfo info;
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    auto error = [&](const std::string& what) {
        return engine::ContentError{displayName, number, 0, "", what};
    };
    if (!std::getline(lines, line) || line != kMagic) {
        number = 1;
        return error("not a recording: its first line must be \"" + std::string(kMagic) +
                     "\" (record one with --record FILE)");
    }
    number = 1;
    // The values that stand for options go through the option parser, so a header can ask for
    // no more than the command line could.
    GameOptions options;
    std::vector<std::string> seen; // the keys the header gave
    while (std::getline(lines, line)) {
        ++number;
        // The first line without the "# " prefix ends the header, so a comment further down among
        // the events is never taken for a setting.
        if (line.rfind("# ", 0) != 0) break;
        const std::string body = line.substr(2);
        const auto space = body.find(' ');
        if (space == std::string::npos) continue;
        // The key ends at the first space and the value is all the rest, so a version may itself
        // contain spaces.
        const std::string key = body.substr(0, space), value = body.substr(space + 1);
        if (key == "version") {
            info.version = value;
            seen.push_back(key);
        } else if (key == "assets") {
            info.assetsDigest = value;
            seen.push_back(key);
        } else if (key == "preference") {
            const auto split = value.find(' ');
            std::int32_t n = 0;
            // Without a second space `split` is npos and the name is the whole value, which lets
            // the error below still name the preference. Unknown names are skipped before their
            // number is looked at.
            const std::string name = value.substr(0, split);
            const auto& keys = RecordedPreferenceKeys();
            if (std::find(keys.begin(), keys.end(), name) == keys.end()) continue;
            if (split == std::string::npos ||
                engine::ParseInteger(std::string_view(value).substr(split + 1), n) !=
                    engine::ParseStatus::Ok)
                return error("the preference " + engine::Quoted(name) +
                             " must hold a 32-bit integer");
            // A repeated preference replaces the earlier one, so the list holds at most one value
            // for each name.
            info.preferences.erase(std::remove_if(info.preferences.begin(), info.preferences.end(),
                                                  [&](const auto& p) { return p.first == name; }),
                                   info.preferences.end());
            info.preferences.emplace_back(name, n);
        } else {
            for (const HeaderOption& h : kHeaderOptions) {
                if (key != h.key) continue;
                // The message speaks of the option, not of the header key: "# step 0" is refused
                // with: --dt takes seconds per frame, more than 0 and at most 1, not "0".
                if (std::string problem = SetOptionValue(options, h.option, value);
                    !problem.empty())
                    return error(problem);
                seen.push_back(key);
            }
        }
    }
    auto given = [&](const char* key) {
        return std::find(seen.begin(), seen.end(), key) != seen.end();
    };
    for (const char* key : {"version", "assets", "seed", "step", "level", "frames"}) {
        if (!given(key))
            return engine::ContentError{displayName, 0, 0, "",
                                        std::string("the recording's header has no ") + key +
                                            " line"};
    }
    // These optionals hold values by now: a key enters `seen` only after its option was accepted,
    // and the loop above has found each of them there.
    info.seed = *options.seed;
    info.step = *options.dt;
    // Without a screen line, `info` keeps the size it was constructed with.
    if (given("screen")) {
        info.screenWidth = options.screenWidth;
        info.screenHeight = options.screenHeight;
    }
    info.level = *options.level;
    info.frames = *options.frames;
    info.ads = options.ads;
    return info;
}

} // namespace app
