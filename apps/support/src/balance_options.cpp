/*
 * Turns the balance report's command line into `BalanceOptions`, or into one line of text saying
 * what is wrong with it. `ParseBalanceOptions` has `ParseInto` build a table of options whose
 * handlers write straight into the result, lets the engine's option parser run it, and then checks
 * the product of levels, players and seeds. An empty string means success in each function here
 * that returns a problem. The two list options add to one player list and share one set of names,
 * so a player may not come in twice, even through different options.
 */
#include "apps/support/balance_command.h"

#include "engine/io/content_error.h"
#include "engine/io/number_text.h"
#include "engine/io/option_parser.h"

#include <cstdio>
#include <limits>
#include <set>
#include <string>
#include <vector>

// The balance report's options, apart from the report itself, so that what reads them can be
// built (and fuzzed) without the game it runs.

namespace app {
namespace {

using engine::Quoted; // a message quotes what was typed, on one line

// Inclusive upper limits. Together with `kMaxLevel` they also keep the arithmetic in
// `CheckBalanceRunCount` in range, so look there before raising one.
constexpr int kMaxSeeds = 1000;
constexpr int kMaxJobs = 256;
constexpr int kMaxSeconds = 86400;
constexpr int kMaxLevel = 1000000; // as --level takes

using engine::OptionEntry;
using engine::OptionKind;

// Reduces the parser's status to yes or no, because each caller words its own message. Without
// bounds the whole range of int is accepted.
bool ParseInt(std::string_view text, int& out, int min = std::numeric_limits<int>::min(),
              int max = std::numeric_limits<int>::max()) {
    return engine::ParseInteger(text, out, min, max) == engine::ParseStatus::Ok;
}

// %g drops trailing zeros and keeps six significant digits: 2.0 becomes "2/s", 2.5 becomes
// "2.5/s". Paces that print alike get the same name and so count as duplicates.
std::string PaceName(double pace) {
    char text[32];
    std::snprintf(text, sizeof text, "%g/s", pace);
    return text;
}

// Keeps empty items instead of skipping them: "a,,b" gives three items, "a," gives two and an
// empty value gives one. The callers therefore get to judge a stray comma.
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

// Stops at the first bad or repeated name, leaving the players before it in the list. "idle" is
// handled before the lookup and keeps the default profile and pace of `BalancePlayer`.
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
        // Compared as text before `ParsePace` sees it. It takes the same name as the idle of
        // --players, so giving both is refused as a repeat.
        if (item == "0") {
            p.name = "idle";
        } else if (ParsePace(item, p.pace)) {
            // Named from the parsed number, not the typed text, so two spellings of one pace are
            // caught as the same player.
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

// A count from 1 to `max`: "NAME takes WHAT from 1 to MAX, not "VALUE"".
OptionEntry Count(std::string_view name, const char* what, int max, int& out) {
    // The handler keeps `name` and `what` as views of the caller's text and `out` by reference, so
    // all three must outlive the parse. The table passes literals and fields of `o`.
    return {name, OptionKind::Value, [name, what, max, &out](std::string_view v) {
                if (ParseInt(v, out, 1, max)) return std::string();
                return std::string(name) + " takes " + what + " from 1 to " + std::to_string(max) +
                       ", not " + Quoted(v);
            }};
}

// The report's words for a problem of its command line.
std::string Wording(const engine::OptionError& e) {
    using engine::OptionProblem;
    switch (e.problem) {
    case OptionProblem::None:
        return {};
    case OptionProblem::Unknown:
        // A word without two leading dashes, such as "foo" or "-x", is reported as a stray
        // argument; "--foo" is an unknown option.
        if (e.argument.rfind("--", 0) != 0) return "unexpected argument " + Quoted(e.argument);
        return "unknown option " + Quoted(e.name);
    case OptionProblem::ValueForFlag: // only the bare word asks for the help
        return "unknown option " + Quoted(e.name);
    case OptionProblem::MissingValue:
    case OptionProblem::OptionForValue:
        return e.name + " needs a value";
    case OptionProblem::Refused:
        return e.message;
    }
    // Reached only if `problem` holds a value without a case above, since each case returns.
    return e.message;
}

std::string ParseInto(const std::vector<std::string>& args, BalanceOptions& o) {
    bool playersGiven = false;
    std::set<std::string> names; // of the players so far
    const auto help = [&o](std::string_view) {
        o.help = true;
        return std::string();
    };
    // Wraps either list parser as a handler. It notes that players were asked for, which turns off
    // the default players below, and passes both parsers the same list and name set.
    const auto players = [&](auto parse) {
        return [&, parse](std::string_view v) {
            playersGiven = true;
            return parse(std::string(v), o.players, names);
        };
    };
    const OptionEntry table[] = {
        {"--help", OptionKind::Flag, help},
        {"-h", OptionKind::Flag, help},
        {"--levels", OptionKind::Value,
         [&o](std::string_view v) {
             // "3-7" is split into 3 and 7. Without a dash both ends are the same text, so "5"
             // means levels 5 to 5.
             const auto dash = v.find('-');
             const std::string_view a = v.substr(0, dash);
             const std::string_view b = dash == std::string_view::npos ? a : v.substr(dash + 1);
             // The fields are written before the range is tested: "7-3" is refused but leaves 7
             // and 3 in `o`, so the options count only when no error comes back.
             if (!ParseInt(a, o.firstLevel) || !ParseInt(b, o.lastLevel) || o.firstLevel < 1 ||
                 o.lastLevel < o.firstLevel || o.lastLevel > kMaxLevel)
                 return "--levels takes A-B (or A), level numbers from 1, not " + Quoted(v);
             return std::string();
         }},
        {"--players", OptionKind::Value, players(ParsePlayers)},
        {"--paces", OptionKind::Value, players(ParsePaces)},
        Count("--seeds", "a count", kMaxSeeds, o.seeds),
        Count("--jobs", "a count", kMaxJobs, o.jobs),
        Count("--seconds", "whole seconds", kMaxSeconds, o.seconds),
        engine::TextOption("--json", o.jsonFile),
        engine::TextOption("--html", o.htmlFile),
        engine::TextOption("--assets", o.assetsDir),
    };
    if (std::string problem = Wording(engine::ParseOptions(args, table)); !problem.empty())
        return problem;
    // Either list option replaces these four, so --paces 2 alone plays one player. `names` is
    // still empty here, so none of them can be refused as a repeat.
    if (!playersGiven)
        for (const char* name : {"idle", "novice", "casual", "expert"})
            ParsePlayers(name, o.players, names);
    return {};
}

} // namespace

std::string CheckBalanceRunCount(const BalanceOptions& o) {
    // A `lastLevel` of 0 counts as one level. Otherwise both ends are included: 3 to 7 is 5
    // levels, which with 4 players and 10 seeds makes 200 runs.
    const int levels = o.lastLevel > 0 ? o.lastLevel - o.firstLevel + 1 : 1;
    // Widened before multiplying, because 1000000 levels with 1000 seeds and 3 players is already
    // more than a 32-bit int holds.
    const long long runs =
        static_cast<long long>(levels) * static_cast<long long>(o.players.size()) * o.seeds;
    if (runs <= kMaxBalanceRuns) return {};
    return std::to_string(runs) + " runs (levels x players x seeds) is too many for one report; " +
           "at most " + std::to_string(kMaxBalanceRuns);
}

ParsedBalanceOptions ParseBalanceOptions(const std::vector<std::string>& args) {
    ParsedBalanceOptions parsed;
    parsed.error = ParseInto(args, parsed.options);
    // Checked only once the whole line has parsed, since the options that make up the product can
    // come in any order.
    if (parsed.ok()) parsed.error = CheckBalanceRunCount(parsed.options);
    return parsed;
}

// The player names and the 600 second limit are typed in here by hand, whereas the error messages
// ask `PlayerProfileNames` and `PaceRange`. A change to the profiles or the default has to be
// repeated in this text.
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
