// Whole battles through the game executable, headless, one per outcome: a tapping player wins
// level 1 and the next start is level 2; an idle player loses and keeps the counters; a loss
// after the first checkpoint, then the lose panel's button, resumes at the second wave with what
// the guns held at that checkpoint; a suicide ship in a side lane rams its gun.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/io/preference_store.h"
#include "support/game_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::GameRun;
using testing_support::RunGameHeadless;

constexpr const char* kWin = "result win;";
constexpr const char* kLose = "result lose;";
constexpr const char* kLevel1Start = "SendEvent: level_start: level_number 1;";
constexpr const char* kLevel2Start = "SendEvent: level_start: level_number 2;";
constexpr const char* kFinish = "SendEvent: level_finish: ";
// The centre and right guns, and the button of the win and lose panels, on the default screen.
constexpr int kCenterGun[2] = {540, 1406};
constexpr int kRightGun[2] = {783, 1406};
constexpr int kPanelButton[2] = {540, 1150};

json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

/// The fields of the first component of `type` on the dumped object at `path`, or null.
const json* Fields(const json& dump, const std::string& path, const std::string& type) {
    auto o = dump.at("objects").find(path);
    if (o == dump.at("objects").end()) return nullptr;
    for (const json& c : o->at("components"))
        if (c.at("type") == type) return &c.at("fields");
    return nullptr;
}

/// Paths of the dumped objects carrying a component of `type`.
std::vector<std::string> Carrying(const json& dump, const std::string& type) {
    std::vector<std::string> paths;
    for (const auto& [path, object] : dump.at("objects").items())
        for (const json& c : object.at("components"))
            if (c.at("type") == type) paths.push_back(path);
    return paths;
}

/// A pointer script tapping `point` at each of `times` (release 0.05 s later).
std::string Taps(const int (&point)[2], const std::vector<double>& times) {
    std::string script;
    char line[96];
    for (double t : times) {
        std::snprintf(line, sizeof line, "%.2f down %d %d\n%.2f up\n", t, point[0], point[1],
                      t + 0.05);
        script += line;
    }
    return script;
}

class BattleOutcomes : public ::testing::Test {
protected:
    std::string DataDir() const { return dir.path().string(); }
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    int StoredLevel() const {
        engine::PreferenceStore store(dir / engine::PreferenceStore::kFileName);
        return store.GetInt("CurrentLevel", -1);
    }
    /// A copy of the shipped assets whose level list holds only `level` (a level document).
    std::string AssetsWithLevel(const std::string& level) const {
        const fs::path assets = dir / "assets";
        fs::copy(NB_ASSETS_DIR, assets, fs::copy_options::recursive);
        std::ofstream(assets / "levels" / "fixture.json") << level;
        std::ofstream(assets / "_Levels.json")
            << R"({"kind": "asset", "type": "LevelContainer", "fields": {"levels": ["levels/fixture.json"]}})";
        return assets.string();
    }

    testing_support::TempDir dir;
};

// Ship entries and waves of the fixture levels, as level documents write them.
std::string ShipEntry(const char* kind, int hp, double speed = 3.0, double delay = 1.0) {
    char text[160];
    std::snprintf(text, sizeof text,
                  R"({"ship": "%s", "startDelay": %g, "movementSpeed": %g, "HP": %d})", kind, delay,
                  speed, hp);
    return text;
}
std::string Wave(int units, const std::string& left, const std::string& center,
                 const std::string& right) {
    auto line = [](const std::string& ship) { return R"({"ships": [)" + ship + "]}"; };
    return R"({"playerUnits": )" + std::to_string(units) + R"(, "lineLeft": )" + line(left) +
           R"(, "lineCenter": )" + line(center) + R"(, "lineRight": )" + line(right) + "}";
}
std::string Level(const std::vector<std::string>& waves) {
    std::string list;
    for (const std::string& w : waves)
        list += (list.empty() ? "" : ", ") + w;
    return R"({"kind": "template", "name": "Fixture", "components": [{"type": "Level", "fields": {
        "levelSpawner": "templates/spawners/level_spawner.json", "subLevels": [)" +
           list + "]}}]}";
}

TEST_F(BattleOutcomes, TappingWinsLevelOneAndTheNextStartIsLevelTwo) {
    const GameRun run =
        RunGameHeadless(dir.path(), {"--data-dir", DataDir(), "--input",
                                     NB_SOURCE_DIR "/examples/win_level_1.txt", "--seconds", "25"});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(run.Count(kFinish), 1) << run.log;
    EXPECT_EQ(run.Count(kWin), 1) << run.log;
    // The script pressed the win panel's button: level 2 started in the same run.
    EXPECT_EQ(run.Count(kLevel2Start), 1) << run.log;
    EXPECT_EQ(StoredLevel(), 1);

    const GameRun next = RunGameHeadless(dir.path(), {"--data-dir", DataDir(), "--frames", "2"});
    EXPECT_EQ(next.Count(kLevel2Start), 1) << next.log;
}

TEST_F(BattleOutcomes, AnIdlePlayerLosesLevelOneAndKeepsTheCounters) {
    const GameRun run = RunGameHeadless(dir.path(), {"--data-dir", DataDir(), "--seconds", "120"});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(run.Count(kFinish), 1) << run.log;
    EXPECT_EQ(run.Count(kLose), 1) << run.log;
    EXPECT_EQ(StoredLevel(), 0);

    const GameRun next = RunGameHeadless(dir.path(), {"--data-dir", DataDir(), "--frames", "2"});
    EXPECT_EQ(next.Count(kLevel1Start), 1) << next.log;
}

TEST_F(BattleOutcomes, ALossAfterTheFirstCheckpointResumesAtTheSecondWave) {
    // Wave 1: one weak ship in the centre, and units enough to grow the centre gun to middle
    // size (10 units). Wave 2: a ship in the left lane, whose gun the player never arms.
    const std::string assets = AssetsWithLevel(Level({
        Wave(12, "", ShipEntry("Ship_1", 2), ""),
        Wave(2, ShipEntry("Ship_1", 3), "", ""),
    }));
    std::vector<double> taps;
    for (int i = 0; i < 11; ++i)
        taps.push_back(0.5 + 0.25 * i);
    // The left gun is lost by about 18 s; the lose panel's button is pressed well after that,
    // and the state is dumped half a second after the reload, while the passed checkpoint line
    // is still on its way out.
    const std::string script =
        Write("script.txt", Taps(kCenterGun, taps) + Taps(kPanelButton, {30.0}));
    const std::string dump = (dir / "dump.json").string();
    const GameRun run =
        RunGameHeadless(dir.path(), {"--data-dir", DataDir(), "--assets", assets, "--input", script,
                                     "--seconds", "30.7", "--dump-state", dump});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(run.Count(kLose), 1) << run.log;
    EXPECT_EQ(run.Count(kLevel1Start), 2) << run.log; // the level again, after the button
    EXPECT_EQ(StoredLevel(), 0);

    const json state = ReadJson(dump);
    const json& statics = state.at("statics").at("GameManager");
    EXPECT_EQ(statics.at("currentCheckpoint"), 1);
    const int saved = statics.at("unitsFromGuns");
    EXPECT_GE(saved, 10); // the centre gun's units at the checkpoint, less a hit or two
    EXPECT_LE(saved, 11);
    EXPECT_EQ(statics.at("gunTypes"), json::array({"small", "middle", "small"}));

    // The guns start at their saved sizes with no units; the saved units wait in the base
    // together with the second wave's own.
    const json* center = Fields(state, "PlayerShip/GunCenter", "PlayerGun");
    ASSERT_NE(center, nullptr);
    EXPECT_EQ(center->at("gunType"), "middle");
    EXPECT_EQ(center->at("unitNumber"), 0);
    const json* base = Fields(state, "PlayerShip/Base", "PlayerShipBase");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->at("baseUnits"), saved + 2);

    // The second wave is running: its ship in the left lane, nothing in the centre, and the
    // passed checkpoint line shown already activated.
    const std::vector<std::string> guns = Carrying(state, "EnemyGun");
    ASSERT_EQ(guns.size(), 1u);
    EXPECT_EQ(guns[0].rfind("LevelSpawner/LeftSpawnPoint/", 0), 0u) << guns[0];
    EXPECT_EQ(Fields(state, guns[0], "EnemyGun")->at("unitNumber"), 3);
    const std::vector<std::string> lines = Carrying(state, "Checkpoint");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Fields(state, lines[0], "Checkpoint")->at("isActivated"), true);
}

TEST_F(BattleOutcomes, ASuicideShipInASideLaneRamsItsGun) {
    // Far more shield than a small gun can shoot down before the ship arrives.
    const std::string assets =
        AssetsWithLevel(Level({Wave(4, "", "", ShipEntry("ShipSuicide_1", 20, 1.5))}));
    const std::string script = Write("script.txt", Taps(kRightGun, {0.5, 0.8, 1.1, 1.4}));
    const std::string dump = (dir / "dump.json").string();
    const GameRun run =
        RunGameHeadless(dir.path(), {"--data-dir", DataDir(), "--assets", assets, "--input", script,
                                     "--seconds", "30", "--dump-state", dump});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(run.Count(kLose), 1) << run.log;

    const json state = ReadJson(dump);
    // The ship is gone, and the spawner still counts it: it left by ramming, not by being sunk.
    EXPECT_TRUE(Carrying(state, "EnemySuicide").empty());
    EXPECT_TRUE(Carrying(state, "EnemyShield").empty());
    const std::vector<std::string> spawners = Carrying(state, "LevelSpawner");
    ASSERT_EQ(spawners.size(), 1u);
    EXPECT_EQ(Fields(state, spawners[0], "LevelSpawner")->at("shipsAlive"), 1);
    EXPECT_EQ(Fields(state, "PlayerShip/GunRight", "PlayerGun"), nullptr);
}

} // namespace
