// The built-in player, recordings and the balance report, through the game executable: the
// player wins level 1 at its pace, a recording of its session replays to the same state hash,
// other settings or other assets are caught, and the balance report's JSON says what its table
// prints.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/game_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::GameRun;
using testing_support::RunGameCommand;
using testing_support::RunGameHeadless;

// A file that cannot be opened gives an empty string instead of an error, so a missing file shows
// up in the checks that callers make on the text.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// The "state hash ..." value a run printed, or empty.
std::string HashOf(const GameRun& run) {
    std::smatch m;
    // Needs sixteen lowercase hex digits in a row; the first match in the log wins, and group 1
    // drops the words before it.
    static const std::regex line("state hash ([0-9a-f]{16})");
    return std::regex_search(run.log, m, line) ? m[1].str() : std::string();
}

/// `text` with the header line "# key ..." replaced by "# key value".
std::string WithHeader(const std::string& text, const std::string& key, const std::string& value) {
    // The key goes into the pattern unescaped, so it must hold no regex operators. The match stops
    // at the line's end, so with key "seed" and value "12345" the whole line becomes "# seed
    // 12345" and its neighbours stay. Text without such a line comes back unchanged.
    const std::regex line("# " + key + " [^\n]*");
    return std::regex_replace(text, line, "# " + key + " " + value,
                              std::regex_constants::format_first_only);
}

class Autoplay : public ::testing::Test {
protected:
    /// Plays level 1 with the built-in player at 3 presses a second, recording the session.
    GameRun PlayAndRecord() {
        return RunGameCommand(dir.path(), {"--headless", "--data-dir", (dir / "data").string(),
                                           "--autoplay=3", "--exit-on-level-end", "--seconds",
                                           "120", "--record", Recording(), "--state-hash"});
    }
    std::string Recording() const { return (dir / "session.txt").string(); }
    GameRun Replay(const std::string& file) {
        return RunGameCommand(dir.path(), {"--replay", file, "--state-hash"});
    }

    // GoogleTest builds a new fixture for each test, so each one records into its own directory.
    testing_support::TempDir dir;
};

TEST_F(Autoplay, WinsLevelOneAtItsPaceAndItsRecordingReplaysToTheSameHash) {
    const GameRun played = PlayAndRecord();
    ASSERT_EQ(played.exitCode, 0) << played.log;
    EXPECT_EQ(played.Count("result win;"), 1) << played.log;
    const std::string hash = HashOf(played);
    ASSERT_FALSE(hash.empty()) << played.log;

    // Never more than three presses in any second, counted from the recording itself.
    const std::string text = ReadFile(Recording());
    std::istringstream lines(text);
    std::deque<double> window;
    int presses = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" down ") == std::string::npos) continue;
        // stod reads the leading number and ignores the rest of the line, so a press line has to
        // begin with its time.
        const double t = std::stod(line);
        ++presses;
        window.push_back(t);
        // The window is half open: with presses at 0, 0.4, 0.7 and 1.0, the one at 0 leaves when
        // 1.0 arrives, and three remain. The 1e-9 keeps rounding from holding a press that is
        // exactly one second old. The newest press is zero seconds old and stays, so front() is
        // valid on every pass.
        while (t - window.front() >= 1.0 - 1e-9)
            window.pop_front();
        EXPECT_LE(window.size(), 3u) << "at " << t << " s";
    }
    // Without a minimum, a recording with no presses would pass the loop above unchecked.
    EXPECT_GE(presses, 3);

    // The second pass shows that replaying is repeatable and that the first replay left the
    // recording usable.
    for (int i = 0; i < 2; ++i) {
        const GameRun replayed = Replay(Recording());
        ASSERT_EQ(replayed.exitCode, 0) << replayed.log;
        EXPECT_EQ(HashOf(replayed), hash) << replayed.log;
        EXPECT_EQ(replayed.Count("result win;"), 1) << replayed.log;
    }
}

TEST_F(Autoplay, OtherSettingsChangeTheHashAndOtherAssetsAreRefused) {
    ASSERT_EQ(PlayAndRecord().exitCode, 0);
    const std::string text = ReadFile(Recording());
    // The reference hash comes from a replay, so both sides of the later comparison are produced
    // by the same command and differ only in the edited header.
    const std::string hash = HashOf(Replay(Recording()));
    ASSERT_FALSE(hash.empty());

    struct Case {
        const char* key;
        const char* value;
    };
    for (const Case& c : {Case{"step", "0.02"}, Case{"seed", "12345"}}) {
        SCOPED_TRACE(c.key);
        const std::string changed = (dir / (std::string(c.key) + ".txt")).string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the replay opens it.
        std::ofstream(changed) << WithHeader(text, c.key, c.value);
        const GameRun replayed = Replay(changed);
        ASSERT_EQ(replayed.exitCode, 0) << replayed.log;
        const std::string other = HashOf(replayed);
        // An empty hash would also differ from the reference, so this check keeps the next one
        // from passing on a run that printed none.
        EXPECT_FALSE(other.empty()) << replayed.log;
        EXPECT_NE(other, hash);
    }

    const std::string foreign = (dir / "foreign.txt").string();
    std::ofstream(foreign) << WithHeader(text, "assets", "0123456789abcdef");
    const GameRun refused = Replay(foreign);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.log.find("recorded on assets 0123456789abcdef"), std::string::npos)
        << refused.log;
    // A refused recording must stop before any state hash is printed, so its result cannot be
    // mistaken for a replay.
    EXPECT_TRUE(HashOf(refused).empty());
}

TEST(BalanceReport, ItsJsonHoldsWhatItsTablePrints) {
    testing_support::TempDir dir;
    const std::string json = (dir / "report.json").string();
    const GameRun run =
        RunGameCommand(dir.path(), {"balance", "--levels", "1-2", "--paces", "0,3", "--jobs", "4",
                                    "--json", json, "--html", (dir / "report.html").string()});
    ASSERT_EQ(run.exitCode, 0) << run.log;

    // level, pace, result, time, waves/total, units left, presses
    static const std::regex row(
        R"((\d+)\s+(idle|[\d.]+/s)\s+(win|lose|none)\s+([\d.]+)\s+(\d+)/(\d+)\s+(\d+)\s+(\d+))");
    std::vector<std::smatch> rows;
    std::istringstream lines(run.log);
    // A smatch holds iterators into the string it matched. All lines are therefore stored before
    // the first match, since growing this vector later could move the strings and leave the saved
    // rows dangling.
    std::vector<std::string> kept;
    for (std::string line; std::getline(lines, line);)
        kept.push_back(line);
    for (const std::string& line : kept) {
        std::smatch m;
        // regex_match has to cover the whole line, so headings and other log output are passed
        // over.
        if (std::regex_match(line, m, row)) rows.push_back(m);
    }
    const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
    const auto& runs = report.at("runs");
    // Two levels times two paces make four runs.
    ASSERT_EQ(runs.size(), 4u);
    // Equal sizes keep the shared index below in range for both lists; rows and runs are compared
    // in order.
    ASSERT_EQ(rows.size(), runs.size()) << run.log;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const nlohmann::json& r = runs[i];
        SCOPED_TRACE(rows[i][0].str());
        EXPECT_EQ(std::stoi(rows[i][1]), r.at("level").get<int>());
        // Group 0 is the whole row, so columns start at 1. "idle" stands for pace 0, and stod
        // stops at the slash, so "3/s" reads as 3.
        EXPECT_EQ(rows[i][2] == "idle" ? 0.0 : std::stod(rows[i][2]), r.at("pace").get<double>());
        EXPECT_EQ(rows[i][3], r.at("result").get<std::string>());
        // The tolerance leaves room for a time rounded to one decimal: 12.34 shown as 12.3 is off
        // by 0.04.
        EXPECT_NEAR(std::stod(rows[i][4]), r.at("seconds").get<double>(), 0.05);
        EXPECT_EQ(std::stoi(rows[i][5]), r.at("waves").get<int>());
        EXPECT_EQ(std::stoi(rows[i][6]), r.at("wavesTotal").get<int>());
        EXPECT_EQ(std::stoi(rows[i][7]), r.at("unitsLeft").get<int>());
        EXPECT_EQ(std::stol(rows[i][8]), r.at("presses").get<long>());
    }
    // The idle player loses both levels, the built-in player wins them.
    for (const nlohmann::json& r : runs)
        EXPECT_EQ(r.at("result"), r.at("pace").get<double>() == 0 ? "lose" : "win") << r.dump();
    EXPECT_NE(ReadFile(dir / "report.html").find("<svg"), std::string::npos);
}

} // namespace
