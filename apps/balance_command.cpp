/*
 * Turns a range of levels, a list of paces and a number of seeds into one headless game process
 * per combination, then reports on what those processes left behind. The options are parsed first,
 * then each combination becomes a Run record with a scratch directory of its own. Start launches
 * this same executable for a record, and a pool loop keeps a limited number of children alive and
 * waits for them one by one. Parent and child meet only through files: the child writes a log and
 * a state dump, and Collect reads them into the record after the child has exited.
 */
#include "apps/balance_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "apps/assets_command.h"
#include "apps/support/recording.h"
#include "engine/io/asset_database.h"
#include "engine/io/atomic_file.h"
#include "engine/io/number_text.h"
#include "game/core/game_config.h"
#include "game/core/game_registration.h"
#include "game/level/level_data.h"

// The POSIX environment table of this process, handed to posix_spawn so that each child runs with
// the same environment.
extern char** environ;

namespace app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The defaults are the ones BalanceUsage prints. A zero in lastLevel or jobs means "not chosen":
// Parse refuses an explicit 0 for both, and RunBalanceCommand replaces the zero before it plans
// the runs.
struct Options {
    int firstLevel = 1, lastLevel = 0; // 0: the last level of the list
    std::vector<double> paces{0, 2, 3, 4};
    int seeds = 1;
    int jobs = 0; // 0: one per core
    double seconds = 600;
    std::string jsonFile, htmlFile, assetsDir;
    bool help = false;
};

/// One game run and what it left behind.
struct Run {
    int level = 0;
    double pace = 0;
    int seed = 0;
    std::string result = "none"; // win, lose, or none (the time limit came first)
    double seconds = 0;          // of play until the outcome (or the limit)
    int waves = 0, wavesTotal = 0;
    int unitsLeft = 0;
    // Stays 0 when the log has no "Autoplayer: " line.
    long presses = 0;
    // Private to this run, so that parallel children never write to the same log or dump.
    fs::path dir;
    // -1 until a child has been started, and also after a failed start.
    pid_t pid = -1;
};

// The whole text has to be the number: "12" is accepted, while "12x", "+3", " 3" and an empty text
// are refused. from_chars reports a value too large for an int as an error and leaves `out` as it
// was.
bool ParseInt(const std::string& text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Fills `o` and returns an empty string, or returns the text of the first problem. Options before
// the problem are already stored in `o` by then, so the caller must not go on with it. A repeated
// option overwrites the earlier one.
std::string Parse(const std::vector<std::string>& args, Options& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        if (name == "--help" || name == "-h") {
            o.help = true;
            continue;
        }
        // Only the first '=' splits, so "--json=a=b.json" gives the file name "a=b.json".
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
            // Steps over the value, so the loop does not meet it again as an option. The test
            // above leaves an argument that starts with "--" in place, so "--json --html x"
            // reports that --json needs a value.
            value = args[++i];
        }
        if (value.empty()) return name + " needs a value";
        if (name == "--levels") {
            const auto dash = value.find('-');
            // "3-5" splits into "3" and "5"; for "3" there is no dash, substr takes the whole
            // text, and both ends become 3. A text such as "-3" leaves the first half empty, which
            // ParseInt refuses.
            const std::string a = value.substr(0, dash);
            const std::string b = dash == std::string::npos ? a : value.substr(dash + 1);
            if (!ParseInt(a, o.firstLevel) || !ParseInt(b, o.lastLevel) || o.firstLevel < 1 ||
                o.lastLevel < o.firstLevel)
                return "--levels takes A-B (or A), level numbers from 1, not \"" + value + "\"";
        } else if (name == "--paces") {
            // The given list replaces the default paces rather than adding to them.
            o.paces.clear();
            std::stringstream list(value);
            for (std::string item; std::getline(list, item, ',');) {
                // Starts outside the accepted range, so a value that was never stored cannot pass
                // for a pace.
                double p = -1;
                if (engine::ParseDecimal(item, p) != engine::ParseStatus::Ok || p < 0 || p > 20)
                    return "--paces takes taps per second from 0 (idle) to 20, comma separated, "
                           "not \"" +
                           value + "\"";
                o.paces.push_back(p);
            }
        } else if (name == "--seeds") {
            if (!ParseInt(value, o.seeds) || o.seeds < 1 || o.seeds > 1000)
                return "--seeds takes a count from 1 to 1000, not \"" + value + "\"";
        } else if (name == "--jobs") {
            if (!ParseInt(value, o.jobs) || o.jobs < 1 || o.jobs > 256)
                return "--jobs takes a count from 1 to 256, not \"" + value + "\"";
        } else if (name == "--seconds") {
            // Read as an int first because Options keeps seconds as a double, while the option
            // takes whole seconds only.
            int s = 0;
            if (!ParseInt(value, s) || s < 1) return "--seconds takes whole seconds, 1 or more";
            o.seconds = s;
        } else if (name == "--json") {
            o.jsonFile = value;
        } else if (name == "--html") {
            o.htmlFile = value;
        } else if (name == "--assets") {
            o.assetsDir = value;
        } else {
            return "unknown option \"" + args[i] + "\"";
        }
    }
    return {};
}

// The label used in the table, the chart and the progress line. %g drops trailing zeros: 2 becomes
// "2/s" and 2.5 becomes "2.5/s".
std::string Pace(double pace) {
    if (pace == 0) return "idle";
    char text[32];
    std::snprintf(text, sizeof text, "%g/s", pace);
    return text;
}

// Decimal text with a fixed number of digits: Fixed(2.5, 3) gives "2.500", and Fixed(600, 0) gives
// "600" without a decimal point.
std::string Fixed(double v, int digits = 1) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

// A file that cannot be opened gives an empty string, so a run that left no log simply has no
// lines to look at.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Launches one run without waiting for it and returns its process id, or -1 if it could not be
// launched. The log and dump paths given here are the ones Collect opens later, so the file names
// must change in both places together.
pid_t Start(const std::string& exe, Run& run, const Options& o) {
    std::vector<std::string> args = {exe,
                                     "--headless",
                                     "--data-dir",
                                     run.dir.string(),
                                     "--level",
                                     std::to_string(run.level),
                                     "--seed",
                                     std::to_string(run.seed),
                                     "--exit-on-level-end",
                                     "--seconds",
                                     Fixed(o.seconds, 0),
                                     "--log",
                                     (run.dir / "log.txt").string(),
                                     "--dump-state",
                                     (run.dir / "dump.json").string()};
    // An idle run is one started without the option at all. Three decimals carry the pace, so 2.5
    // is passed as "--autoplay=2.500".
    if (run.pace > 0) args.push_back("--autoplay=" + Fixed(run.pace, 3));
    if (!o.assetsDir.empty()) {
        args.push_back("--assets");
        args.push_back(o.assetsDir);
    }
    // These pointers lead into the strings of `args`, so they are gathered only once that list is
    // complete: another push_back could move the strings and leave the pointers dangling.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output is dropped, so it cannot mix with the report. Its standard error
    // is left as inherited.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn returns an error number rather than setting errno, and on failure the content of
    // `pid` is not to be relied on, hence the explicit -1.
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Reads what a finished run left: the outcome line of its log and its state dump.
void Collect(Run& run) {
    const std::string log = ReadAll(run.dir / "log.txt");
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // Only the first outcome line counts, because the result is no longer "none" after it.
        if (line.rfind("Level over: ", 0) == 0 && run.result == "none") {
            run.result = line.find("won") != std::string::npos ? "win" : "lose";
            const auto at = line.find(" at ");
            // Skips the four characters of " at " and reads the number behind them; atof stops at
            // the first character that does not belong to it. " at 42.5 s" gives 42.5.
            if (at != std::string::npos) run.seconds = std::atof(line.c_str() + at + 4);
        }
        // The number starts after the 12 characters of the prefix. If several such lines exist,
        // the last one wins.
        if (line.rfind("Autoplayer: ", 0) == 0) run.presses = std::atol(line.c_str() + 12);
    }
    std::ifstream in(run.dir / "dump.json");
    // With exceptions turned off, a missing or broken dump comes back as a discarded value. The
    // run then keeps what the log gave it, and its waves and units stay 0.
    const json dump = json::parse(in, nullptr, false);
    if (dump.is_discarded()) return;
    // Without an outcome line, the clock in the dump tells how long the run was played.
    if (run.result == "none") run.seconds = dump.value("time", 0.0);
    const json& statics = dump["statics"]["GameManager"];
    // A win adds the final wave to the checkpoint count: checkpoint 2 gives 3 waves on a win, but
    // 2 on a loss or a timeout.
    run.waves = statics.value("currentCheckpoint", 0) + (run.result == "win" ? 1 : 0);
    // Units are summed over every matching component in the dump, base and guns alike, while
    // wavesTotal is simply taken from the Level component.
    for (const auto& [path, object] : dump["objects"].items())
        for (const json& c : object["components"]) {
            const std::string type = c.value("type", "");
            if (type == "PlayerShipBase") run.unitsLeft += c["fields"].value("baseUnits", 0);
            if (type == "PlayerGun") run.unitsLeft += c["fields"].value("unitNumber", 0);
            if (type == "Level") run.wavesTotal = c["fields"].value("subLevelsCount", 0);
        }
}

// Rows keep the order of `runs`, which is the planned order and not the order in which the
// processes ended. `seeds` adds the seed column.
std::string Table(const std::vector<Run>& runs, bool seeds) {
    std::ostringstream t;
    char line[160];
    // The seed heading brings its own trailing spaces, six characters in all, so that leaving it
    // out leaves no gap. The row format below must keep the same widths.
    std::snprintf(line, sizeof line, "%-6s %-6s %s%-7s %9s %7s %11s %8s\n", "level", "pace",
                  seeds ? "seed  " : "", "result", "time (s)", "waves", "units left", "presses");
    t << line;
    for (const Run& r : runs) {
        // The seed is padded by hand to those six characters: "12" gets four spaces. The min keeps
        // the subtraction from wrapping below zero for a longer text.
        const std::string seed = seeds ? Fixed(r.seed, 0) : "";
        std::snprintf(
            line, sizeof line, "%-6d %-6s %s%-7s %9s %7s %11d %8ld\n", r.level,
            Pace(r.pace).c_str(),
            seeds ? (seed + std::string(6 - std::min<std::size_t>(6, seed.size()), ' ')).c_str()
                  : "",
            r.result.c_str(), Fixed(r.seconds).c_str(),
            (std::to_string(r.waves) + "/" + std::to_string(r.wavesTotal)).c_str(), r.unitsLeft,
            r.presses);
        t << line;
    }
    return t.str();
}

// `digest` identifies the assets the runs were played with, so that reports from different content
// can be told apart. Unlike the table, each entry always carries its seed.
json Json(const std::vector<Run>& runs, const std::string& digest) {
    json doc = {{"game", GameVersion()}, {"assets", digest}, {"runs", json::array()}};
    for (const Run& r : runs)
        doc["runs"].push_back({{"level", r.level},
                               {"pace", r.pace},
                               {"seed", r.seed},
                               {"result", r.result},
                               {"seconds", r.seconds},
                               {"waves", r.waves},
                               {"wavesTotal", r.wavesTotal},
                               {"unitsLeft", r.unitsLeft},
                               {"presses", r.presses}});
    return doc;
}

// One page, no outside files: a row of bars per pace, one bar per level, its height the time
// to the outcome, green for a win and red for a loss; the win rate of each pace beside it.
std::string Html(const std::vector<Run>& runs, const std::vector<double>& paces, int first,
                 int last) {
    // Starts at 1 so that the bar heights never divide by zero, even if no run recorded any time.
    double longest = 1;
    for (const Run& r : runs)
        longest = std::max(longest, r.seconds);
    const int levels = last - first + 1;
    const int barW = 26, gap = 8, rowH = 150, left = 90, top = 40;
    // Each level takes 34 pixels, bar and gap; the extra 160 hold the win count. Ten levels give
    // 90 + 340 + 160 = 590.
    const int width = left + levels * (barW + gap) + 160;
    const int height = top + static_cast<int>(paces.size()) * (rowH + 40) + 40;
    std::ostringstream h;
    h << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Naval Battle balance</title>"
      << "<style>body{font-family:sans-serif;margin:24px;color:#223}"
      << "h1{font-size:20px}.note{color:#556;font-size:13px}</style></head><body>"
      << "<h1>Naval Battle: levels played by the built-in player</h1><p class=\"note\">Each bar "
         "is one level; its height is the time to the win (green) or loss (red); grey: no "
         "outcome within the time limit. One row per pace (idle = no taps).</p>"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" font-size=\"11\">";
    for (std::size_t p = 0; p < paces.size(); ++p) {
        const int y0 = top + static_cast<int>(p) * (rowH + 40);
        int wins = 0, total = 0;
        h << "<text x=\"0\" y=\"" << y0 + rowH / 2 << "\" font-size=\"13\">" << Pace(paces[p])
          << "</text><line x1=\"" << left << "\" y1=\"" << y0 + rowH << "\" x2=\""
          << left + levels * (barW + gap) << "\" y2=\"" << y0 + rowH << "\" stroke=\"#99a\"/>";
        for (const Run& r : runs) {
            // An exact comparison of doubles works here because each run's pace was copied from
            // this same list.
            if (r.pace != paces[p]) continue;
            ++total;
            wins += r.result == "win";
            const int x = left + (r.level - first) * (barW + gap);
            // Scaled to the longest run of the whole page, so rows can be compared: 50 s against a
            // longest of 200 s gives 37 of 150 pixels. Two pixels are the minimum, which keeps a
            // very short run visible.
            const int bh = std::max(2, static_cast<int>(rowH * r.seconds / longest));
            const char* colour = r.result == "win"    ? "#2f9e44"
                                 : r.result == "lose" ? "#e03131"
                                                      : "#adb5bd";
            // SVG's y axis points down, so a bar starts its own height above the row's base line.
            h << "<rect x=\"" << x << "\" y=\"" << y0 + rowH - bh << "\" width=\"" << barW
              << "\" height=\"" << bh << "\" fill=\"" << colour << "\" opacity=\"0.85\"><title>"
              << "level " << r.level << ", " << Pace(r.pace) << ": " << r.result << " at "
              << Fixed(r.seconds) << " s, waves " << r.waves << "/" << r.wavesTotal
              << "</title></rect>";
            // Level numbers are written under the bottom row only, since the rows share their
            // columns.
            if (p + 1 == paces.size())
                h << "<text x=\"" << x + barW / 2 << "\" y=\"" << y0 + rowH + 16
                  << "\" text-anchor=\"middle\">" << r.level << "</text>";
        }
        h << "<text x=\"" << left + levels * (barW + gap) + 16 << "\" y=\"" << y0 + rowH / 2
          << "\" font-size=\"13\">won " << wins << " of " << total << "</text>";
    }
    h << "</svg><h2 style=\"font-size:16px\">Runs</h2><pre>" << Table(runs, false)
      << "</pre></body></html>\n";
    return h.str();
}

} // namespace

// Used both for --help, which prints it to `out`, and after a usage error, which prints it to
// `err`.
std::string BalanceUsage(const std::string& program) {
    return "usage: " + program +
           " balance [--levels A-B] [--paces 0,2,3,4] [--seeds K] [--jobs N] [--json FILE]\n"
           "          [--html FILE] [--assets DIR] [--seconds S]\n"
           "  plays each level headless with an idle player (pace 0) and the built-in player at\n"
           "  each pace (taps per second), in parallel processes, and prints one line per run:\n"
           "  result, time to the outcome, waves cleared, units left in the base and guns,\n"
           "  presses used. --seeds runs each level and pace with seeds 1..K; --seconds limits\n"
           "  each run (600); --json and --html write the report as data and as a chart.\n";
}

// Option and level errors return before any process or directory is created. A run that cannot
// start or a report that cannot be written only sets the status to 1, and the rest of the work
// still goes on.
int RunBalanceCommand(const std::vector<std::string>& args, const std::string& program,
                      std::ostream& out, std::ostream& err) {
    Options o;
    if (std::string problem = Parse(args, o); !problem.empty()) {
        err << program << " balance: " << problem << "\n" << BalanceUsage(program);
        return 2;
    }
    if (o.help) {
        out << BalanceUsage(program);
        return 0;
    }
    RegisterGameTypes();
    const fs::path assets =
        o.assetsDir.empty() ? FindShippedAssets(program) : fs::path(o.assetsDir);
    engine::AssetDatabase db(assets);
    auto config = db.LoadAsset<GameConfig>("_GameConfig.json");
    if (!config || !config.value()->levelContainerAsset) {
        err << program << " balance: cannot read the level list in " << assets.string()
            << (config ? "" : ": " + config.error().ToString()) << "\n";
        return 1;
    }
    const int count = static_cast<int>(config.value()->levelContainerAsset->levels.size());
    if (o.lastLevel == 0) o.lastLevel = count;
    // Parse could check only that the range is in order; its upper end can be checked only now
    // that the level list is loaded.
    if (o.lastLevel > count) {
        err << program << " balance: the list has " << count << " levels\n";
        return 2;
    }
    // hardware_concurrency may return 0 when the number of cores is unknown; the pool needs at
    // least one slot.
    if (o.jobs == 0) o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    std::error_code ec;
    // On Linux this link names the running binary itself, which still works when `program` is a
    // bare name found through PATH. If the link cannot be read, `program` is used.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = program;
    // The process id in the name keeps two balance commands running at the same time apart.
    const fs::path scratch =
        fs::temp_directory_path(ec) / ("navalbattle-balance-" + std::to_string(::getpid()));
    fs::create_directories(scratch, ec);

    // The full plan is made before the first start. From then on the list no longer grows, so
    // indices and references into it stay valid. Ten levels, four paces and two seeds give 80
    // runs.
    std::vector<Run> runs;
    for (int level = o.firstLevel; level <= o.lastLevel; ++level)
        for (double pace : o.paces)
            for (int seed = 1; seed <= o.seeds; ++seed) {
                Run r;
                r.level = level;
                r.pace = pace;
                r.seed = seed;
                r.dir = scratch / std::to_string(runs.size());
                runs.push_back(r);
            }

    std::size_t next = 0, done = 0, running = 0;
    // Maps a child's process id to its index in `runs`, since children finish in any order.
    std::map<pid_t, std::size_t> active;
    int status = 0;
    // Each pass fills the free slots and then waits for one child. `done` counts finished runs and
    // failed starts alike, so the loop also ends when some runs never started.
    while (done < runs.size()) {
        while (running < static_cast<std::size_t>(o.jobs) && next < runs.size()) {
            Run& r = runs[next];
            fs::create_directories(r.dir, ec);
            r.pid = Start(exe.string(), r, o);
            if (r.pid < 0) {
                err << program << " balance: cannot start " << exe.string() << "\n";
                // The run keeps its defaults and appears in the table with the result "none".
                status = 1;
                ++done;
            } else {
                active[r.pid] = next;
                ++running;
            }
            ++next;
        }
        // Nothing is running only if the plan is used up and the last starts failed; waiting would
        // then find no child, and the loop condition ends the loop.
        if (running == 0) continue;
        int code = 0;
        const pid_t pid = ::waitpid(-1, &code, 0);
        auto it = active.find(pid);
        if (it == active.end()) continue;
        Run& r = runs[it->second];
        // Removed at once, because the system may give the same process id to a later child.
        active.erase(it);
        --running;
        ++done;
        // Must come after the wait, when the child can no longer be writing its files, and before
        // the scratch directory is removed.
        Collect(r);
        // The carriage return rewrites the same terminal line, and the trailing spaces cover what
        // a longer previous text left behind.
        err << "\r[" << done << "/" << runs.size() << "] level " << r.level << " " << Pace(r.pace)
            << ": " << r.result << "          " << std::flush;
    }
    err << "\n";
    fs::remove_all(scratch, ec);

    out << Table(runs, o.seeds > 1);
    const std::string digest = AssetsDigest(assets);
    if (!o.jsonFile.empty())
        if (auto w = engine::WriteFileAtomically(o.jsonFile, Json(runs, digest).dump(2) + "\n");
            !w) {
            err << w.error().ToString() << "\n";
            status = 1;
        }
    if (!o.htmlFile.empty())
        if (auto w = engine::WriteFileAtomically(o.htmlFile,
                                                 Html(runs, o.paces, o.firstLevel, o.lastLevel));
            !w) {
            err << w.error().ToString() << "\n";
            status = 1;
        }
    return status;
}

} // namespace app
