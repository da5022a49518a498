// The ship table refuses, when it loads, a ship template that could not fight: no enemy class on
// its root, two of them, a distance ship without its gun, a ramming ship without its shield.
// A table of small templates read through the table, the same problem reached through the
// configuration that names the table, and `navalbattle assets check` on a tiny assets folder.

#include "engine/io/asset_database.h"
#include "game/data/game_config.h"
#include "game/data/level_data.h"
#include "game/registration/game_registration.h"
#include "support/case_names.h"
#include "support/game_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Children every case template has: a hull, a gun, a shield and a gun placed as an instance of
// another template deep in the ship.
constexpr const char* kChildren = R"({"name": "Hull"},
    {"name": "Gun", "components": [{"type": "EnemyGun"}]},
    {"name": "Shield", "components": [{"type": "EnemyShield"}]},
    {"name": "Deck", "children": [{"template": "templates/guns/turret.json", "name": "Turret"}]})";

constexpr const char* kGoodShip = R"({"kind": "template", "name": "Ship",
    "components": [{"type": "EnemyDistance", "fields": {"enemyGun": "Gun"}}],
    "children": [{"name": "Gun", "components": [{"type": "EnemyGun"}]}]})";

// Ship_1 is a good ship; the template under test serves ShipSuicide_1, the second container.
constexpr const char* kShipTable = R"({"kind": "asset", "type": "ShipData", "fields": {
    "shipContainers": [{"shipPrefab": "templates/ships/good.json", "ship": "Ship_1"},
                       {"shipPrefab": "templates/ships/case.json", "ship": "ShipSuicide_1"}]}})";

class AssetsFolder {
public:
    AssetsFolder() {
        RegisterGameTypes();
        Write("templates/guns/turret.json", R"({"kind": "template", "name": "TurretRoot",
            "components": [{"type": "EnemyGun"}], "children": [{"name": "Barrel"}]})");
        Write("templates/ships/good.json", kGoodShip);
        Write("_ShipData.json", kShipTable);
    }
    std::filesystem::path Root() const { return dir_.path() / "assets"; }
    void Write(const std::string& ref, const std::string& text) const {
        std::filesystem::create_directories((Root() / ref).parent_path());
        std::ofstream(Root() / ref, std::ios::binary) << text;
    }
    /// A ship template with `components` on its root and the common children plus `extra`.
    void WriteCase(const std::string& components, const std::string& extra) const {
        Write("templates/ships/case.json",
              R"({"kind": "template", "name": "CaseShip", "components": )" + components +
                  R"(, "children": [)" + kChildren + (extra.empty() ? "" : ", " + extra) + "]}");
    }

private:
    testing_support::TempDir dir_;
};

struct ShipCase {
    const char* name;
    const char* components; // the root's components
    const char* extra;      // more children, or ""
    // Where the problem is reported: the ship table's container (an empty `path`), or the
    // template itself (the loader's reference checks) at `path`. Null `words`: it loads.
    const char* path;
    const char* words;
};

const ShipCase kShipCases[] = {
    {"distance ship", R"([{"type": "EnemyDistance", "fields": {"enemyGun": "Gun",
        "startRotationToGuns": true}}, {"type": "WiggleAnimation"}])",
     "", "", nullptr},
    {"suicide ship", R"([{"type": "EnemySuicide", "fields": {"shield": "Shield"}}])", "", "",
     nullptr},
    {"gun inside a placed template", R"([{"type": "EnemyDistance", "fields": {
        "enemyGun": "Deck/Turret"}}])",
     "", "", nullptr},
    {"no component on the root", "[]", "", "",
     "has no EnemyDistance or EnemySuicide on its root object; give its root an EnemyDistance "
     "with its enemyGun"},
    {"only other components on the root", R"([{"type": "WiggleAnimation"}, {"type": "EnemyGun"}])",
     "", "", "has no EnemyDistance or EnemySuicide on its root object;"},
    {"enemy class on a child only", "[]",
     R"({"name": "Bridge", "components": [{"type": "EnemyDistance", "fields": {"enemyGun": "Gun"}}]})",
     "", "has no EnemyDistance or EnemySuicide on its root object;"},
    {"both enemy classes", R"([{"type": "EnemyDistance", "fields": {"enemyGun": "Gun"}},
        {"type": "EnemySuicide", "fields": {"shield": "Shield"}}])",
     "", "",
     "has 2 enemy classes on its root object (EnemyDistance, EnemySuicide); keep exactly one"},
    {"two distance classes", R"([{"type": "EnemyDistance", "fields": {"enemyGun": "Gun"}},
        {"type": "EnemyDistance", "fields": {"enemyGun": "Deck/Turret"}}])",
     "", "", "has 2 enemy classes on its root object (EnemyDistance, EnemyDistance)"},
    {"distance ship without its gun", R"([{"type": "EnemyDistance"}])", "", "",
     "has an EnemyDistance on its root object that names no enemyGun; set its enemyGun to the "
     "path of the child object carrying the ship's EnemyGun"},
    {"distance ship with a null gun", R"([{"type": "EnemyDistance", "fields": {
        "enemyGun": null, "startRotationToGuns": true}}])",
     "", "", "has an EnemyDistance on its root object that names no enemyGun"},
    {"suicide ship without its shield", R"([{"type": "EnemySuicide"}])", "", "",
     "has an EnemySuicide on its root object that names no shield; set its shield to the path "
     "of the child object carrying the ship's EnemyShield"},
    {"suicide ship with a null shield", R"([{"type": "EnemySuicide", "fields": {"shield": null}}])",
     "", "", "has an EnemySuicide on its root object that names no shield"},
    {"gun reference to an object without a gun",
     R"([{"type": "EnemyDistance", "fields": {"enemyGun": "Hull"}}])", "",
     "components[0].fields.enemyGun", "the object at \"Hull\" has no EnemyGun component"},
    {"shield reference to the gun", R"([{"type": "EnemySuicide", "fields": {"shield": "Gun"}}])",
     "", "components[0].fields.shield", "the object at \"Gun\" has no EnemyShield component"},
};

void PrintTo(const ShipCase& c, std::ostream* os) {
    *os << c.name;
}

class ShipTableCheckTest : public ::testing::TestWithParam<ShipCase> {};

TEST_P(ShipTableCheckTest, LoadsAFightingShipAndRefusesTheRestWithTheirPlace) {
    const ShipCase& c = GetParam();
    AssetsFolder folder;
    folder.WriteCase(c.components, c.extra);
    engine::AssetDatabase db(folder.Root());
    auto table = db.LoadAsset<ShipData>("_ShipData.json");
    if (!c.words) {
        ASSERT_TRUE(table.ok()) << table.error().ToString();
        ASSERT_EQ(table.value()->shipContainers.size(), 2u);
        EXPECT_EQ(table.value()->shipContainers[1].shipPrefab->source, "templates/ships/case.json");
        return;
    }
    ASSERT_FALSE(table.ok());
    const engine::ContentError& e = table.error();
    EXPECT_GE(e.line, 1) << e.ToString();
    if (*c.path) {
        EXPECT_EQ(e.file, "assets/templates/ships/case.json");
        EXPECT_EQ(e.jsonPath, c.path) << e.ToString();
        EXPECT_NE(e.message.find(c.words), std::string::npos) << e.ToString();
        return;
    }
    EXPECT_EQ(e.file, "assets/_ShipData.json");
    EXPECT_EQ(e.jsonPath, "fields.shipContainers[1].shipPrefab") << e.ToString();
    const std::string lead = "the template \"templates/ships/case.json\" for ShipSuicide_1 ";
    EXPECT_EQ(e.message.rfind(lead + c.words, 0), 0u) << e.ToString();
}

INSTANTIATE_TEST_SUITE_P(Ships, ShipTableCheckTest, ::testing::ValuesIn(kShipCases),
                         testing_support::NameOfCase());

TEST(ShipTableCheck, TheConfigurationNamingTheTableReportsTheTemplateAtTheTable) {
    // The game's start reaches the ship table through the configuration.
    AssetsFolder folder;
    folder.WriteCase(R"([{"type": "EnemySuicide"}])", "");
    engine::AssetDatabase db(folder.Root());
    auto config = db.ParseAsset(R"({"kind": "asset", "type": "GameConfig",
        "fields": {"shipData": "_ShipData.json"}})",
                                "config.json");
    ASSERT_FALSE(config.ok());
    EXPECT_EQ(config.error().file, "assets/_ShipData.json");
    EXPECT_EQ(config.error().jsonPath, "fields.shipContainers[1].shipPrefab");
    EXPECT_NE(config.error().message.find("for ShipSuicide_1 has an EnemySuicide on its root "
                                          "object that names no shield"),
              std::string::npos)
        << config.error().ToString();
}

// ---- `navalbattle assets check` on a tiny assets folder ----

using testing_support::GameRun;

/// `navalbattle assets check` on the folder `root`; what it printed goes to `log`.
GameRun AssetsCheck(const std::filesystem::path& root) {
    return testing_support::RunGameCommand(root.parent_path(),
                                           {"assets", "check", "--assets", root.string()});
}

// A playable folder: the configuration, a level list of one level with one ship in the left
// lane, its spawner and checkpoint line, and the ship table of the fixture above.
void WritePlayable(const AssetsFolder& f) {
    f.Write("_GameConfig.json", R"({"kind": "asset", "type": "GameConfig", "fields": {
        "levelContainerAsset": "_Levels.json", "shipData": "_ShipData.json"}})");
    f.Write("_Levels.json", R"({"kind": "asset", "type": "LevelContainer",
        "fields": {"levels": ["levels/level_01.json"]}})");
    f.Write("levels/level_01.json", R"({"kind": "template", "name": "Level_01",
        "components": [{"type": "Level", "fields": {"levelSpawner": "templates/spawner.json",
            "subLevels": [{"lineLeft": {"ships": [{"ship": "Ship_1"}]}}]}}]})");
    f.Write("templates/checkpoint.json", R"({"kind": "template", "name": "Checkpoint",
        "components": [{"type": "Checkpoint"}]})");
    f.Write("templates/spawner.json", R"({"kind": "template", "name": "Spawner",
        "components": [{"type": "LevelSpawner", "fields": {
            "leftSpawnPoint": "L", "centerSpawnPoint": "C", "rightSpawnPoint": "R",
            "leftTargetPoint": "LT", "centerTargetPoint": "CT", "rightTargetPoint": "RT",
            "spawnCheckpoint": "CP", "checkpointPrefab": "templates/checkpoint.json"}}],
        "children": [{"name": "L"}, {"name": "C"}, {"name": "R"}, {"name": "LT"},
                     {"name": "CT"}, {"name": "RT"}, {"name": "CP"}]})");
    f.WriteCase(R"([{"type": "EnemySuicide", "fields": {"shield": "Shield"}}])", "");
}

TEST(ShipTableCheck, AssetsCheckPrintsOneLineWithTheFileAndThePath) {
    {
        AssetsFolder folder;
        WritePlayable(folder);
        GameRun clean = AssetsCheck(folder.Root());
        EXPECT_EQ(clean.exitCode, 0) << clean.log;
        EXPECT_NE(clean.log.find("no problems"), std::string::npos) << clean.log;
    }
    struct Case {
        const char* name;
        const char* file; // rewritten in the playable folder
        const char* text;
        const char* line; // the start of the printed problem, up to the line and column
        const char* rest; // the path and the start of the message
    } cases[] = {
        {"a ship without an enemy class", "templates/ships/good.json",
         R"({"kind": "template", "name": "Ship", "children": [{"name": "Hull"}]})",
         "assets/_ShipData.json:",
         ": fields.shipContainers[0].shipPrefab: the template \"templates/ships/good.json\" for "
         "Ship_1 has no EnemyDistance or EnemySuicide on its root object;"},
        {"ships in a lane whose gun is off", "levels/level_01.json",
         R"({"kind": "template", "name": "Level_01",
             "components": [{"type": "Level", "fields": {"levelSpawner": "templates/spawner.json",
                 "playerShipSettings": {"hasLeftGun": false},
                 "subLevels": [{"lineLeft": {"ships": [{}]}}]}}]})",
         "assets/levels/level_01.json:",
         ": components[0].fields.subLevels[0].lineLeft: wave 1 sends 1 ship(s) down the left "
         "lane, but the level has no left gun (playerShipSettings.hasLeftGun is false)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssetsFolder folder;
        WritePlayable(folder);
        folder.Write(c.file, c.text);
        GameRun r = AssetsCheck(folder.Root());
        EXPECT_EQ(r.exitCode, 1) << r.log;
        // One problem, printed once though the table and the configuration both reach it.
        EXPECT_NE(r.log.find("\n1 problem(s) in the assets"), std::string::npos) << r.log;
        const std::size_t at = r.log.find(c.line);
        ASSERT_NE(at, std::string::npos) << r.log;
        EXPECT_EQ(at, 0u) << r.log;
        const std::size_t end = r.log.find('\n', at);
        const std::string printed = r.log.substr(at, end - at);
        EXPECT_NE(printed.find(c.rest), std::string::npos) << printed;
    }
}

} // namespace
