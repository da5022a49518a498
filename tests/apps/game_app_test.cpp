/*
 * Plays whole headless runs of the game and checks what each leaves behind: exit code, log lines,
 * stored counters, the analytics file and the state dump. Tests on the fixture run the game inside
 * the test process through Run, which first clears the captured output and the game manager's
 * statics; the temporary folder stays, so a second Run in one test finds the files of the first. A
 * LogCapture has to exist before the Run whose lines it checks. The last test starts the real
 * executable through the shell and reads its console output from a file.
 */
#include "apps/support/game_app.h"
#include "in_process_game.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/io/log.h"
#include "engine/io/preference_store.h"
#include "game/core/game_manager.h"
#include "sdk/analytics/analytics_sdk.h"
#include "support/temp_dir.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The first two tests look for this text inside a longer log, but the executable's test compares
// it with a complete console line, so there the final semicolon matters, as would any prefix
// printed before it.
const char* kLevelStartLine =
    "SendEvent: level_start: level_number 1;level_name Level;level_count 1;level 1;"
    "level_diff standard;level_loop 1;level_random 0;level_type normal;";

class GameAppTest : public InProcessGameTest {
protected:
    // A file that can't be opened gives an empty string rather than an error: a search in it then
    // finds nothing, and parsing it as JSON throws, so the test fails either way.
    static std::string ReadFile(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(GameAppTest, FreshDataDirectoryBootsReportsAndStoresTheCounters) {
    engine::LogCapture log;
    ASSERT_EQ(Run({"--headless", "--data-dir", dir.path().string(), "--frames", "5"}), 0)
        << err.str();
    EXPECT_TRUE(log.Contains(kLevelStartLine));
    engine::PreferenceStore store(dir / engine::PreferenceStore::kFileName);
    EXPECT_TRUE(store.HasKey("CurrentLevel"));
    // The fallback of -1 keeps a missing key from passing as a stored zero. The stored counter
    // starts at 0 while the event reports level_number 1 for the same start.
    EXPECT_EQ(store.GetInt("CurrentLevel", -1), 0);
    EXPECT_EQ(store.GetInt("CurrentLoopLevel", -1), 0);
    EXPECT_EQ(store.GetString("lastLevelStartParams"),
              "level_number=1;level_name=Level;level_count=1;level=1;level_diff=standard;"
              "level_loop=1;level_random=0;level_type=normal");
    EXPECT_NE(ReadFile(dir / "analytics.jsonl").find("\"event\":\"level_start\""),
              std::string::npos);
}

TEST_F(GameAppTest, StateDumpHoldsObjectsComponentsAndStatics) {
    const fs::path dump = dir / "state.json";
    ASSERT_EQ(Run({"--headless", "--data-dir", dir.path().string(), "--seconds", "0.5",
                   "--dump-state", dump.string(), "--log", (dir / "log.txt").string()}),
              0)
        << err.str();
    EXPECT_NE(ReadFile(dir / "log.txt").find(kLevelStartLine), std::string::npos);

    const nlohmann::json state = nlohmann::json::parse(ReadFile(dump));
    EXPECT_EQ(state["scene"], "MainScene");
    EXPECT_EQ(state["frame"], 30) << "0.5 s at the default step of 1/60 s";
    const auto& gm = state["statics"]["GameManager"];
    EXPECT_EQ(gm["stageManager"], "Main/StageManager");
    EXPECT_EQ(gm["audioPlayer"], "GameManager/AudioPlayer");
    EXPECT_EQ(gm["level"], "Level_01");
    EXPECT_EQ(gm["GameConfig"], "_GameConfig.json");
    EXPECT_EQ(gm["gunTypes"], nlohmann::json({"small", "small", "small"}));
    EXPECT_EQ(gm["loadLevelIndex"], 0);

    const auto& objects = state["objects"];
    // Indexing a const json object with a key it lacks is undefined in nlohmann::json, so the test
    // stops here if the object is absent.
    ASSERT_TRUE(objects.contains("Main/StageManager"));
    const auto& stage = objects["Main/StageManager"];
    EXPECT_EQ(stage["active"], true);
    EXPECT_EQ(stage["position"], nlohmann::json({0.0, 0.0, 0.0}));
    EXPECT_EQ(stage["components"][0]["type"], "StageManager");
    EXPECT_EQ(stage["components"][0]["fields"]["isLevelEnded"], false);
    EXPECT_EQ(objects["GameManager"]["components"][0]["fields"]["testLevel"], "TestLevels");
    EXPECT_EQ(objects["TestLevels"]["active"], false) << "normal mode hides the test holder";
    // The tap relay sits on the HUD's full-screen tap surface.
    bool hasTapManager = false;
    for (const auto& [path, object] : objects.items())
        for (const auto& component : object["components"])
            if (component["type"] == "TapManager") hasTapManager = true;
    EXPECT_TRUE(hasTapManager);
}

// Exit codes are told apart here: 1 when the options are valid but a file they name can't be used,
// 2 when the command line itself is refused, 0 for a help request.
TEST_F(GameAppTest, PointerScriptErrorsAndUsageErrorsStopBeforeTheGame) {
    std::ofstream(dir / "taps.txt") << "0.5 down 10 10\n0.6 hold 10 10\n";
    engine::LogCapture log;
    EXPECT_EQ(Run({"--headless", "--data-dir", dir.path().string(), "--input",
                   (dir / "taps.txt").string()}),
              1);
    EXPECT_TRUE(log.Contains("taps.txt:2: unknown event \"hold\""));
    EXPECT_FALSE(fs::exists(dir / engine::PreferenceStore::kFileName)) << "the game never ran";

    EXPECT_EQ(Run({"--frames", "x"}), 2);
    // Run empties both streams first, so this text can only come from the call just above.
    EXPECT_NE(err.str().find("--frames takes a whole number"), std::string::npos);
    EXPECT_NE(err.str().find("usage: navalbattle"), std::string::npos);
    EXPECT_EQ(Run({"--input", "taps.txt"}), 2) << "a script needs the headless front end";
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out.str().find("--dump-state FILE"), std::string::npos);
}

TEST_F(GameAppTest, MissingSceneIsAnErrorNotAHalfBuiltGame) {
    engine::LogCapture log;
    EXPECT_EQ(Run({"--headless", "--data-dir", dir.path().string(), "--assets",
                   (dir / "no-assets").string(), "--frames", "1"}),
              1);
    EXPECT_TRUE(log.Contains("scenes/MainScene.json"));
}

TEST_F(GameAppTest, ScriptedPointerAndFixedStepDriveTheRun) {
    // A press, then a drag, on a small headless screen; the run ends while it is held.
    std::ofstream(dir / "taps.txt") << "# hold and drag\n0.1 down 100 200\n0.2 move 50 60\n";
    engine::LogCapture log;
    const fs::path dump = dir / "state.json";
    ASSERT_EQ(Run({"--headless", "--data-dir", dir.path().string(), "--screen", "360x640", "--dt",
                   "0.05", "--frames", "6", "--input", (dir / "taps.txt").string(), "--dump-state",
                   dump.string()}),
              0)
        << err.str();
    const nlohmann::json state = nlohmann::json::parse(ReadFile(dump));
    EXPECT_EQ(state["frame"], 6);
    // Six steps of 0.05 s end at 0.3 s, past both script times, 0.1 and 0.2. The tolerance is
    // needed because 0.05 has no exact binary form and a sum of steps may be off in its last
    // digits.
    EXPECT_NEAR(state["unscaledTime"].get<double>(), 0.3, 1e-9);
    // With no up line in the script the press is still held, at the place of the last move, not of
    // the down.
    EXPECT_EQ(state["pointer"]["held"], true);
    EXPECT_EQ(state["pointer"]["position"], nlohmann::json({50.0, 60.0}));
}

TEST(GameExecutable, HeadlessRunOnAnEmptyDataDirectory) {
    testing_support::TempDir dir;
    const std::string command = std::string(NB_GAME_EXE) + " --headless --data-dir '" +
                                dir.path().string() + "' --frames 5 > '" +
                                (dir / "out.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir / "out.txt");
    std::string line;
    bool found = false;
    while (std::getline(in, line))
        found = found || line == kLevelStartLine;
    EXPECT_TRUE(found);
    engine::PreferenceStore store(dir / engine::PreferenceStore::kFileName);
    EXPECT_EQ(store.GetInt("CurrentLevel", -1), 0);
    EXPECT_EQ(store.GetInt("CurrentLoopLevel", -1), 0);
    EXPECT_TRUE(store.HasKey("lastLevelStartParams"));
}

} // namespace
} // namespace app
