#include "apps/support/game_options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "engine/io/number_text.h"

namespace app {
namespace {

bool ParseUnsigned(const std::string& text, uint64_t& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseSeconds(const std::string& text, double& out) {
    return engine::ParseDecimal(text, out) == engine::ParseStatus::Ok;
}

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

// A share of the simulated ad network: a number from 0 to 1.
std::function<std::string(const std::string&)> ShareOption(const char* name,
                                                           std::optional<double>& out) {
    return [name, &out](const std::string& v) {
        double share = 0;
        if (!ParseSeconds(v, share) || share < 0 || share > 1)
            return std::string(name) + " takes a share from 0 to 1, not \"" + v + "\"";
        out = share;
        return std::string();
    };
}

using Setter = std::function<std::string(const std::string&)>; // returns an error or ""

// The options that take a value, each writing into `o`.
std::map<std::string, Setter> ValuedOptions(GameOptions& o) {
    return {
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
             if (!ParseSeconds(v, s) || s <= 0 || s > 1)
                 return "--dt takes seconds per frame, more than 0 and at most 1, not \"" + v +
                        "\"";
             o.dt = s;
             return std::string();
         }},
        {"--frames",
         [&](const std::string& v) {
             uint64_t n = 0;
             if (!ParseUnsigned(v, n) || n > kMaxFrames)
                 return "--frames takes a whole number from 0 to " + std::to_string(kMaxFrames) +
                        ", not \"" + v + "\"";
             o.frames = n;
             return std::string();
         }},
        {"--seconds",
         [&](const std::string& v) {
             double s = 0;
             if (!ParseSeconds(v, s) || s < 0)
                 return "--seconds takes a number of seconds >= 0, not \"" + v + "\"";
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
        {"--window",
         [&](const std::string& v) {
             if (!ParseScreen(v, o.screenWidth, o.screenHeight))
                 return "--window takes WIDTHxHEIGHT in pixels (for example 540x960), not \"" + v +
                        "\"";
             o.screenGiven = true;
             return std::string();
         }},
        {"--screenshot-at",
         [&](const std::string& v) {
             double s = 0;
             if (!ParseSeconds(v, s) || s < 0)
                 return "--screenshot-at takes seconds >= 0, not \"" + v + "\"";
             o.screenshotAt = s;
             return std::string();
         }},
        {"--record",
         [&](const std::string& v) {
             o.recordFile = v;
             return std::string();
         }},
        {"--replay",
         [&](const std::string& v) {
             o.replayFile = v;
             return std::string();
         }},
        {"--level",
         [&](const std::string& v) {
             uint64_t n = 0;
             if (!ParseUnsigned(v, n) || n == 0 || n > kMaxLevel)
                 return "--level takes the number of a level, from 1 to " +
                        std::to_string(kMaxLevel) + ", not \"" + v + "\"";
             o.level = n;
             return std::string();
         }},
        {"--ads-fill", ShareOption("--ads-fill", o.adsFill)},
        {"--ads-fail", ShareOption("--ads-fail", o.adsFail)},
        {"--ads-early-close", ShareOption("--ads-early-close", o.adsEarlyClose)},
        {"--ads-click", ShareOption("--ads-click", o.adsClick)},
        {"--ads-latency",
         [&](const std::string& v) {
             double s = 0;
             if (!ParseSeconds(v, s) || s < 0 || s > 3600)
                 return "--ads-latency takes seconds from 0 to 3600, not \"" + v + "\"";
             o.adsLatency = s;
             return std::string();
         }},
    };
}

} // namespace

namespace {

ParsedOptions ParseArguments(const std::vector<std::string>& args) {
    ParsedOptions result;
    GameOptions& o = result.options;
    const std::map<std::string, Setter> valued = ValuedOptions(o);

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        if (name.rfind("--", 0) == 0) {
            if (auto eq = name.find('='); eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
        }
        if (name == "--help" || name == "-h") {
            o.help = true;
            continue;
        }
        if (name == "--headless" || name == "--state-hash" || name == "--exit-on-level-end" ||
            name == "--mute" || name == "--fullscreen") {
            if (value) {
                result.error = name + " takes no value";
                return result;
            }
            if (name == "--headless") o.headless = true;
            if (name == "--state-hash") o.stateHash = true;
            if (name == "--exit-on-level-end") o.exitOnLevelEnd = true;
            if (name == "--mute") o.mute = true;
            if (name == "--fullscreen") o.fullscreen = true;
            continue;
        }
        if (name == "--ads-log" || name == "--show-fps") {
            if (value) {
                result.error = name + " takes no value";
                return result;
            }
            (name == "--ads-log" ? o.adsLog : o.showFps) = true;
            continue;
        }
        if (name == "--autoplay") {
            // The player is optional and only given as --autoplay=PLAYER or --autoplay=TAPS,
            // so that a following argument is never taken for it.
            if (value)
                if (const PlayerProfile* profile = FindPlayerProfile(*value)) {
                    o.autoplay = *profile;
                    continue;
                }
            double taps = 3;
            if (value && !ParsePace(*value, taps)) {
                result.error = "--autoplay takes a player (" + PlayerProfileNames() + ") or " +
                               PaceRange() + ", not \"" + *value + "\"";
                return result;
            }
            o.autoplay = taps;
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
            // An option in the value's place means the value was left out: "--log --headless"
            // must not write a file named "--headless". NAME=--x still gives such a value.
            if (args[i + 1].rfind("--", 0) == 0) {
                result.error = name + " needs a value, but the next argument is the option \"" +
                               args[i + 1] + "\" (write " + name + "=" + args[i + 1] +
                               " if that is the value)";
                return result;
            }
            value = args[++i];
        }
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

// A message quotes what was typed; control characters in it (a line break inside an argument)
// are shown escaped, so the message stays the one line it promises to be.
std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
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

ParsedOptions ParseGameOptions(const std::vector<std::string>& args) {
    ParsedOptions result = ParseArguments(args);
    result.error = Printable(result.error);
    return result;
}

std::string SetOptionValue(GameOptions& options, const std::string& name,
                           const std::string& value) {
    const auto valued = ValuedOptions(options);
    const auto it = valued.find(name);
    if (it == valued.end()) return Printable("unknown option \"" + name + "\"");
    if (value.empty()) return name + " needs a value";
    return Printable(it->second(value));
}

std::string CheckOutputOptions(const GameOptions& o, std::vector<engine::OutputHold>& holds) {
    const std::pair<const char*, const std::string&> outputs[] = {
        {"--record", o.recordFile},
        {"--dump-state", o.dumpStateFile},
        {"--screenshot", o.screenshotFile},
    };
    for (const auto& [option, path] : outputs) {
        if (path.empty()) continue;
        auto checked = engine::CheckOutputPath(path);
        if (!checked) return Printable(std::string(option) + " " + checked.error().ToString());
        holds.push_back(std::move(checked).value());
    }
    return "";
}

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
