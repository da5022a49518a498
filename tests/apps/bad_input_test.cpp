// Whole headless runs on bad input from outside the game: broken preference files, pointer
// scripts, asset copies, option lists and dump targets. Each ends with a clear message and an
// exit code, never an abort or a hang, and the player's progress is never lost.

#include "apps/support/game_app.h"
#include "in_process_game.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>

#include "engine/io/log.h"
#include "engine/io/preference_store.h"
#include "game/core/game_manager.h"
#include "sdk/analytics/analytics_sdk.h"
#include "support/temp_dir.h"

namespace app {
namespace {

namespace fs = std::filesystem;

class BadInputTest : public InProcessGameTest {
protected:
    // The extra options follow the common ones, and the result is the exit code of the run.
    int RunFrames(int frames, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--headless", "--data-dir", dir.path().string(),
                                         "--frames", std::to_string(frames)};
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args);
    }
    fs::path Prefs() const { return dir / engine::PreferenceStore::kFileName; }
    void WritePrefs(const std::string& values) {
        // The values are pasted in as raw text, not built by a JSON library, so a case can hold a
        // number such as 1e400 that no double could carry.
        std::ofstream(Prefs()) << R"({"version":1,"values":)" << values << "}";
    }
};

TEST_F(BadInputTest, BrokenPreferencesKeepTheProgressThatIsReadableAndTheGameStartsEveryTime) {
    struct Case {
        const char* name;
        std::string values;
        const char* logged;
        int32_t level; // the stored CurrentLevel after the run
    };
    // An unusable CurrentLevel ends as 0, a good one survives the loss of its neighbour, and one
    // that is too large ends at the counter's maximum.
    const Case cases[] = {
        {"a number no double holds",
         R"({"CurrentLevel":{"int":1e400},"CurrentLoopLevel":{"int":0}})",
         "dropped \"values\".\"CurrentLevel\"", 0},
        {"one entry of the wrong kind",
         R"({"CurrentLevel":{"int":3},"renderScaleLevel":{"int":"x"}})",
         "dropped \"values\".\"renderScaleLevel\"", 3},
        {"a level stored as text", R"({"CurrentLevel":{"text":"3"}})", "holds text", 0},
        {"the largest integer", R"({"CurrentLevel":{"int":2147483647}})", "outside",
         GameManager::kMaxLevelCounter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the directory so that nothing saved by the previous case reaches this one.
        for (const auto& e : fs::directory_iterator(dir.path()))
            fs::remove_all(e.path());
        WritePrefs(c.values);
        engine::LogCapture log;
        ASSERT_EQ(RunFrames(5), 0) << err.str();
        EXPECT_TRUE(log.Contains(c.logged));
        // A new store reads the file back from disk, so this checks what was saved. The fallback
        // -1 matches no expected level, which keeps a missing key from passing as 0.
        EXPECT_EQ(engine::PreferenceStore(Prefs()).GetInt(GameManager::kCurrentLevelKey, -1),
                  c.level);
        // And the next start is clean.
        log.Clear();
        // This run starts from the file the first one left. The log was cleared before it, so a
        // complaint here means that the repair did not last.
        ASSERT_EQ(RunFrames(2), 0) << err.str();
        EXPECT_FALSE(log.Contains("PreferenceStore")) << log.Lines().front();
    }
}

TEST_F(BadInputTest, ANumberNoDoubleHoldsOutsideTheValuesIsIgnored) {
    // -1e309 is beyond the range of a double but sits outside "values", so the level must survive
    // with nothing logged by the store.
    std::ofstream(Prefs()) << R"({"version":1,"x":-1e309,"values":{"CurrentLevel":{"int":2}}})";
    engine::LogCapture log;
    ASSERT_EQ(RunFrames(5), 0) << err.str();
    EXPECT_EQ(engine::PreferenceStore(Prefs()).GetInt(GameManager::kCurrentLevelKey, -1), 2);
    EXPECT_FALSE(log.Contains("PreferenceStore"));
}

TEST_F(BadInputTest, BadScriptsAndOptionsEndWithAMessageAndAnExitCode) {
    const fs::path fifo = dir / "fifo";
    // Nothing writes to this FIFO, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::ofstream(dir / "far.txt") << "0 down 1e23 100\n0.02 up\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
        const char* message; // in the log or on stderr
    };
    const Case cases[] = {
        {"a coordinate beyond the bound",
         {"--input", (dir / "far.txt").string()},
         1,
         "far.txt:1: \"1e23\" is not an x position"},
        {"a FIFO as the script", {"--input", fifo.string()}, 1, "is a FIFO"},
        {"an option as a value", {"--log", "--headless"}, 2, "--log needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        EXPECT_EQ(RunFrames(5, c.args), c.code);
        // The message may arrive through either channel, as the cases cover both scripts and
        // option parsing.
        EXPECT_TRUE(log.Contains(c.message) || err.str().find(c.message) != std::string::npos)
            << err.str();
    }
    // Had "--log" taken the next option as its value, a file of that name could have appeared in
    // the working directory, where this relative path looks.
    EXPECT_FALSE(fs::exists("--headless"));

    // The largest coordinates a script may give still make rays the game can cast.
    std::ofstream(dir / "edge.txt") << "0 down 1e6 -1e6\n0.02 move -1e6 1e6\n0.05 up\n";
    engine::LogCapture log;
    EXPECT_EQ(RunFrames(10, {"--input", (dir / "edge.txt").string()}), 0) << err.str();
}

TEST_F(BadInputTest, ADumpOntoADeviceOrALinkKeepsItWhatItIs) {
    const fs::path link = dir / "n";
    fs::create_symlink("/dev/null", link);
    engine::LogCapture log;
    ASSERT_EQ(RunFrames(5, {"--dump-state", link.string()}), 0) << err.str();
    // A dump that replaced its target, for example by renaming a finished file over it, would turn
    // the link into a regular file.
    EXPECT_TRUE(fs::is_symlink(link));
    struct stat info {};
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));

    fs::create_directories(dir / "folder" / "inside");
    // The folder is not empty, so the check after this one also shows that a failed dump removed
    // nothing inside it.
    EXPECT_NE(RunFrames(5, {"--dump-state", (dir / "folder").string()}), 0);
    EXPECT_TRUE(fs::is_directory(dir / "folder" / "inside"));
}

TEST_F(BadInputTest, AssetsWithValuesOutOfRangeAreRefusedNamingFileAndPath) {
    const fs::path assets = dir / "assets";
    // The edit below is made on a copy, so the assets shared with other tests stay intact.
    fs::copy(NB_ASSETS_DIR, assets, fs::copy_options::recursive);
    std::stringstream text;
    text << std::ifstream(assets / "_GameConfig.json").rdbuf();
    const std::string config =
        std::regex_replace(text.str(), std::regex(R"("playerXRotationDuration": [0-9.]+)"),
                           R"("playerXRotationDuration": -0.5)");
    // regex_replace returns its input when nothing matches, so this stops the test if the key or
    // its number format changes.
    ASSERT_NE(config, text.str());
    std::ofstream(assets / "_GameConfig.json") << config;

    engine::LogCapture log;
    // Calls Run directly because the copied asset folder has to be passed along.
    EXPECT_EQ(Run({"--headless", "--data-dir", dir.path().string(), "--frames", "60"}, assets), 1);
    // This check can fail with nothing captured, so the message tests for an empty log before
    // taking its first line.
    EXPECT_TRUE(log.Contains("_GameConfig.json:")) << (log.Lines().empty() ? "" : log.Lines()[0]);
    EXPECT_TRUE(log.Contains("wiggleAnimationProperties.playerXRotationDuration"));
}

} // namespace
} // namespace app
