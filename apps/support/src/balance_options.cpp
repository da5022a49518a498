#include "apps/support/balance_command.h"

#include "engine/io/content_error.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The balance report's options, apart from the report itself, so that what reads them can be
// built (and fuzzed) without the game it runs.

namespace app {
namespace {

using engine::Quoted; // a message quotes what was typed, on one line

constexpr int kMaxSeeds = 1000;
constexpr int kMaxJobs = 256;
constexpr int kMaxSeconds = 86400;
constexpr int kMaxLevel = 1000000; // as --level takes

bool ParseInt(const std::string& text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string PaceName(double pace) {
    char text[32];
    std::snprintf(text, sizeof text, "%g/s", pace);
    return text;
}

std::vector<std::string> SplitList(const std::string& value) {
    std::vector<std::string> items;
    std::string item;
    for (char c : value) {
        if (c == ',') {
            items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    items.push_back(item);
    return items;
}

// Adds `player` unless one of that name is there (`names` holds those); false if it is.
bool AddPlayer(std::vector<BalancePlayer>& players, std::set<std::string>& names,
               BalancePlayer player) {
    if (!names.insert(player.name).second) return false;
    players.push_back(std::move(player));
    return true;
}

std::string ParsePlayers(const std::string& value, std::vector<BalancePlayer>& players,
                         std::set<std::string>& names) {
    for (const std::string& name : SplitList(value)) {
        BalancePlayer p;
        p.name = name;
        if (name != "idle") {
            p.profile = FindPlayerProfile(name);
            if (!p.profile)
                return "--players takes names from idle, " + PlayerProfileNames() +
                       ", comma separated; " + Quoted(name) + " is none of them";
            p.pace = p.profile->pace;
        }
        if (!AddPlayer(players, names, p)) return "--players names " + Quoted(name) + " twice";
    }
    return {};
}

std::string ParsePaces(const std::string& value, std::vector<BalancePlayer>& players,
                       std::set<std::string>& names) {
    for (const std::string& item : SplitList(value)) {
        BalancePlayer p;
        if (item == "0") {
            p.name = "idle";
        } else if (ParsePace(item, p.pace)) {
            p.name = PaceName(p.pace);
            p.profile = AutoplaySetting(p.pace).profile;
            p.byPace = true;
        } else {
            return "--paces takes 0 (idle) or " + PaceRange() + ", comma separated, not " +
                   Quoted(item);
        }
        if (!AddPlayer(players, names, p)) return "--paces names " + Quoted(item) + " twice";
    }
    return {};
}

std::string ParseInto(const std::vector<std::string>& args, BalanceOptions& o) {
    static const std::set<std::string> kValued = {"--levels", "--players", "--paces",
                                                  "--seeds",  "--jobs",    "--seconds",
                                                  "--json",   "--html",    "--assets"};
    bool playersGiven = false;
    std::set<std::string> names; // of the players so far
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        if (name == "--help" || name == "-h") {
            o.help = true;
            continue;
        }
        if (name.rfind("--", 0) != 0) return "unexpected argument " + Quoted(name);
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // The name first: an unknown option is named as typed, and never eats the next word.
        if (!kValued.count(name)) return "unknown option " + Quoted(name);
        if (!value) {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
                return name + " needs a value";
            value = args[++i];
        }
        const std::string& v = *value;
        if (v.empty()) return name + " needs a value";
        if (name == "--levels") {
            const auto dash = v.find('-');
            const std::string a = v.substr(0, dash);
            const std::string b = dash == std::string::npos ? a : v.substr(dash + 1);
            if (!ParseInt(a, o.firstLevel) || !ParseInt(b, o.lastLevel) || o.firstLevel < 1 ||
                o.lastLevel < o.firstLevel || o.lastLevel > kMaxLevel)
                return "--levels takes A-B (or A), level numbers from 1, not " + Quoted(v);
        } else if (name == "--players" || name == "--paces") {
            playersGiven = true;
            if (std::string problem = name == "--players" ? ParsePlayers(v, o.players, names)
                                                          : ParsePaces(v, o.players, names);
                !problem.empty())
                return problem;
        } else if (name == "--seeds") {
            if (!ParseInt(v, o.seeds) || o.seeds < 1 || o.seeds > kMaxSeeds)
                return "--seeds takes a count from 1 to " + std::to_string(kMaxSeeds) + ", not " +
                       Quoted(v);
        } else if (name == "--jobs") {
            if (!ParseInt(v, o.jobs) || o.jobs < 1 || o.jobs > kMaxJobs)
                return "--jobs takes a count from 1 to " + std::to_string(kMaxJobs) + ", not " +
                       Quoted(v);
        } else if (name == "--seconds") {
            if (!ParseInt(v, o.seconds) || o.seconds < 1 || o.seconds > kMaxSeconds)
                return "--seconds takes whole seconds from 1 to " + std::to_string(kMaxSeconds) +
                       ", not " + Quoted(v);
        } else if (name == "--json") {
            o.jsonFile = v;
        } else if (name == "--html") {
            o.htmlFile = v;
        } else {
            o.assetsDir = v;
        }
    }
    if (!playersGiven)
        for (const char* name : {"idle", "novice", "casual", "expert"})
            ParsePlayers(name, o.players, names);
    return {};
}

} // namespace

std::string CheckBalanceRunCount(const BalanceOptions& o) {
    const int levels = o.lastLevel > 0 ? o.lastLevel - o.firstLevel + 1 : 1;
    const long long runs =
        static_cast<long long>(levels) * static_cast<long long>(o.players.size()) * o.seeds;
    if (runs <= kMaxBalanceRuns) return {};
    return std::to_string(runs) + " runs (levels x players x seeds) is too many for one report; " +
           "at most " + std::to_string(kMaxBalanceRuns);
}

ParsedBalanceOptions ParseBalanceOptions(const std::vector<std::string>& args) {
    ParsedBalanceOptions parsed;
    parsed.error = ParseInto(args, parsed.options);
    if (parsed.ok()) parsed.error = CheckBalanceRunCount(parsed.options);
    return parsed;
}

std::string BalanceUsage(const std::string& program) {
    return "usage: " + program +
           " balance [--levels A-B] [--players idle,novice,casual,expert] [--paces 0,2,3]\n"
           "          [--seeds K] [--jobs N] [--json FILE] [--html FILE] [--assets DIR]\n"
           "          [--seconds S]\n"
           "  plays each level headless with each player (idle: no taps; novice, casual,\n"
           "  expert: the built-in player's profiles; --paces: the expert at so many taps a\n"
           "  second, 0 for idle) and seeds 1..K, in parallel processes, and prints per level\n"
           "  and player the wins, the median time to the outcome, the median units left and\n"
           "  handed out at a win and their ratio. --seconds limits each run (600); --json\n"
           "  writes every run as data, --html the report as a page of charts.\n";
}

} // namespace app
