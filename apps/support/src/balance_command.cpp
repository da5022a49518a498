#include "apps/support/balance_command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "apps/support/assets_command.h"
#include "apps/support/recording.h"
#include "apps/support/scratch_directory.h"
#include "engine/io/asset_database.h"
#include "engine/io/atomic_file.h"
#include "engine/io/json_document.h"
#include "engine/io/json_out.h"
#include "engine/io/output_path.h"
#include "game/data/game_config.h"
#include "game/data/level_data.h"
#include "game/level/level.h"
#include "game/registration/game_registration.h"

extern char** environ;

namespace app {
namespace {

namespace fs = std::filesystem;
using engine::JsonOut;
using engine::JsonValue;

/// One game run and what it left behind.
struct Run {
    int level = 0;
    std::size_t player = 0; // index into the options' players
    int seed = 0;
    std::string result = "none"; // win, lose, or none (the time limit came first)
    double seconds = 0;          // of play until the outcome (or the limit)
    int waves = 0, wavesTotal = 0;
    int unitsLeft = 0;  // in the base and the guns at the end of the run
    int unitsGiven = 0; // handed out over the run (see UnitsGiven)
    long presses = 0;
    fs::path dir;
    pid_t pid = -1;
};

// The report is written as a temporary file beside `file`, then renamed: whether its folder
// takes a new file is known for sure only by making one (root passes every permission check,
// yet cannot create files on a pseudo or read-only file system). A probe, removed at once.
std::string CheckFolderTakesFiles(const std::string& option, const std::string& file) {
    const fs::path path(file);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::string probe = (folder / ".navalbattle-balance-probe-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return option + " " + file + ": the folder " + folder.string() + " takes no new file (" +
               std::strerror(errno) + ")";
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

// ---- interruptions ----

volatile sig_atomic_t gInterrupted = 0;

extern "C" void OnBalanceSignal(int signal) {
    gInterrupted = signal;
}

// Catches SIGINT, SIGTERM and SIGHUP for as long as it lives, without restarting system calls,
// so that the wait for a run returns and the runs can be stopped and the folder removed.
class SignalCatch {
public:
    SignalCatch() {
        gInterrupted = 0;
        struct sigaction action {};
        action.sa_handler = OnBalanceSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &action, &previous_[i]);
    }
    ~SignalCatch() {
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &previous_[i], nullptr);
    }
    SignalCatch(const SignalCatch&) = delete;
    SignalCatch& operator=(const SignalCatch&) = delete;

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction previous_[std::size(kSignals)]{};
};

// ---- the runs ----

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

pid_t Start(const std::string& exe, Run& run, const BalanceOptions& o) {
    const BalancePlayer& player = o.players[run.player];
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
                                     std::to_string(o.seconds),
                                     "--log",
                                     (run.dir / "log.txt").string(),
                                     "--dump-state",
                                     (run.dir / "dump.json").string()};
    if (player.byPace) {
        // Every digit, so the run plays the very pace that was checked.
        char pace[40];
        std::snprintf(pace, sizeof pace, "%.17g", player.pace);
        args.push_back(std::string("--autoplay=") + pace);
    } else if (player.profile) {
        args.push_back(std::string("--autoplay=") + player.profile->name);
    }
    if (!o.assetsDir.empty()) {
        args.push_back("--assets");
        args.push_back(o.assetsDir);
    }
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

/// What the report needs to know of a level and the game's rules to count the units handed
/// out: the units each wave brings, and the base's reinforcement.
struct UnitRules {
    std::map<int, std::vector<int>> waveUnits; // level number -> playerUnits of each wave
    double reinforcePeriod = 0;                // seconds; 0: none
    int reinforceUnits = 0;
    double loseDelay = 0; // from a lost decision to the level end, which stops reinforcing
};

// The units a run was handed: the playerUnits of every wave it started, plus one reinforcement
// of the base per period of play (scaled time from the level's start) until the end of the run,
// or for a lost level until its end was announced, when the base stops growing. A fresh data
// folder starts every level without units carried from a checkpoint.
int UnitsGiven(const Run& r, double endTime, const UnitRules& rules) {
    int given = 0;
    const auto it = rules.waveUnits.find(r.level);
    const int started = r.result == "win" ? r.wavesTotal : r.waves + 1;
    if (it != rules.waveUnits.end())
        for (int w = 0; w < started && w < static_cast<int>(it->second.size()); ++w)
            given += it->second[static_cast<std::size_t>(w)];
    double until = endTime;
    if (r.result == "lose") until = std::min(until, r.seconds + rules.loseDelay);
    if (rules.reinforcePeriod > 0)
        given += rules.reinforceUnits *
                 static_cast<int>(std::floor(until / rules.reinforcePeriod + 1e-6));
    return given;
}

// The member `key` of `object` when it is an object, else null.
const JsonValue* ObjectIn(const JsonValue* object, std::string_view key) {
    const JsonValue* member = object ? object->Find(key) : nullptr;
    return member && member->IsObject() ? member : nullptr;
}

// The number under `key` of `object`, or `fallback` when it has none.
double NumberIn(const JsonValue* object, std::string_view key, double fallback) {
    const JsonValue* member = object ? object->Find(key) : nullptr;
    return member && member->IsNumber() ? member->AsNumber() : fallback;
}

// The integer under `key` of `object` (a number's whole part), or `fallback` when it has none.
int IntIn(const JsonValue* object, std::string_view key, int fallback) {
    const JsonValue* member = object ? object->Find(key) : nullptr;
    if (!member || !member->IsNumber()) return fallback;
    if (member->IsUnsignedInt()) return static_cast<int>(member->AsUint64());
    if (member->IsInt()) return static_cast<int>(member->AsInt64());
    const double v = member->AsNumber();
    return std::abs(v) < 2147483648.0 ? static_cast<int>(v) : fallback;
}

// The members of an object by key, the order the dump's objects have always been counted in.
std::vector<const engine::JsonMember*> SortedMembers(const JsonValue& object) {
    std::vector<const engine::JsonMember*> members;
    for (const engine::JsonMember& m : object.Members())
        members.push_back(&m);
    std::sort(members.begin(), members.end(),
              [](const auto* a, const auto* b) { return a->key < b->key; });
    return members;
}

// Reads what a finished run left: the outcome line of its log and its state dump.
void Collect(Run& run, const UnitRules& rules) {
    const std::string log = ReadAll(run.dir / "log.txt");
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Level over: ", 0) == 0 && run.result == "none") {
            run.result = line.find("won") != std::string::npos ? "win" : "lose";
            const auto at = line.find(" at ");
            if (at != std::string::npos) run.seconds = std::atof(line.c_str() + at + 4);
        }
        if (line.rfind("Autoplayer: ", 0) == 0) run.presses = std::atol(line.c_str() + 12);
    }
    const auto parsed = engine::ParseJson(ReadAll(run.dir / "dump.json"), "dump.json",
                                          engine::JsonParseOptions{.lenient = true});
    if (!parsed || !parsed.value().Root().IsObject()) return;
    const JsonValue* dump = &parsed.value().Root();
    const double endTime = NumberIn(dump, "time", 0.0);
    if (run.result == "none") run.seconds = endTime;
    const JsonValue* statics = ObjectIn(ObjectIn(dump, "statics"), "GameManager");
    run.waves = IntIn(statics, "currentCheckpoint", 0) + (run.result == "win" ? 1 : 0);
    const JsonValue* objects = ObjectIn(dump, "objects");
    if (!objects) return;
    for (const engine::JsonMember* object : SortedMembers(*objects)) {
        const JsonValue* components = object->value.Find("components");
        if (!object->value.IsObject() || !components || !components->IsArray()) continue;
        for (const JsonValue& c : components->Elements()) {
            if (!c.IsObject()) continue;
            const JsonValue* typeValue = c.Find("type");
            const std::string type =
                typeValue && typeValue->IsString() ? typeValue->AsString() : std::string();
            const JsonValue* fields = ObjectIn(&c, "fields");
            if (type == "PlayerShipBase") run.unitsLeft += IntIn(fields, "baseUnits", 0);
            if (type == "PlayerGun") run.unitsLeft += IntIn(fields, "unitNumber", 0);
            if (type == "Level") run.wavesTotal = IntIn(fields, "subLevelsCount", 0);
        }
    }
    run.unitsGiven = UnitsGiven(run, endTime, rules);
}

// ---- the report ----

double Median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/// One level and player over its seeds.
struct Cell {
    int level = 0;
    std::size_t player = 0;
    int runs = 0, wins = 0;
    double time = NAN;       // median time to the outcome
    double leftAtWin = NAN;  // median units left at a win
    double givenAtWin = NAN; // median units handed out at a win
    double givenAll = NAN;   // median units handed out over every run
    double margin() const { return leftAtWin / givenAtWin; }
};

std::vector<Cell> Cells(const std::vector<Run>& runs, const BalanceOptions& o) {
    std::vector<Cell> cells;
    for (int level = o.firstLevel; level <= o.lastLevel; ++level)
        for (std::size_t p = 0; p < o.players.size(); ++p) {
            Cell c;
            c.level = level;
            c.player = p;
            std::vector<double> times, left, given, givenAll;
            for (const Run& r : runs) {
                if (r.level != level || r.player != p) continue;
                ++c.runs;
                times.push_back(r.seconds);
                givenAll.push_back(r.unitsGiven);
                if (r.result != "win") continue;
                ++c.wins;
                left.push_back(r.unitsLeft);
                given.push_back(r.unitsGiven);
            }
            c.time = Median(times);
            c.leftAtWin = Median(left);
            c.givenAtWin = Median(given);
            c.givenAll = Median(givenAll);
            cells.push_back(c);
        }
    return cells;
}

std::string Fixed(double v, int digits = 1) {
    if (std::isnan(v)) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

std::string Table(const std::vector<Cell>& cells, const BalanceOptions& o) {
    std::ostringstream t;
    char line[200];
    std::snprintf(line, sizeof line, "%-6s %-8s %7s %6s %9s %10s %11s %7s\n", "level", "player",
                  "wins", "rate", "time (s)", "left/win", "given/win", "margin");
    t << line;
    for (const Cell& c : cells) {
        const std::string wins = std::to_string(c.wins) + "/" + std::to_string(c.runs);
        const double rate = c.runs ? 100.0 * c.wins / c.runs : NAN;
        std::snprintf(line, sizeof line, "%-6d %-8s %7s %5s%% %9s %10s %11s %7s\n", c.level,
                      o.players[c.player].name.c_str(), wins.c_str(), Fixed(rate, 0).c_str(),
                      Fixed(c.time).c_str(), Fixed(c.leftAtWin, 0).c_str(),
                      Fixed(c.givenAtWin, 0).c_str(), Fixed(c.margin(), 2).c_str());
        t << line;
    }
    return t.str();
}

// The report's data; members in alphabetical order, as the report has always had them.
JsonOut Json(const std::vector<Run>& runs, const BalanceOptions& o, const std::string& digest) {
    JsonOut players = JsonOut::Array();
    for (const BalancePlayer& p : o.players)
        players.Push(JsonOut::String(p.name));
    JsonOut rows = JsonOut::Array();
    for (const Run& r : runs) {
        const BalancePlayer& p = o.players[r.player];
        JsonOut& row = rows.Push(JsonOut::Object());
        row.Set("level", JsonOut::Int(r.level));
        row.Set("pace", JsonOut::Number(p.pace));
        row.Set("player", JsonOut::String(p.name));
        row.Set("presses", JsonOut::Int(r.presses));
        row.Set("result", JsonOut::String(r.result));
        row.Set("seed", JsonOut::Int(r.seed));
        row.Set("time", JsonOut::Number(r.seconds));
        row.Set("unitsGiven", JsonOut::Int(r.unitsGiven));
        row.Set("unitsLeft", JsonOut::Int(r.unitsLeft));
        row.Set("waves", JsonOut::Int(r.waves));
        row.Set("wavesTotal", JsonOut::Int(r.wavesTotal));
    }
    JsonOut doc = JsonOut::Object();
    doc.Set("assets", JsonOut::String(digest));
    doc.Set("game", JsonOut::String(GameVersion()));
    doc.Set("players", std::move(players));
    doc.Set("runs", std::move(rows));
    doc.Set("seeds", JsonOut::Int(o.seeds));
    return doc;
}

std::string PlayerColour(const BalancePlayer& p, std::size_t index) {
    if (p.name == "idle") return "#868e96";
    if (!p.byPace && p.profile) {
        if (std::string(p.profile->name) == "novice") return "#f08c00";
        if (std::string(p.profile->name) == "casual") return "#1c7ed6";
        if (std::string(p.profile->name) == "expert") return "#2f9e44";
    }
    static const char* kMore[] = {"#ae3ec9", "#e03131", "#0c8599", "#5c940d", "#d6336c"};
    return kMore[index % std::size(kMore)];
}

// One line chart: x the levels, y `value` of each cell from 0 to `top`, a line per player with
// a marker per level (missing values leave a gap), labelled axes and a legend.
template <class Value>
void Chart(std::ostringstream& h, const std::vector<Cell>& cells, const BalanceOptions& o,
           const std::string& title, const std::string& yLabel, double top, bool percent,
           Value value) {
    const int levels = o.lastLevel - o.firstLevel + 1;
    const int left = 70, right = 150, topPad = 40, plotH = 260, bottom = 60;
    const int step = std::max(24, std::min(60, 700 / std::max(1, levels)));
    const int plotW = std::max(1, levels - 1) * step;
    const int width = left + plotW + right, height = topPad + plotH + bottom;
    const auto X = [&](int level) { return left + (level - o.firstLevel) * step; };
    const auto Y = [&](double v) { return topPad + plotH - plotH * std::clamp(v / top, 0.0, 1.0); };
    h << "<h2>" << title << "</h2><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width
      << "\" height=\"" << height << "\" font-size=\"12\">";
    for (int g = 0; g <= 4; ++g) { // grid and y ticks
        const double v = top * g / 4;
        h << "<line x1=\"" << left << "\" x2=\"" << left + plotW << "\" y1=\"" << Y(v) << "\" y2=\""
          << Y(v) << "\" stroke=\"#dee2e6\"/><text x=\"" << left - 8 << "\" y=\"" << Y(v) + 4
          << "\" text-anchor=\"end\">" << (percent ? Fixed(100 * v, 0) + "%" : Fixed(v, 2))
          << "</text>";
    }
    for (int level = o.firstLevel; level <= o.lastLevel; ++level)
        h << "<text x=\"" << X(level) << "\" y=\"" << topPad + plotH + 18
          << "\" text-anchor=\"middle\">" << level << "</text>";
    h << "<line x1=\"" << left << "\" x2=\"" << left << "\" y1=\"" << topPad << "\" y2=\""
      << topPad + plotH << "\" stroke=\"#495057\"/><line x1=\"" << left << "\" x2=\""
      << left + plotW << "\" y1=\"" << topPad + plotH << "\" y2=\"" << topPad + plotH
      << "\" stroke=\"#495057\"/><text x=\"" << left + plotW / 2 << "\" y=\"" << height - 12
      << "\" text-anchor=\"middle\" font-size=\"13\">level</text><text x=\"16\" y=\""
      << topPad + plotH / 2
      << "\" text-anchor=\"middle\" font-size=\"13\" transform=\"rotate(-90 16 "
      << topPad + plotH / 2 << ")\">" << yLabel << "</text>";
    // Players drawn first get wider lines, so one that another covers still shows at its edges.
    const auto lineWidth = [&](std::size_t p) {
        return 1.5 + 1.2 * static_cast<double>(o.players.size() - 1 - p);
    };
    for (std::size_t p = 0; p < o.players.size(); ++p) {
        const std::string colour = PlayerColour(o.players[p], p);
        std::string path;
        bool pen = false;
        for (const Cell& c : cells) {
            if (c.player != p) continue;
            const double v = value(c);
            if (std::isnan(v)) {
                pen = false;
                continue;
            }
            path += (pen ? " L" : " M") + std::to_string(X(c.level)) + " " + Fixed(Y(v), 1);
            pen = true;
            h << "<circle cx=\"" << X(c.level) << "\" cy=\"" << Fixed(Y(v), 1) << "\" r=\""
              << Fixed(2 + 0.5 * lineWidth(p), 1) << "\" fill=\"" << colour << "\"><title>level "
              << c.level << ", " << o.players[p].name << ": "
              << (percent ? Fixed(100 * v, 0) + "%" : Fixed(v, 2)) << "</title></circle>";
        }
        if (!path.empty())
            h << "<path d=\"" << path << "\" fill=\"none\" stroke=\"" << colour
              << "\" stroke-width=\"" << Fixed(lineWidth(p), 1) << "\" opacity=\"0.9\"/>";
        const int ly = topPad + 10 + static_cast<int>(p) * 20;
        h << "<rect x=\"" << left + plotW + 24 << "\" y=\"" << ly - 9 << "\" width=\"14\" "
          << "height=\"10\" fill=\"" << colour << "\"/><text x=\"" << left + plotW + 44 << "\" y=\""
          << ly << "\">" << o.players[p].name << "</text>";
    }
    h << "</svg>";
}

// One page, no outside files: the win rate per level for each player, the margin at a win
// (median units left over median units handed out), and the table.
std::string Html(const std::vector<Cell>& cells, const BalanceOptions& o) {
    double topMargin = 1;
    for (const Cell& c : cells)
        if (!std::isnan(c.margin())) topMargin = std::max(topMargin, std::ceil(c.margin() * 4) / 4);
    std::ostringstream h;
    h << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Naval Battle balance</title>"
      << "<style>body{font-family:sans-serif;margin:24px;color:#223}h1{font-size:20px}"
      << "h2{font-size:16px;margin-top:28px}.note{color:#556;font-size:13px}</style></head><body>"
      << "<h1>Naval Battle: the levels played by each player</h1><p class=\"note\">" << o.seeds
      << " seed(s) per level and player. Margin: the units left at a win over the "
      << "units the level handed out by then (its waves' units and the base's reinforcements), "
      << "medians over the wins.</p>";
    Chart(h, cells, o, "Win rate", "wins over the seeds", 1.0, true,
          [](const Cell& c) { return c.runs ? static_cast<double>(c.wins) / c.runs : NAN; });
    Chart(h, cells, o, "Margin at a win", "units left / units handed out", topMargin, false,
          [](const Cell& c) { return c.margin(); });
    h << "<h2>Table</h2><pre>" << Table(cells, o) << "</pre></body></html>\n";
    return h.str();
}

UnitRules ReadUnitRules(const GameConfig& config) {
    UnitRules rules;
    rules.reinforcePeriod = config.spawnTimerAdditionalUnitInBase;
    rules.reinforceUnits = config.additionalUnitsToSpawn;
    rules.loseDelay = config.delayBeforeResultLose;
    const auto& levels = config.levelContainerAsset->levels;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        Level level;
        if (!levels[i] || !engine::ReadComponentData(levels[i]->root, level)) continue;
        std::vector<int>& units = rules.waveUnits[static_cast<int>(i) + 1];
        for (const SubLevel& wave : level.subLevels)
            units.push_back(wave.playerUnits);
    }
    return rules;
}

// Stops the runs still going (they may already have the signal from the terminal) and waits
// for them, so that none writes into the folder after it is removed.
void StopRuns(std::map<pid_t, std::size_t>& active) {
    for (const auto& [pid, index] : active)
        ::kill(pid, SIGTERM);
    for (const auto& [pid, index] : active)
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    active.clear();
}

} // namespace

int RunBalanceCommand(const std::vector<std::string>& args, const std::string& program,
                      std::ostream& out, std::ostream& err) {
    ParsedBalanceOptions parsed = ParseBalanceOptions(args);
    if (!parsed.ok()) {
        err << program << " balance: " << parsed.error << "\n" << BalanceUsage(program);
        return 2;
    }
    BalanceOptions& o = parsed.options;
    if (o.help) {
        out << BalanceUsage(program);
        return 0;
    }
    // The report's files are checked now, so a bad path does not waste the runs; what the
    // check holds open (a FIFO's reader) stays held until they are written.
    std::vector<engine::OutputHold> holds;
    for (const auto& [option, file] : {std::pair{"--json", &o.jsonFile}, {"--html", &o.htmlFile}})
        if (!file->empty()) {
            auto usable = engine::CheckOutputPath(*file);
            if (!usable) {
                err << program << " balance: " << option << " " << usable.error().ToString()
                    << "\n";
                return 1;
            }
            holds.push_back(std::move(usable).value());
            if (std::string problem = CheckFolderTakesFiles(option, *file); !problem.empty()) {
                err << program << " balance: " << problem << "\n";
                return 1;
            }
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
    if (o.lastLevel == 0) o.lastLevel = std::max(count, o.firstLevel);
    if (o.lastLevel > count) {
        err << program << " balance: the list has " << count << " levels\n";
        return 2;
    }
    if (std::string problem = CheckBalanceRunCount(o); !problem.empty()) {
        err << program << " balance: " << problem << "\n";
        return 2;
    }
    if (o.jobs == 0) o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const UnitRules rules = ReadUnitRules(*config.value());

    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = program;
    SignalCatch signals;
    // Runs work in a fresh private folder: nothing a former report left is ever read.
    auto made = ScratchDirectory::Create("balance");
    if (!made) {
        err << program << " balance: " << made.error().ToString() << "\n";
        return 1;
    }
    const ScratchDirectory scratch = std::move(made).value();

    std::vector<Run> runs;
    for (int level = o.firstLevel; level <= o.lastLevel; ++level)
        for (std::size_t p = 0; p < o.players.size(); ++p)
            for (int seed = 1; seed <= o.seeds; ++seed) {
                Run r;
                r.level = level;
                r.player = p;
                r.seed = seed;
                r.dir = scratch.path() / std::to_string(runs.size());
                runs.push_back(r);
            }

    // A line that rewrites itself as runs finish, on a terminal only: in a log it would be one
    // endless line.
    const bool progress = &err == &std::cerr && ::isatty(STDERR_FILENO);
    std::size_t next = 0, done = 0;
    std::map<pid_t, std::size_t> active;
    int status = 0;
    while (done < runs.size() && !gInterrupted) {
        while (active.size() < static_cast<std::size_t>(o.jobs) && next < runs.size() &&
               !gInterrupted) {
            Run& r = runs[next++];
            // A folder of its own that did not exist: nothing left over is ever read.
            r.pid = fs::create_directory(r.dir, ec) ? Start(exe.string(), r, o) : -1;
            if (r.pid < 0) {
                err << program << " balance: cannot start " << exe.string() << "\n";
                status = 1;
                ++done;
            } else {
                active[r.pid] = next - 1;
            }
        }
        if (active.empty()) continue;
        int code = 0;
        const pid_t pid = ::waitpid(-1, &code, 0);
        if (pid < 0) continue; // interrupted: the loop looks at the flag
        auto it = active.find(pid);
        if (it == active.end()) continue;
        Run& r = runs[it->second];
        active.erase(it);
        ++done;
        Collect(r, rules);
        if (progress)
            err << "\r[" << done << "/" << runs.size() << "] level " << r.level << " "
                << o.players[r.player].name << ": " << r.result << "          " << std::flush;
    }
    if (progress) err << "\n";
    if (const int signal = gInterrupted) {
        StopRuns(active);
        err << program << " balance: interrupted; " << done << " of " << runs.size()
            << " runs done, nothing reported\n";
        return 128 + signal;
    }

    const std::vector<Cell> cells = Cells(runs, o);
    out << Table(cells, o);
    const std::string digest = AssetsDigest(assets);
    if (!o.jsonFile.empty())
        if (auto w = engine::WriteFileAtomically(
                o.jsonFile, engine::ToStandardJson(Json(runs, o, digest), 2) + "\n");
            !w) {
            err << w.error().ToString() << "\n";
            status = 1;
        }
    if (!o.htmlFile.empty())
        if (auto w = engine::WriteFileAtomically(o.htmlFile, Html(cells, o)); !w) {
            err << w.error().ToString() << "\n";
            status = 1;
        }
    return status;
}

} // namespace app
