/*
 * Turns command-line text into GameOptions through one table of options, whose entries check a
 * text and write it straight into the options object. ParseGameOptions runs a whole argument list
 * through that table, while SetOptionValue looks up a single entry by name and calls its action
 * itself. The table is built afresh for each call and its entries refer to the caller's options,
 * so it must not outlive them. Problems come back as text, and an empty string means success.
 * CheckOutputOptions works on options that are already filled in and needs no table.
 */
#include "apps/support/game_options.h"

#include <cstdio>
#include <limits>

#include "engine/io/number_text.h"
#include "engine/io/option_parser.h"

namespace app {
namespace {

using engine::FlagOption;
using engine::OptionEntry;
using engine::OptionKind;
using engine::ParseStatus;
using engine::TextOption;

// The words of every refused value: "NAME takes WHAT, not "VALUE"".
std::string Takes(std::string_view name, const std::string& what, std::string_view value) {
    // The value goes in exactly as typed; the public functions pass the finished message through
    // Printable. For --seed with the value x the result is: --seed takes a whole number >= 0, not
    // "x".
    return std::string(name) + " takes " + what + ", not \"" + std::string(value) + "\"";
}

// A whole number from `min` to `max`.
OptionEntry Count(std::string_view name, std::string what, std::optional<uint64_t>& out,
                  uint64_t min = 0, uint64_t max = std::numeric_limits<uint64_t>::max()) {
    // `what` is captured as an owned string because callers build it from temporaries, but `name`
    // stays a view, so its characters have to outlive the entry; the table passes literals. `out`
    // is a reference into the options object.
    return {name, OptionKind::Value, [name, what, &out, min, max](std::string_view v) {
                uint64_t n = 0;
                // The parse goes into a local, so a refused value leaves `out` as it was.
                if (engine::ParseInteger(v, n, min, max) != ParseStatus::Ok)
                    return Takes(name, what, v);
                out = n;
                return std::string();
            }};
}

// A decimal number that `fits`.
template <class Fits>
OptionEntry Decimal(std::string_view name, std::string what, std::optional<double>& out,
                    Fits fits) {
    return {name, OptionKind::Value, [name, what, &out, fits](std::string_view v) {
                double x = 0;
                // `fits` is asked only after a successful parse, so it never judges the
                // placeholder 0 in `x`.
                if (engine::ParseDecimal(v, x) != ParseStatus::Ok || !fits(x))
                    return Takes(name, what, v);
                out = x;
                return std::string();
            }};
}

// A share of the simulated ad network: a number from 0 to 1.
OptionEntry Share(std::string_view name, std::optional<double>& out) {
    // Both ends are included. A NaN fails both comparisons, so this test would refuse it as well.
    return Decimal(name, "a share from 0 to 1", out, [](double x) { return x >= 0 && x <= 1; });
}

// A size in pixels, WIDTHxHEIGHT, each from 1 to 16384.
OptionEntry Size(std::string_view name, const char* example, GameOptions& o) {
    // The example is copied into an owned string here, so the entry keeps no pointer to it.
    const std::string what = std::string("WIDTHxHEIGHT in pixels (for example ") + example + ")";
    return {name, OptionKind::Value, [name, what, &o](std::string_view v) {
                // The text is split at the first x: "1080x1920" has it at index 4, which gives
                // "1080" and "1920". The npos test must come before the parses. Without it "1080"
                // would pass as 1080x1080, because substr(0, npos) is the whole text and npos + 1
                // wraps to 0.
                const auto x = v.find('x');
                uint64_t w = 0, h = 0;
                if (x == std::string_view::npos ||
                    engine::ParseInteger(v.substr(0, x), w, 1, 16384) != ParseStatus::Ok ||
                    engine::ParseInteger(v.substr(x + 1), h, 1, 16384) != ParseStatus::Ok)
                    return Takes(name, what, v);
                // Reached only when both halves are valid, so a refused size never changes just
                // one side. The limit of 16384 keeps the casts to int in range. --screen and
                // --window both write these fields, so whichever action runs last decides.
                o.screenWidth = static_cast<int>(w);
                o.screenHeight = static_cast<int>(h);
                o.screenGiven = true;
                return std::string();
            }};
}

// --autoplay[=PLAYER|TAPS]: the player is only given after "=", so that a following argument
// is never taken for it; alone it is the expert at 3 taps a second.
OptionEntry Autoplay(std::optional<AutoplaySetting>& out) {
    return {"--autoplay", OptionKind::OptionalValue,
            [&out](std::string_view v) {
                // Names are tried before numbers, and only a text that names no profile is read as
                // a pace. The setting then holds either the profile or the taps a second.
                if (const PlayerProfile* profile = FindPlayerProfile(v)) {
                    out = *profile;
                    return std::string();
                }
                double taps = 0;
                if (!ParsePace(v, taps))
                    return "--autoplay takes a player (" + PlayerProfileNames() + ") or " +
                           PaceRange() + ", not \"" + std::string(v) + "\"";
                out = taps;
                return std::string();
            },
            "3"};
}

// Every option, each writing into `o`.
std::vector<OptionEntry> GameOptionTable(GameOptions& o) {
    // Used by --seconds and --screenshot-at, where 0 is a valid value, unlike --dt, whose own test
    // refuses it.
    const auto atLeastZero = [](double x) { return x >= 0; };
    // The words that describe a range and the check that enforces it are separate arguments, so a
    // changed limit has to be changed in both. For --frames and --level both come from the same
    // constant. Entries keep references to the fields of `o`, which therefore has to stay in place
    // while the table is in use.
    return {
        FlagOption("--headless", o.headless),
        TextOption("--data-dir", o.dataDir),
        TextOption("--assets", o.assetsDir),
        Count("--seed", "a whole number >= 0", o.seed),
        Decimal("--dt", "seconds per frame, more than 0 and at most 1", o.dt,
                [](double x) { return x > 0 && x <= 1; }),
        Count("--frames", "a whole number from 0 to " + std::to_string(kMaxFrames), o.frames, 0,
              kMaxFrames),
        Decimal("--seconds", "a number of seconds >= 0", o.seconds, atLeastZero),
        TextOption("--log", o.logFile),
        Size("--screen", "1080x1920", o),
        Size("--window", "540x960", o),
        FlagOption("--fullscreen", o.fullscreen),
        TextOption("--screenshot", o.screenshotFile),
        Decimal("--screenshot-at", "seconds >= 0", o.screenshotAt, atLeastZero),
        Autoplay(o.autoplay),
        TextOption("--record", o.recordFile),
        TextOption("--replay", o.replayFile),
        FlagOption("--state-hash", o.stateHash),
        Count("--level", "the number of a level, from 1 to " + std::to_string(kMaxLevel), o.level,
              1, kMaxLevel),
        FlagOption("--mute", o.mute),
        FlagOption("--exit-on-level-end", o.exitOnLevelEnd),
        TextOption("--input", o.inputFile),
        TextOption("--dump-state", o.dumpStateFile),
        Share("--ads-fill", o.ads.fill),
        Decimal("--ads-latency", "seconds from 0 to 3600", o.ads.latency,
                [](double x) { return x >= 0 && x <= 3600; }),
        Share("--ads-fail", o.ads.fail),
        Share("--ads-early-close", o.ads.earlyClose),
        Share("--ads-click", o.ads.click),
        FlagOption("--ads-log", o.adsLog),
        FlagOption("--show-fps", o.showFps),
        // "--help=anything" asks for the help too.
        {"--help", OptionKind::OptionalValue,
         [&o](std::string_view) {
             o.help = true;
             return std::string();
         }},
        FlagOption("-h", o.help),
    };
}

// The game's words for a problem of its command line.
std::string Wording(const engine::OptionError& e) {
    using engine::OptionProblem;
    // There is no default case, so a compiler can warn when OptionProblem gains a value that has
    // no words here. The return after the switch answers for a value that matches no case.
    switch (e.problem) {
    case OptionProblem::None:
        return "";
    case OptionProblem::Unknown:
        return "unknown option \"" + e.argument + "\"";
    case OptionProblem::MissingValue:
        return e.name + " needs a value";
    // For the arguments --log --mute this says that --log needs a value, that the next argument is
    // the option "--mute", and that --log=--mute is the way to write it if that was meant.
    case OptionProblem::OptionForValue:
        return e.name + " needs a value, but the next argument is the option \"" + e.next +
               "\" (write " + e.name + "=" + e.next + " if that is the value)";
    case OptionProblem::ValueForFlag:
        return e.name + " takes no value";
    case OptionProblem::Refused:
        return e.message;
    }
    return e.message;
}

// A message quotes what was typed; control characters in it (a line break inside an argument)
// are shown escaped, so the message stays the one line it promises to be.
std::string Printable(const std::string& text) {
    std::string out;
    // Reading bytes as unsigned matters for text beyond ASCII: where char is signed, a UTF-8 byte
    // such as 0xc3 would be negative, count as less than 0x20 and be escaped. As unsigned it
    // passes through unchanged.
    for (unsigned char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            // Only codes up to 0x7f get here, so the text is four characters, such as \x1b for an
            // escape, and its terminator.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

// Fills a fresh GameOptions and reports a problem in `error`. Options are written as their actions
// run and nothing is reset on a problem, so the caller has to look at `error` before using the
// options.
ParsedOptions ParseGameOptions(const std::vector<std::string>& args) {
    ParsedOptions result;
    const std::vector<OptionEntry> table = GameOptionTable(result.options);
    // OptionProblem::None is worded as an empty string, which Printable leaves empty, so an empty
    // `error` is the sign of success.
    result.error = Printable(Wording(engine::ParseOptions(args, table)));
    return result;
}

// Applies one named value under the same checks as the command line. ReadRecordingInfo uses it for
// the header lines of a recording.
std::string SetOptionValue(GameOptions& options, const std::string& name,
                           const std::string& value) {
    const std::vector<OptionEntry> table = GameOptionTable(options);
    const OptionEntry* entry = engine::FindOption(table, name);
    // Only options that require a value can be set this way. --autoplay and --help are in the
    // table but have the kind OptionalValue, so they are answered as unknown.
    if (!entry || entry->kind != OptionKind::Value)
        return Printable("unknown option \"" + name + "\"");
    // The action is called directly, without ParseOptions, so an empty value is turned away here
    // before any action sees it.
    if (value.empty()) return name + " needs a value";
    return Printable(entry->action(value));
}

// Checks the output files in the order listed and stops at the first one that fails. Holds gained
// before a failure stay in `holds`, which the caller owns.
std::string CheckOutputOptions(const GameOptions& o, std::vector<engine::OutputHold>& holds) {
    // The pairs refer to the strings in `o` and do not copy them.
    const std::pair<const char*, const std::string&> outputs[] = {
        {"--record", o.recordFile},
        {"--dump-state", o.dumpStateFile},
        {"--screenshot", o.screenshotFile},
    };
    for (const auto& [option, path] : outputs) {
        // An empty path means that the option was not given.
        if (path.empty()) continue;
        auto checked = engine::CheckOutputPath(path);
        if (!checked) return Printable(std::string(option) + " " + checked.error().ToString());
        // The hold is moved out of the result, so it lives as long as the caller keeps it in the
        // vector.
        holds.push_back(std::move(checked).value());
    }
    return "";
}

// Written out by hand and not drawn from the option table, so a new option or a changed default
// has to be entered here too.
std::string GameUsage(const std::string& program) {
    return "usage: " + program +
           " [options]\n"
           "  --headless          no window; fixed time step, as fast as possible\n"
           "  --data-dir DIR      where progress and analytics are saved\n"
           "  --assets DIR        the assets folder\n"
           "  --seed N            seed of the shared random sequence\n"
           "  --dt SECONDS        fixed frame step (headless default 1/60)\n"
           "  --frames N          stop after N frames\n"
           "  --seconds S         stop after S seconds of game time\n"
           "  --log FILE          write the engine log to FILE instead of stdout\n"
           "  --screen WxH        screen size in pixels (headless default 1080x1920; the\n"
           "                      window opens at this size when given)\n"
           "  --window WxH        the window's size in pixels (540x960; the same as --screen)\n"
           "  --fullscreen        the window covers the display\n"
           "  --screenshot FILE   window: save frame N (--frames N) or the frame at S seconds\n"
           "  --screenshot-at S   (--screenshot-at S) as a PNG; F12 saves one in the data folder\n"
           "  --autoplay[=PLAYER|TAPS]  the built-in player plays: novice, casual or expert,\n"
           "                      or the expert at most TAPS taps a second (3)\n"
           "  --record FILE       write the session's pointer events as a pointer script\n"
           "  --replay FILE       play a recorded script back headless with its settings\n"
           "  --state-hash        print a 64-bit hash of the game state at exit\n"
           "  --level N           start at level N of the list (1 is the first)\n"
           "  --mute              no sound (in the window, M switches the sound on and off)\n"
           "  --exit-on-level-end stop once the level played has ended (after its result)\n"
           "  --input FILE        pointer script: \"<seconds> down|move <x> <y>\" or "
           "\"<seconds> up\" per line\n"
           "  --dump-state FILE   write the scene state as JSON at exit\n"
           "  --ads-fill SHARE    simulated ads: share of loads that find an ad (0..1, 1)\n"
           "  --ads-latency S     simulated ads: seconds until a load is answered (1)\n"
           "  --ads-fail SHARE    simulated ads: share of shown ads that fail to display (0)\n"
           "  --ads-early-close SHARE  share of rewarded ads closed before the reward (0)\n"
           "  --ads-click SHARE   simulated ads: share of rewarded ads clicked (0)\n"
           "  --ads-log           log each request and notification of the simulated ads\n"
           "  --show-fps          show the frame counter (F switches it in the window)\n"
           "  --help              show this text\n";
}

} // namespace app
