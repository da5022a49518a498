// Whole runs against the files around the game: output paths that cannot take the output, a
// data folder another game process is using, replays of sessions with every setting that
// changes their outcome, the scratch folder of a replay, and the log line of every level.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/support/game_app.h"
#include "engine/io/log.h"
#include "engine/io/preference_store.h"
#include "in_process_game.h"
#include "support/game_run.h"

// POSIX leaves the declaration of environ to the program; Spawn copies the child's environment
// from it.
extern char** environ;

namespace app {
namespace {

namespace fs = std::filesystem;
using testing_support::GameRun;
using testing_support::ReadWholeFile;
using testing_support::RunGameCommand;
using testing_support::RunGameHeadless;
using testing_support::StateHashOf;
using testing_support::WithHeader;

class SharedFilesTest : public InProcessGameTest {};

// Each output path here is refused at the start: exit code 1, exactly one line of explanation, and
// no level begun. Opening a FIFO for writing in the usual way blocks until somebody reads it, and
// nobody does here.
TEST_F(SharedFilesTest, AnOutputThatCannotBeWrittenStopsTheStartWithOneLine) {
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    struct Case {
        std::vector<std::string> args;
        const char* line; // in the run's error output or its log
    };
    const std::string fifo = (dir / "fifo").string();
    const Case cases[] = {
        {{"--log", fifo}, "--log "},
        {{"--dump-state", fifo}, "--dump-state "},
        {{"--record", fifo, "--autoplay"}, "--record "},
        {{"--record", "/nonexistent/r.txt", "--autoplay"}, "does not exist"},
        {{"--dump-state", dir.path().string()}, "is a folder"},
        {{"--log", (dir / "no" / "log.txt").string()}, "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        // The 60 seconds bound the run in case a path is not refused.
        std::vector<std::string> args = {"--headless", "--data-dir", (dir / "data").string(),
                                         "--seconds", "60"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        engine::LogCapture log;
        EXPECT_EQ(Run(args), 1);
        // The explanation may go to the error stream or to the log. Both are joined, so the count
        // of newlines below covers the two together.
        std::string said = err.str();
        for (const std::string& l : log.Lines())
            said += l + "\n";
        EXPECT_NE(said.find(c.line), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_FALSE(log.Contains("level_start")) << "refused before the game started";
    }
}

// Runs one game to get a progress file, holds the folder's lock in the test's place of that game,
// and runs a second one. The second has to warn once, play on and leave the progress file as it
// was, byte for byte.
TEST_F(SharedFilesTest, ASecondGameOnTheFolderNeverWritesOverTheFirstOnesProgress) {
    const fs::path data = dir / "data";
    ASSERT_EQ(
        RunGameHeadless(dir.path(), {"--data-dir", data.string(), "--level", "6", "--frames", "5"})
            .exitCode,
        0);
    const std::string progress = ReadWholeFile(data / engine::PreferenceStore::kFileName);
    // --level 6 is expected in the file as 5. The check makes sure there is real progress to lose
    // before the second game starts.
    ASSERT_NE(progress.find("\"int\": 5"), std::string::npos) << progress;

    // The first game holds the folder's lock while a second one plays two levels.
    const fs::path lock = data / (std::string(engine::PreferenceStore::kFileName) +
                                  engine::PreferenceStore::kLockSuffix);
    // Opened without O_CREAT, so the lock file has to be there already from the first run.
    const int held = ::open(lock.c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    // The lock lasts as long as this descriptor stays open, which is why it is closed only after
    // the second game has ended. LOCK_NB turns a lock somebody still holds into a failure instead
    // of a hang.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const GameRun second = RunGameHeadless(
        dir.path(), {"--data-dir", data.string(), "--level", "1", "--autoplay", "--seconds", "60"});
    ::close(held);
    ASSERT_EQ(second.exitCode, 0) << second.log;
    EXPECT_EQ(second.Count("another game process is using"), 1) << second.log;
    EXPECT_GE(second.Count("result win"), 1) << "it plays on";
    EXPECT_EQ(ReadWholeFile(data / engine::PreferenceStore::kFileName), progress);
    // Both games' events are kept.
    const std::string events = ReadWholeFile(data / "analytics.jsonl");
    // Level 6 comes from the first game. The second starts at level 1, so an event for level 2
    // shows that it won and went on while its events were still being written.
    EXPECT_NE(events.find("\"level_number\":6"), std::string::npos);
    EXPECT_NE(events.find("\"level_number\":2"), std::string::npos);
}

// Records a session whose preferences, seed and ad settings all differ from a plain start, then
// replays it and compares the state hashes.
TEST_F(SharedFilesTest, EverySettingThatChangesTheOutcomeReplaysToTheSessionsHash) {
    // A player well into the second pass of the list, with a lowered render scale and consent.
    const fs::path data = dir / "data";
    fs::create_directories(data);
    std::ofstream(data / engine::PreferenceStore::kFileName)
        << R"({"version":1,"values":{"CurrentLevel":{"int":16},"CurrentLoopLevel":{"int":1},)"
        << R"("renderScaleLevel":{"int":2},"accepted":{"int":1}}})";
    const std::string recording = (dir / "r.txt").string();
    const GameRun session = RunGameCommand(
        dir.path(), {"--headless", "--data-dir", data.string(), "--autoplay", "--seconds", "90",
                     "--seed", "9", "--ads-fill", "0", "--ads-latency", "2.5", "--ads-fail", "0.5",
                     "--record", recording, "--state-hash"});
    ASSERT_EQ(session.exitCode, 0) << session.log;
    const std::string hash = StateHashOf(session);
    // Two missing hashes would compare equal, so an empty one has to stop the test here.
    ASSERT_FALSE(hash.empty()) << session.log;
    // The replay is given neither the data folder nor the seed nor the ad options. Whatever shaped
    // the session has to come out of the recording itself.
    const GameRun replay = RunGameCommand(dir.path(), {"--replay", recording, "--state-hash"});
    ASSERT_EQ(replay.exitCode, 0) << replay.log;
    EXPECT_EQ(StateHashOf(replay), hash) << ReadWholeFile(recording).substr(0, 400);

    // Another game version: played with a warning naming both versions.
    std::string text = ReadWholeFile(recording);
    text = WithHeader(text, "version", "0.0.1-old");
    std::ofstream(dir / "old.txt") << text;
    const GameRun old = RunGameCommand(dir.path(), {"--replay", (dir / "old.txt").string()});
    EXPECT_EQ(old.exitCode, 0) << old.log;
    EXPECT_EQ(old.Count("recorded by game version 0.0.1-old, this is version "), 1) << old.log;
}

TEST_F(SharedFilesTest, EveryLevelGetsItsLevelOverLine) {
    const GameRun run =
        RunGameHeadless(dir.path(), {"--data-dir", (dir / "data").string(), "--autoplay",
                                     "--seconds", "400", "--seed", "4"});
    ASSERT_EQ(run.exitCode, 0);
    // The equality below would also hold for a run without any finished level, at 0 and 0; this
    // lower bound rules that out.
    EXPECT_GE(run.Count("level_finish"), 4);
    EXPECT_EQ(run.Count("Level over: "), run.Count("level_finish")) << run.log;
}

// Starts the game with `args` and TMPDIR set to `tmp`; returns its process id.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& tmp) {
    std::vector<std::string> env = {"TMPDIR=" + tmp.string()};
    // The inherited TMPDIR is left out so that the child sees exactly one, the one set above.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("TMPDIR=", 0) != 0) env.emplace_back(*e);
    std::vector<char*> argv = {const_cast<char*>(NB_GAME_EXE)}, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Pointers are taken only now that `env` is complete. Adding a string could move the others
    // and leave earlier pointers dangling.
    for (std::string& e : env)
        envp.push_back(e.data());
    // posix_spawn finds the end of both arrays by their closing null pointer.
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's output and errors go to /dev/null so that they do not mix with the test's own.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn returns an error number and not -1, and 0 means success.
    const int failed = posix_spawn(&pid, NB_GAME_EXE, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Replays run with a TMPDIR of their own, so whatever is in that folder was put there by the
// replay. It has to be empty after a normal end and after SIGINT or SIGTERM.
TEST_F(SharedFilesTest, AReplaysScratchFolderGoesAwayAtTheEndAndOnAnInterrupt) {
    const std::string recording = (dir / "r.txt").string();
    ASSERT_EQ(RunGameHeadless(dir.path(), {"--data-dir", (dir / "data").string(), "--frames", "60",
                                           "--record", recording})
                  .exitCode,
              0);
    // A replay long enough to be interrupted.
    std::string text = ReadWholeFile(recording);
    // The 60 recorded frames become 100000000, so the replay is still running when the signal
    // arrives.
    text = WithHeader(text, "frames", "100000000");
    std::ofstream(dir / "long.txt") << text;
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    // Reads the folder afresh at each call, so the same lambda serves for waiting and for the
    // final checks.
    auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(tmp))
            names.push_back(e.path().filename().string());
        return names;
    };

    const pid_t done = Spawn({"--replay", recording}, tmp);
    ASSERT_GT(done, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(done, &status, 0), done);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(entries().empty());

    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const pid_t pid = Spawn({"--replay", (dir / "long.txt").string()}, tmp);
        ASSERT_GT(pid, 0);
        // Wait for its folder (the game is then past its start and handles the signal).
        std::vector<std::string> made;
        // Looks every 10 ms, at most 500 times, which gives a slow start about 5 seconds before
        // the test fails.
        for (int i = 0; i < 500 && made.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            made = entries();
        }
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].rfind("navalbattle-replay-", 0), 0u) << made[0];
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(pid, signal);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // WIFEXITED is false for a process the signal itself killed. Such a process runs no
        // destructors, so its folder would stay behind.
        EXPECT_TRUE(WIFEXITED(status)) << "ended through its own exit, status " << status;
        EXPECT_TRUE(entries().empty());
    }
}

} // namespace
} // namespace app
