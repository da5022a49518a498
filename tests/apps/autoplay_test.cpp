// The built-in player, recordings and the balance report, through the game executable: the
// player wins level 1 at its pace, a recording of its session replays to the same state hash,
// other settings or other assets are caught, the profiles play differently and reproducibly,
// and the balance report's JSON says what its table prints, its options are checked before it
// runs anything and an interrupt leaves nothing behind.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/balance_sweep.h"
#include "support/game_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::GameRun;
using testing_support::ReadWholeFile;
using testing_support::RunGameCommand;
using testing_support::RunGameHeadless;
using testing_support::StateHashOf;

using testing_support::WithHeader;

// Each test gets its own temporary folder, which holds the game's data and the recording. The
// recording has one fixed path, so Replay(Recording()) needs an earlier PlayAndRecord() in the
// same test.
class Autoplay : public ::testing::Test {
protected:
    /// Plays level 1 with the built-in player at 3 presses a second, recording the session.
    GameRun PlayAndRecord() {
        // The run ends with the level; the 120 seconds are the upper bound for a session that does
        // not get that far.
        return RunGameCommand(dir.path(), {"--headless", "--data-dir", (dir / "data").string(),
                                           "--autoplay=3", "--exit-on-level-end", "--seconds",
                                           "120", "--record", Recording(), "--state-hash"});
    }
    std::string Recording() const { return (dir / "session.txt").string(); }
    GameRun Replay(const std::string& file) {
        return RunGameCommand(dir.path(), {"--replay", file, "--state-hash"});
    }

    testing_support::TempDir dir;
};

TEST_F(Autoplay, WinsLevelOneAtItsPaceAndItsRecordingReplaysToTheSameHash) {
    const GameRun played = PlayAndRecord();
    ASSERT_EQ(played.exitCode, 0) << played.log;
    EXPECT_EQ(played.Count("result win;"), 1) << played.log;
    const std::string hash = StateHashOf(played);
    // Two empty hashes would compare equal, so the comparisons below mean something only once this
    // one is known to hold text.
    ASSERT_FALSE(hash.empty()) << played.log;

    // Never more than three presses in any second, counted from the recording itself.
    const std::string text = ReadWholeFile(Recording());
    std::istringstream lines(text);
    // Holds the times of the presses within the last second, oldest first; its size after each
    // press is the number checked against the pace.
    std::deque<double> window;
    int presses = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" down ") == std::string::npos) continue;
        // The time is the first thing on the line: stod reads the leading number and stops at the
        // text after it.
        const double t = std::stod(line);
        ++presses;
        window.push_back(t);
        // The tolerance lets a press exactly one second old leave despite rounding. With presses
        // at 0, 0.333, 0.667 and 1.0, the last drops the one at 0 and three remain. The press just
        // added is 0 s old, so the window never runs empty here.
        while (t - window.front() >= 1.0 - 1e-9)
            window.pop_front();
        EXPECT_LE(window.size(), 3u) << "at " << t << " s";
    }
    // Without this a recording with no presses would pass the pace check, as the loop would have
    // nothing to test.
    EXPECT_GE(presses, 3);

    // Replaying twice also shows that a replay leaves the recording usable and gives the same
    // result each time.
    for (int i = 0; i < 2; ++i) {
        const GameRun replayed = Replay(Recording());
        ASSERT_EQ(replayed.exitCode, 0) << replayed.log;
        EXPECT_EQ(StateHashOf(replayed), hash) << replayed.log;
        EXPECT_EQ(replayed.Count("result win;"), 1) << replayed.log;
    }
}

TEST_F(Autoplay, OtherSettingsChangeTheHashAndOtherAssetsAreRefused) {
    ASSERT_EQ(PlayAndRecord().exitCode, 0);
    const std::string text = ReadWholeFile(Recording());
    // The reference hash comes from replaying the untouched recording, so the runs below differ
    // from it only in the header value they change.
    const std::string hash = StateHashOf(Replay(Recording()));
    ASSERT_FALSE(hash.empty());

    struct Case {
        const char* key;
        const char* value;
    };
    // Each case starts again from the original text, so one setting changes at a time. The replay
    // must still succeed: a changed step or seed is accepted and shows up in the hash.
    for (const Case& c : {Case{"step", "0.02"}, Case{"seed", "12345"}}) {
        SCOPED_TRACE(c.key);
        const std::string changed = (dir / (std::string(c.key) + ".txt")).string();
        std::ofstream(changed) << WithHeader(text, c.key, c.value);
        const GameRun replayed = Replay(changed);
        ASSERT_EQ(replayed.exitCode, 0) << replayed.log;
        const std::string other = StateHashOf(replayed);
        EXPECT_FALSE(other.empty()) << replayed.log;
        EXPECT_NE(other, hash);
    }

    const std::string foreign = (dir / "foreign.txt").string();
    // Only the assets value in the header changes; the recorded input is the same, so the refusal
    // below comes from that value alone.
    std::ofstream(foreign) << WithHeader(text, "assets", "0123456789abcdef");
    const GameRun refused = Replay(foreign);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.log.find("recorded on assets 0123456789abcdef"), std::string::npos)
        << refused.log;
    // A refused replay must not print a hash, or a caller comparing hashes could take it for a
    // finished run.
    EXPECT_TRUE(StateHashOf(refused).empty());
}

TEST_F(Autoplay, ProfilesPlayDifferentlyAndEachReplaysToItsHash) {
    // Level 4 has all three guns and ships in every lane: room for the profiles to differ.
    const auto play = [&](const std::string& player, const std::string& name) {
        return RunGameCommand(dir.path(),
                              {"--headless", "--data-dir", (dir / ("data-" + name)).string(),
                               "--level", "4", "--seed", "7", "--autoplay=" + player,
                               "--exit-on-level-end", "--seconds", "300", "--record",
                               (dir / (name + ".txt")).string(), "--state-hash"});
    };
    std::map<std::string, std::string> hashes;
    for (const char* player : {"novice", "casual", "expert"}) {
        SCOPED_TRACE(player);
        const GameRun played = play(player, player);
        ASSERT_EQ(played.exitCode, 0) << played.log;
        hashes[player] = StateHashOf(played);
        ASSERT_FALSE(hashes[player].empty()) << played.log;
        // The same profile and seed: the same session again, and its recording replays to it.
        const GameRun again = play(player, std::string(player) + "-again");
        EXPECT_EQ(StateHashOf(again), hashes[player]);
        // Equal files ask for more than equal hashes: the whole recorded session has to match, not
        // just the state it ends in.
        EXPECT_EQ(ReadWholeFile(dir / (std::string(player) + ".txt")),
                  ReadWholeFile(dir / (std::string(player) + "-again.txt")));
        const GameRun replayed = Replay((dir / (std::string(player) + ".txt")).string());
        ASSERT_EQ(replayed.exitCode, 0) << replayed.log;
        EXPECT_EQ(StateHashOf(replayed), hashes[player]);
    }
    // Novice is compared with both other profiles; casual and expert are not compared with each
    // other.
    EXPECT_NE(hashes["novice"], hashes["expert"]);
    EXPECT_NE(hashes["novice"], hashes["casual"]);
}

/// Runs `navalbattle balance args...` with TMPDIR pointing into `dir`, where its scratch folder
/// goes; `scratchLeft` tells whether anything was left there.
GameRun Balance(const testing_support::TempDir& dir, const std::vector<std::string>& args,
                bool* scratchLeft = nullptr) {
    // Calls with the same dir share this folder, so anything an earlier call left in it also makes
    // scratchLeft true for later ones.
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    const char* before = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the pointer getenv returned. After that, before serves
    // only to tell a variable that was unset from one that was set but empty.
    const std::string saved = before ? before : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    std::vector<std::string> all = {"balance"};
    all.insert(all.end(), args.begin(), args.end());
    // The game inherits TMPDIR from this process, so it is changed just around this call. The
    // environment belongs to the whole process, so Balance must not run on several threads at
    // once.
    GameRun run = RunGameCommand(dir.path(), all);
    if (before)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    if (scratchLeft) *scratchLeft = !fs::is_empty(tmp);
    return run;
}

TEST(BalanceReport, ItsTableAndJsonAgreeRunByRunAndCountTheUnitsHandedOut) {
    testing_support::TempDir dir;
    const std::string json = (dir / "report.json").string();
    // Starts as true so that the check below passes only if Balance really looked and found the
    // folder empty.
    bool left = true;
    const GameRun run =
        Balance(dir,
                {"--levels", "1-2", "--players", "idle,novice,expert", "--paces", "3", "--seeds",
                 "2", "--jobs", "4", "--json", json, "--html", (dir / "report.html").string()},
                &left);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_FALSE(left) << "the scratch folder stays behind";

    const nlohmann::json report = nlohmann::json::parse(ReadWholeFile(json));
    const auto& runs = report.at("runs");
    // Two levels, four players and two seeds make 16 runs. The fourth player is the pace of 3,
    // which the report lists as "3/s" beside the three named profiles.
    ASSERT_EQ(runs.size(), 2u * 4u * 2u);
    for (const nlohmann::json& r : runs) {
        SCOPED_TRACE(r.dump());
        for (const char* key : {"level", "player", "seed", "result", "time", "unitsLeft",
                                "unitsGiven", "pace", "presses"})
            EXPECT_TRUE(r.contains(key)) << key;
        // The idle player spends nothing: what is left is what it was handed.
        if (r.at("player") == "idle") {
            EXPECT_EQ(r.at("result"), "lose");
            EXPECT_EQ(r.at("unitsLeft"), r.at("unitsGiven"));
        } else {
            EXPECT_EQ(r.at("result"), "win");
            EXPECT_LE(r.at("unitsLeft").get<int>(), r.at("unitsGiven").get<int>());
            EXPECT_GT(r.at("unitsGiven").get<int>(), 0);
        }
    }
    EXPECT_EQ(report.at("players"), nlohmann::json({"idle", "novice", "expert", "3/s"}));

    // Each table line: level, player, wins/runs, rate, median time, left, given, margin.
    static const std::regex row(
        R"((\d+)\s+(\S+)\s+(\d+)/(\d+)\s+(\d+)%\s+([\d.]+)\s+(\d+|-)\s+(\d+|-)\s+([\d.]+|-))");
    // Groups the JSON's runs into cells keyed by level and player, the same key a table line
    // starts with, so the printed figures can be checked against the runs.
    const testing_support::Sweep sweep = testing_support::ReadSweep(report);
    std::istringstream lines(run.log);
    std::size_t rows = 0;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        // The whole line has to match, so headings and other output in the log are passed over.
        if (!std::regex_match(line, m, row)) continue;
        ++rows;
        SCOPED_TRACE(line);
        const auto cell = sweep.find({std::stoi(m[1]), m[2].str()});
        ASSERT_NE(cell, sweep.end());
        EXPECT_EQ(std::stoi(m[3]), cell->second.wins);
        EXPECT_EQ(std::stoi(m[4]), cell->second.runs);
        if (cell->second.wins == 0) {
            // Group 7 is the units left. A cell without a win, such as the idle player's 0/2,
            // shows a dash there instead of a number.
            EXPECT_EQ(m[7], "-");
        }
    }
    // The loop proves that each printed row has a cell; the equal count catches cells that were
    // never printed, and a pattern that matched no line at all.
    EXPECT_EQ(rows, sweep.size()) << run.log;
    const std::string html = ReadWholeFile(dir / "report.html");
    for (const char* part : {"<svg", "Win rate", "Margin at a win", "level", "novice", "3/s"})
        EXPECT_NE(html.find(part), std::string::npos) << part;
}

TEST(BalanceReport, RefusesBadOptionsBeforeItRunsAnything) {
    testing_support::TempDir dir;
    const std::string fifo = (dir / "fifo").string();
    // Nothing opens the pipe for reading, and a plain open for writing would block until somebody
    // did. The command has to notice this and report it instead of hanging.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string manyPaces;
    // The paces run from 1 to 1 + 1999 * 0.005 = 10.995, all distinct and within 0.1 to 20. So no
    // single value is at fault: with 1000 seeds they make two million runs a level, and the size
    // of the report is what gets refused.
    for (int i = 0; i < 2000; ++i)
        manyPaces += (i ? "," : "") + std::to_string(1 + i * 0.005);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    };
    // Exit code 2 goes with a mistake in the options themselves, 1 with well-formed options whose
    // output path cannot be written.
    const Case cases[] = {
        {{"--players", "idle,pro"}, 2, "\"pro\" is none of them"},
        {{"--players", "expert,,idle"}, 2, "\"\" is none of them"},
        {{"--players", "casual,casual"}, 2, "names \"casual\" twice"},
        {{"--players"}, 2, "--players needs a value"},
        {{"--seeds", "0"}, 2, "--seeds takes a count from 1 to 1000"},
        {{"--seeds", "1001"}, 2, "--seeds takes a count from 1 to 1000"},
        {{"--seeds", "two"}, 2, "--seeds takes a count"},
        {{"--jobs", "0"}, 2, "--jobs takes a count from 1 to 256"},
        {{"--seconds", "0"}, 2, "--seconds takes whole seconds"},
        {{"--levels", "3-2"}, 2, "--levels takes A-B"},
        {{"--levels", "1-99"}, 2, "the list has"},
        {{"--paces", "nan"}, 2, "taps per second from 0.1 to 20"},
        {{"--paces", "0.0004"}, 2, "taps per second from 0.1 to 20"},
        {{"--paces", "3,21"}, 2, "not \"21\""},
        {{"--paces", manyPaces, "--seeds", "1000"}, 2, "is too many for one report"},
        {{"--bogus", "1"}, 2, "unknown option \"--bogus\""},
        {{"extra"}, 2, "unexpected argument \"extra\""},
        {{"--json", fifo}, 1, "nobody reads"},
        {{"--html", dir.path().string()}, 1, "is a folder"},
        {{"--json", (dir / "missing" / "r.json").string()}, 1, "does not exist"},
        {{"--json", "/proc/r.json"}, 1, "takes no new file"},
    };
    for (const Case& c : cases) {
        // Some cases have a single argument, hence the size check. The cut at 40 characters keeps
        // the list of 2000 paces out of the failure messages.
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1].substr(0, 40) : ""));
        bool left = true;
        const GameRun run = Balance(dir, c.args, &left);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.log;
        EXPECT_NE(run.log.find(c.says), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("level 1"), std::string::npos) << "a run started: " << run.log;
        EXPECT_FALSE(left);
    }
}

TEST(BalanceReport, AnInterruptStopsItsRunsAndRemovesItsFolder) {
    testing_support::TempDir dir;
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    const std::string tmpdir = "TMPDIR=" + tmp.string();
    // 200 seeds on two jobs give the report enough work to be still running when the signal
    // arrives.
    std::vector<std::string> args = {NB_GAME_EXE, "balance", "--levels", "14",     "--paces",
                                     "3",         "--seeds", "200",      "--jobs", "2"};
    // Both arrays hold pointers into the strings above, which must stay alive and unchanged until
    // the spawn. posix_spawn finds the end of each array by its null pointer.
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string tmpdirEntry = tmpdir;
    // The child's environment is this one entry; it inherits nothing else from the test.
    envp.push_back(tmpdirEntry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // Spawned directly because the test needs the process id while the command is still running,
    // to send it the signal.
    ASSERT_EQ(posix_spawn(&pid, NB_GAME_EXE, &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Wait for its folder and the first runs in it, then interrupt it as Ctrl+C would.
    bool running = false;
    for (int i = 0; i < 500 && !running; ++i) {
        // 500 rounds of 10 ms allow about five seconds for the first run to appear, and the loop
        // stops as soon as it does.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (const auto& entry : fs::directory_iterator(tmp))
            running = running || fs::exists(entry.path() / "0" / "log.txt");
    }
    ASSERT_TRUE(running);
    ::kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The process has to exit by itself: one killed outright by the signal would fail here, having
    // had no chance to remove its folder.
    ASSERT_TRUE(WIFEXITED(status));
    // 128 plus the signal number is the shell's convention for a command ended by a signal; SIGINT
    // is 2, so this is 130.
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
    EXPECT_TRUE(fs::is_empty(tmp)) << "the scratch folder stays behind";
}

} // namespace
