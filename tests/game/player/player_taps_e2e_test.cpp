// The whole game, headless: a pointer script taps each gun at the screen positions the README
// lists, and the state dump at exit shows the base paid, the units arrived and each gun's
// units raised by exactly the taps the base could pay for.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/game_run.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

/// The component `type` of the dumped object at `path`, or null.
const json* FindComponent(const json& dump, const std::string& path, const std::string& type) {
    const json& objects = dump.at("objects");
    auto o = objects.find(path);
    if (o == objects.end()) return nullptr;
    for (const json& c : o->at("components"))
        if (c.at("type") == type) return &c;
    return nullptr;
}

/// Number of dumped components of `type`.
int CountComponents(const json& dump, const std::string& type) {
    int n = 0;
    for (const auto& [path, object] : dump.at("objects").items())
        for (const json& c : object.at("components"))
            if (c.at("type") == type) ++n;
    return n;
}

json ReadJson(const std::string& file) {
    std::ifstream in(file);
    return json::parse(in);
}

struct ScriptTap {
    double at; // press time, s; the release follows 0.05 s later
    int gun;   // 0 left, 1 center, 2 right
};

/// The README's gun positions on the default screen.
constexpr int kGunX[3] = {297, 540, 783};
constexpr int kGunY = 1406;

/// The level the taps are played on: all three guns, six units in the base and one enemy in the
/// centre, which sets out at 3.5 s and does not reach the guns' range within the run. The
/// shipped levels are tuned for play and change; this one stays as the test needs it.
constexpr const char* kTapsLevel = R"({"kind": "template", "name": "Taps", "components": [
    {"type": "Level", "fields": {"levelSpawner": "templates/spawners/level_spawner.json",
     "subLevels": [{"playerUnits": 6, "lineLeft": {"ships": []},
                    "lineCenter": {"ships": [{"ship": "Ship_1", "startDelay": 3.5,
                                              "movementSpeed": 2.0, "HP": 3}]},
                    "lineRight": {"ships": []}}]}}]})";

TEST(PlayerTapsEndToEnd, TapsOnEachGunPayFromTheBaseAndTheUnitsArrive) {
    testing_support::TempDir dir;
    // A copy of the shipped assets whose level list holds only the taps level.
    const std::filesystem::path assets = dir / "assets";
    std::filesystem::copy(NB_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
    std::ofstream(assets / "levels" / "taps.json") << kTapsLevel;
    std::ofstream(assets / "_Levels.json") << R"({"kind": "asset", "type": "LevelContainer",
        "fields": {"levels": ["levels/taps.json"]}})";
    // Two taps on each gun, a round while the base is empty, then taps after the first
    // reinforcement; the run ends before the enemy, sailing from 3.5 s, comes into range.
    const std::vector<ScriptTap> taps = {{1.0, 0}, {1.25, 0}, {1.5, 1}, {1.75, 1},
                                         {2.0, 2}, {2.25, 2}, {2.6, 0}, {2.85, 1},
                                         {3.1, 2}, {4.5, 2},  {5.0, 1}, {5.5, 0}};
    const double runSeconds = 7.0;
    {
        std::ofstream script(dir / "taps.txt");
        char line[64];
        for (const ScriptTap& t : taps) {
            std::snprintf(line, sizeof line, "%.2f down %d %d\n%.2f up\n", t.at, kGunX[t.gun],
                          kGunY, t.at + 0.05);
            script << line;
        }
    }
    const std::string dumpFile = (dir / "dump.json").string();
    const testing_support::GameRun run = testing_support::RunGameHeadless(
        dir.path(), {"--data-dir", dir.path().string(), "--assets", assets.string(), "--input",
                     (dir / "taps.txt").string(), "--seconds", std::to_string(runSeconds),
                     "--dump-state", dumpFile});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const json dump = ReadJson(dumpFile);
    EXPECT_EQ(dump.at("statics").at("GameManager").at("loadLevelIndex"), 0);

    // What the base takes in: the first wave's units, which the level's spawner hands it when
    // the wave starts, and the automatic reinforcement of the shipped configuration.
    ASSERT_EQ(CountComponents(dump, "LevelSpawner"), 1) << "the level builds its spawner";
    const json config = ReadJson((assets / "_GameConfig.json").string()).at("fields");
    const double period = config.at("spawnTimerAdditionalUnitInBase");
    const int reinforcement = config.at("additionalUnitsToSpawn");
    const json level = json::parse(kTapsLevel);
    int balance = level.at("components").at(0).at("fields").at("subLevels").at(0).at("playerUnits");
    // Each tap is paid at its release if the base holds a unit then.
    int paid[3] = {0, 0, 0};
    double nextReinforcement = period;
    for (const ScriptTap& t : taps) {
        const double release = t.at + 0.05;
        for (; nextReinforcement <= release; nextReinforcement += period)
            balance += reinforcement;
        if (balance >= 1) {
            --balance;
            ++paid[t.gun];
        }
    }
    for (; nextReinforcement <= runSeconds; nextReinforcement += period)
        balance += reinforcement;

    const json* base = FindComponent(dump, "PlayerShip/Base", "PlayerShipBase");
    ASSERT_NE(base, nullptr) << "MainScene holds the player's ship";
    const json& b = base->at("fields");
    EXPECT_EQ(b.at("baseUnits"), balance);
    EXPECT_EQ(b.at("unitsToSpawn"), 0);
    EXPECT_EQ(b.at("isSpawning"), false);

    const char* guns[3] = {"PlayerShip/GunLeft", "PlayerShip/GunCenter", "PlayerShip/GunRight"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(guns[i]);
        const json* g = FindComponent(dump, guns[i], "PlayerGun");
        ASSERT_NE(g, nullptr);
        EXPECT_GT(paid[i], 0) << "every gun gets at least one paid tap";
        EXPECT_EQ(g->at("fields").at("unitNumber"), paid[i]) << "every paid unit arrived";
        EXPECT_EQ(g->at("fields").at("unitsRunning"), 0);
    }
    EXPECT_EQ(CountComponents(dump, "Unit"), 0) << "every running unit has arrived and gone";
}

} // namespace
