/*
 * Turns the argument list into GameOptions, or into the first error found. ParseGameOptions
 * handles the flags itself and looks up the options that take a value in a table of setters, each
 * of which checks its text with the small parsers above and stores the result or returns a
 * message. Rules that join several options, such as --input needing --headless, are not checked
 * here but in RunGame.
 */
#include "apps/support/game_options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace app {
namespace {

// Accepts digits only, and all of the text must be used: "12" passes, while "12x", "-1", "+1" and
// a number too large for 64 bits fail. After trailing text such as "12x", `out` already holds 12,
// so callers parse into a local and store it only on success.
bool ParseUnsigned(const std::string& text, uint64_t& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseSeconds(const std::string& text, double& out) {
    if (text.empty() || text[0] == '+') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars also reads "inf" and "nan", which isfinite turns away. Negative numbers pass, so
    // each caller checks its own range.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// Splits at the first 'x': "1080x1920" gives 1080 and 1920, while "1x2x3" fails because "2x3" is
// no number. Each side must be 1 to 16384, which also keeps the casts to int in range. `w` and `h`
// are written only when both sides are good, so a refused size leaves the defaults.
bool ParseScreen(const std::string& text, int& w, int& h) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    uint64_t a = 0, b = 0;
    if (!ParseUnsigned(text.substr(0, x), a) || !ParseUnsigned(text.substr(x + 1), b)) return false;
    if (a == 0 || b == 0 || a > 16384 || b > 16384) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

} // namespace

ParsedOptions ParseGameOptions(const std::vector<std::string>& args) {
    ParsedOptions result;
    GameOptions& o = result.options;
    using Setter = std::function<std::string(const std::string&)>; // returns an error or ""
    // The setters hold a reference to `result.options`, so the table is built on every call and
    // must not outlive it. An option given twice keeps its last value.
    const std::map<std::string, Setter> valued = {
        {"--data-dir",
         [&](const std::string& v) {
             o.dataDir = v;
             return std::string();
         }},
        {"--assets",
         [&](const std::string& v) {
             o.assetsDir = v;
             return std::string();
         }},
        {"--seed",
         [&](const std::string& v) {
             uint64_t s = 0;
             if (!ParseUnsigned(v, s)) return "--seed takes a whole number >= 0, not \"" + v + "\"";
             o.seed = s;
             return std::string();
         }},
        {"--dt",
         [&](const std::string& v) {
             double s = 0;
             // Zero is refused because the clock would never advance with it; exactly 1 is
             // allowed.
             if (!ParseSeconds(v, s) || s <= 0 || s > 1)
                 return "--dt takes seconds per frame, more than 0 and at most 1, not \"" + v +
                        "\"";
             o.dt = s;
             return std::string();
         }},
        {"--frames",
         [&](const std::string& v) {
             uint64_t n = 0;
             if (!ParseUnsigned(v, n))
                 return "--frames takes a whole number >= 0, not \"" + v + "\"";
             o.frames = n;
             return std::string();
         }},
        {"--seconds",
         [&](const std::string& v) {
             double s = 0;
             if (!ParseSeconds(v, s) || s < 0)
                 return "--seconds takes a number of seconds >= 0, not \"" + v + "\"";
             // Zero is valid here and ends the run before its first frame.
             o.seconds = s;
             return std::string();
         }},
        {"--log",
         [&](const std::string& v) {
             o.logFile = v;
             return std::string();
         }},
        {"--screen",
         [&](const std::string& v) {
             if (!ParseScreen(v, o.screenWidth, o.screenHeight))
                 return "--screen takes WIDTHxHEIGHT in pixels (for example 1080x1920), not \"" +
                        v + "\"";
             // Tells a size that was asked for from the default one, even when the numbers are the
             // same.
             o.screenGiven = true;
             return std::string();
         }},
        {"--input",
         [&](const std::string& v) {
             o.inputFile = v;
             return std::string();
         }},
        {"--dump-state",
         [&](const std::string& v) {
             o.dumpStateFile = v;
             return std::string();
         }},
        {"--screenshot",
         [&](const std::string& v) {
             o.screenshotFile = v;
             return std::string();
         }},
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Only names with two dashes are split, and at the first '=', so `--log=a=b` gives the
        // value "a=b".
        if (name.rfind("--", 0) == 0) {
            if (auto eq = name.find('='); eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
        }
        if (name == "--help" || name == "-h") {
            // Parsing goes on after --help, so a bad argument later in the list still sets an
            // error, which RunGame reports before it looks at `help`.
            o.help = true;
            continue;
        }
        if (name == "--headless") {
            if (value) {
                result.error = "--headless takes no value";
                return result;
            }
            o.headless = true;
            continue;
        }
        auto it = valued.find(name);
        if (it == valued.end()) {
            result.error = "unknown option \"" + args[i] + "\"";
            return result;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                result.error = name + " needs a value";
                return result;
            }
            // The next argument is taken whatever it looks like, and the index moves past it: in
            // `--seed -5` the "-5" goes to the --seed setter, which refuses it, instead of being
            // read as an option.
            value = args[++i];
        }
        // Catches both `--log=` and an empty separate argument, so no setter sees an empty text.
        if (value->empty()) {
            result.error = name + " needs a value";
            return result;
        }
        if (std::string problem = it->second(*value); !problem.empty()) {
            result.error = problem;
            return result;
        }
    }
    return result;
}

// Printed for --help and after a parsing error. The text is written by hand, apart from the table
// in ParseGameOptions, so a new option or a changed default has to be entered here too.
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
           "  --screenshot FILE   window: save the last frame (--frames N) as a PNG\n"
           "  --input FILE        pointer script: \"<seconds> down|move <x> <y>\" or "
           "\"<seconds> up\" per line\n"
           "  --dump-state FILE   write the scene state as JSON at exit\n"
           "  --help              show this text\n";
}

} // namespace app
