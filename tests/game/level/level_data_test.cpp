// Level data: the ship table lookup, the level's creation step, the test-level holder, the
// edit-time labels (in code and through `navalbattle assets format`) and the rules a level list
// is checked against when it loads.

#include "engine/core/runtime.h"
#include "engine/io/asset_database.h"
#include "engine/io/log.h"
#include "game/data/game_config.h"
#include "game/level/level.h"
#include "game/level/level_format.h"
#include "game/registration/game_registration.h"
#include "support/case_names.h"
#include "support/game_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using Ships = ShipData::Ships;

// Bytes are read in binary mode, so the tests that compare a file with an exact string see every
// line ending as it is on disk. A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test its own assets folder, filled in SetUp with the two templates that the level and
// ship table documents below refer to by name. A test adds further files with Write and reads them
// through Db(), or runs the command line on them with FormatCommand.
class LevelDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes();
        std::filesystem::create_directories(Root());
        Write("spawner.json", R"({"kind": "template", "name": "Spawner", "children": [
            {"name": "LeftSpawnPoint", "position": [-1.6, 0, 16]}]})");
        // The root's enemyGun names the child "Gun", which carries an EnemyGun. The ship table in
        // LevelListAndShipTableRules points at this template, so it has to stay a ship that loads.
        Write("ship.json", R"({"kind": "template", "name": "Ship",
            "components": [{"type": "EnemyDistance", "fields": {"enemyGun": "Gun"}}],
            "children": [{"name": "Gun", "components": [{"type": "EnemyGun"}]}]})");
    }
    std::filesystem::path Root() const { return dir_.path() / "assets"; }
    // Parent folders are made first, so a reference such as "levels/a.json" needs no preparation.
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before anything reads it back.
    void Write(const std::string& ref, const std::string& text) {
        std::filesystem::create_directories((Root() / ref).parent_path());
        std::ofstream(Root() / ref, std::ios::binary) << text;
    }
    // The database is made on the first call and then kept for the rest of the test, so what it
    // has cached stays between calls. A test that changes a file behind its back has to call
    // ClearCache before loading again.
    engine::AssetDatabase& Db() {
        if (!db_) db_ = std::make_unique<engine::AssetDatabase>(Root());
        return *db_;
    }
    /// `navalbattle assets format` of `file` in this assets folder.
    testing_support::GameRun FormatCommand(const std::filesystem::path& file) const {
        return testing_support::RunGameCommand(
            dir_.path(), {"assets", "format", "--assets", Root().string(), file.string()});
    }

    // Declared before db_, so it is destroyed after it: the folder object outlives the database
    // that was opened on it.
    testing_support::TempDir dir_;
    std::unique_ptr<engine::AssetDatabase> db_;
};

TEST_F(LevelDataTest, GetShipReturnsTheFirstMatchAndLogsAMissingKind) {
    auto a = std::make_shared<engine::Template>();
    auto b = std::make_shared<engine::Template>();
    ShipData data;
    // Template b stands under both kinds. Getting a for ShipSuicide_1 therefore shows that the
    // earlier of two equal entries wins, and getting b for Ship_1 shows that the search goes on
    // past entries of another kind.
    data.shipContainers = {
        {a, Ships::ShipSuicide_1}, {b, Ships::ShipSuicide_1}, {b, Ships::Ship_1}};
    engine::LogCapture log;
    EXPECT_EQ(data.GetShip(Ships::ShipSuicide_1), a);
    EXPECT_EQ(data.GetShip(Ships::Ship_1), b);
    // Successful lookups must log nothing. Checked here, it also proves that the single line
    // expected below comes from the missing kind alone.
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(data.GetShip(Ships::ShipSlow_1), nullptr);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"ADD SHIP TO CONTAINER!!!"});
}

// A level of two waves whose left, centre and right lanes hold 3, 0 and 2 ships, written
// without labels (and with a stale one).
constexpr const char* kTwoWaves = R"({"kind": "template", "name": "Level_T",
  "components": [{"type": "Level", "fields": {
    "levelSpawner": "spawner.json",
    "subLevels": [
      {"playerUnits": 4,
       "lineLeft": {"ships": [{"HP": 1}, {"name": "Ship: 9", "HP": 2}, {"HP": 3}]},
       "lineCenter": {"ships": []},
       "lineRight": {"ships": [{"ship": "ShipSuicide_1"}, {"HP": 0}]}},
      {"name": "old", "waterState": "slow",
       "lineLeft": {"ships": [{}, {}, {}]},
       "lineRight": {"ships": [{}, {}]}}]}}]})";

// Checks the labels that kTwoWaves should end up with, whether they were set in memory or read
// back from a formatted file. Numbers start at 1, so index 0 of the waves is "Sub Level: 1", and
// ship numbers start again in each lane. The stale "old" and "Ship: 9" must have been replaced.
void ExpectLabels(const Level& level) {
    // The size checks are ASSERTs because the code after them indexes the lists. They leave only
    // this helper, not the test that called it.
    ASSERT_EQ(level.subLevels.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const SubLevel& w = level.subLevels[i];
        EXPECT_EQ(w.name, "Sub Level: " + std::to_string(i + 1));
        ASSERT_EQ(w.lineLeft.ships.size(), 3u);
        ASSERT_EQ(w.lineRight.ships.size(), 2u);
        EXPECT_TRUE(w.lineCenter.ships.empty());
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_EQ(w.lineLeft.ships[j].name, "Ship: " + std::to_string(j + 1));
        for (std::size_t j = 0; j < 2; ++j)
            EXPECT_EQ(w.lineRight.ships[j].name, "Ship: " + std::to_string(j + 1));
    }
}

// Works on a bare Level filled from the parsed document, with no runtime, so nothing but Validate
// can have changed it.
TEST_F(LevelDataTest, ValidationLabelsWavesAndShipsAndLeavesTheCountAlone) {
    auto t = Db().ParseTemplate(kTwoWaves, "level.json");
    ASSERT_TRUE(t.ok()) << t.error().ToString();
    Level level;
    ASSERT_TRUE(engine::ReadComponentData(t.value()->root, level));
    // A count that is deliberately wrong for two waves. If Validate counted the waves, the check
    // below would find 2 instead of 7.
    level.subLevelsCount = 7;
    LevelFormatter::Validate(level);
    ExpectLabels(level);
    EXPECT_EQ(level.subLevelsCount, 7);
    EXPECT_EQ(level.subLevels[0].lineLeft.ships[2].HP, 3); // data other than labels untouched
    EXPECT_EQ(level.subLevels[1].waterState, WaterState::slow);
}

TEST_F(LevelDataTest, FormatCommandRewritesTheFileInPlaceWithTheLabels) {
    Write("levels/level.json", kTwoWaves);
    const auto file = Root() / "levels/level.json";
    const auto run = FormatCommand(file);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const std::string formatted = ReadFile(file);
    // The count is worked out when a level is created, so the formatter must not write it into the
    // file.
    EXPECT_EQ(formatted.find("subLevelsCount"), std::string::npos);
    EXPECT_EQ(formatted.find("\"old\""), std::string::npos);
    // Only the level itself may be in the folder afterwards; a temporary file or a backup from the
    // rewrite would show up here.
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path().filename(), "level.json") << "left behind: " << entry.path();

    // The rewritten file loads with the labels, and formatting it again changes nothing.
    Db().ClearCache();
    auto t = Db().LoadTemplate("levels/level.json");
    ASSERT_TRUE(t.ok()) << t.error().ToString();
    Level level;
    ASSERT_TRUE(engine::ReadComponentData(t.value()->root, level));
    ExpectLabels(level);
    // This is the ship that carried the stale label "Ship: 9": its label becomes "Ship: 2" while
    // its HP stays 2.
    EXPECT_EQ(level.subLevels[0].lineLeft.ships[1].HP, 2);
    EXPECT_EQ(level.subLevels[0].lineRight.ships[0].ship, Ships::ShipSuicide_1);
    // Formats the already formatted text in memory and compares it byte for byte, so running the
    // command repeatedly cannot keep changing a file.
    auto again = LevelFormatter::FormatDocument(formatted, "level.json", Db());
    ASSERT_TRUE(again.ok()) << again.error().ToString();
    EXPECT_EQ(again.value(), formatted);
}

// The ship kind "Ship_9" makes the level unreadable. The command must then report failure through
// its exit code and leave the file's bytes as they were, rather than write a partial result.
TEST_F(LevelDataTest, FormatLeavesABrokenFileUntouched) {
    const std::string broken = R"({"kind": "template", "components": [{"type": "Level",
        "fields": {"levelSpawner": "spawner.json", "subLevels": [{"lineLeft": {"ships": [
        {"ship": "Ship_9"}]}}]}}]})";
    Write("levels/broken.json", broken);
    const auto file = Root() / "levels/broken.json";
    const auto run = FormatCommand(file);
    EXPECT_NE(run.exitCode, 0) << run.log;
    EXPECT_EQ(ReadFile(file), broken);
}

TEST_F(LevelDataTest, CreationCountsTheWavesAndBuildsTheSpawnerAsARoot) {
    auto t = Db().ParseTemplate(kTwoWaves, "level.json");
    ASSERT_TRUE(t.ok()) << t.error().ToString();
    engine::Runtime rt;
    engine::GameObject& root = rt.scene().Instantiate(*t.value());
    Level* level = root.GetComponent<Level>();
    ASSERT_NE(level, nullptr);
    // Two waves are counted by Instantiate itself, before any Run.
    EXPECT_EQ(level->subLevelsCount, 2);
    engine::GameObject* spawner = rt.scene().FindRoot("Spawner");
    ASSERT_NE(spawner, nullptr);
    // The spawner is made from the level's levelSpawner reference but must not hang under the
    // level object, so it is looked up among the scene's roots and must have no parent.
    EXPECT_EQ(spawner->transform().parent(), nullptr);
    EXPECT_NE(rt.scene().FindPath("Spawner/LeftSpawnPoint"), nullptr);
    // Removing a wave leaves one in the list. The count must still be 2 after the Run, which shows
    // that it is taken once at creation and does not follow the list.
    level->subLevels.erase(level->subLevels.begin());
    rt.Run(2);
    EXPECT_EQ(level->subLevelsCount, 2);
}

TEST_F(LevelDataTest, TestLevelKeepsOnlyItsFirstChildActive) {
    engine::Runtime rt;
    engine::GameObject& holder = rt.scene().CreateObject("TestLevels");
    holder.AddComponent<TestLevel>();
    engine::GameObject& first = rt.scene().CreateObject("A", &holder.transform());
    engine::GameObject& second = rt.scene().CreateObject("B", &holder.transform());
    engine::GameObject& third = rt.scene().CreateObject("C", &holder.transform());
    // The first child starts switched off and the other two on, the reverse of the expected
    // result, so each check below needs a real change.
    first.SetActive(false);
    rt.Run(2);
    EXPECT_TRUE(first.activeSelf());
    EXPECT_FALSE(second.activeSelf());
    EXPECT_FALSE(third.activeSelf());
    // Switching a later child back on must not last: the next Run turns it off again, so the rule
    // is applied continually and not just at the start.
    second.SetActive(true);
    rt.Run(1);
    EXPECT_FALSE(second.activeSelf());
}

// ---- Rules of playable levels ----

struct RuleCase {
    const char* name;
    const char* fields; // the Level's fields
    const char* path;   // expected JSON path
    const char* words;  // expected fragment
};

// GoogleTest finds this overload by argument lookup and uses it to show the parameter in its
// output; without it, a struct is printed as raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name << ": " << c.fields;
}

// Each row breaks one rule and names the place that must be blamed. Paths count from 0 but
// messages count waves from 1, so the second wave is "subLevels[1]" in the path and "wave 2" in
// the words. An empty {} is a ship with default values, which is valid by itself.
const RuleCase kRules[] = {
    {"no spawner", R"({"subLevels": [{"lineLeft": {"ships": [{}]}}]})",
     "components[0].fields.levelSpawner", "names no levelSpawner"},
    {"no waves", R"({"levelSpawner": "spawner.json"})", "components[0].fields.subLevels",
     "has no waves"},
    {"empty list of waves", R"({"levelSpawner": "spawner.json", "subLevels": []})",
     "components[0].fields.subLevels", "has no waves"},
    {"wave without ships",
     R"({"levelSpawner": "spawner.json", "subLevels": [{"lineLeft": {"ships": [{}]}}, {"lineLeft": {"ships": []}}]})",
     "components[0].fields.subLevels[1]", "wave 2 has no ship in any lane"},
    {"ships in a lane without its gun",
     R"({"levelSpawner": "spawner.json", "playerShipSettings": {"hasRightGun": false},
         "subLevels": [{"lineLeft": {"ships": [{}]}, "lineRight": {"ships": [{}, {}]}}]})",
     "components[0].fields.subLevels[0].lineRight",
     "sends 2 ship(s) down the right lane, but the level has no right gun"},
    {"ship that does not move",
     R"({"levelSpawner": "spawner.json", "subLevels": [{"lineCenter": {"ships": [{}, {"movementSpeed": 0}]}}]})",
     "components[0].fields.subLevels[0].lineCenter.ships[1].movementSpeed",
     "movementSpeed must be greater than 0 (found 0.0)"},
    {"ship that moves backwards",
     R"({"levelSpawner": "spawner.json", "subLevels": [{"lineLeft": {"ships": [{"movementSpeed": -1.5}]}}]})",
     "components[0].fields.subLevels[0].lineLeft.ships[0].movementSpeed", "found -1.5"},
    {"ship faster than anything can be seen",
     R"({"levelSpawner": "spawner.json", "subLevels": [{"lineLeft": {"ships": [{"movementSpeed": 1e30}]}}]})",
     "components[0].fields.subLevels[0].lineLeft.ships[0].movementSpeed", "must be at most"},
    {"ship that starts before it is made",
     R"({"levelSpawner": "spawner.json", "subLevels": [{"lineLeft": {"ships": [{"startDelay": -0.5}]}}]})",
     "components[0].fields.subLevels[0].lineLeft.ships[0].startDelay",
     "startDelay must lie within 0.0..3600.0 seconds (found -0.5)"},
    {"negative units for the player",
     R"({"levelSpawner": "spawner.json", "subLevels": [{"playerUnits": -4, "lineLeft": {"ships": [{}]}}]})",
     "components[0].fields.subLevels[0].playerUnits", "playerUnits must lie within 0..100000"},
    {"more hit points than units exist",
     R"({"levelSpawner": "spawner.json", "subLevels": [{"lineLeft": {"ships": [{"HP": 2000000000}]}}]})",
     "components[0].fields.subLevels[0].lineLeft.ships[0].HP", "HP must be at most"},
};

// Takes the assets folder and Db() from LevelDataTest. WithParamInterface adds GetParam() without
// bringing in a second ::testing::Test base, which TestWithParam would do.
class LevelRuleTest : public LevelDataTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(LevelRuleTest, RefusesTheLevelWithItsPlace) {
    const RuleCase& c = GetParam();
    // The row supplies the whole fields object; the closing "}]}" then ends the component, the
    // components list and the template.
    const std::string doc =
        std::string(R"({"kind": "template", "components": [{"type": "Level", "fields": )") +
        c.fields + "}]}";
    auto t = Db().ParseTemplate(doc, "level.json");
    ASSERT_FALSE(t.ok());
    EXPECT_EQ(t.error().file, "level.json");
    EXPECT_GE(t.error().line, 1);
    // The path must match exactly, while the message is searched only for a fragment, so its other
    // wording can change without breaking the rows.
    EXPECT_EQ(t.error().jsonPath, c.path) << t.error().ToString();
    EXPECT_NE(t.error().message.find(c.words), std::string::npos) << t.error().ToString();
}

// The rows' names contain spaces, which GoogleTest does not accept in test names, hence the
// functor that supplies them.
INSTANTIATE_TEST_SUITE_P(Rules, LevelRuleTest, ::testing::ValuesIn(kRules),
                         testing_support::NameOfCase());

// The upper limit on HP is a refusal in kRules, but there is no lower one: 0 and -3 both load and
// only leave a log line. The ships stand on the third line of the document, which is the 3 in
// "level.json:3:".
TEST_F(LevelDataTest, HitPointsOfZeroOrBelowAreLegal) {
    // Has to exist before the parse, as the warnings are logged during it.
    engine::LogCapture log;
    auto t = Db().ParseTemplate(
        R"({"kind": "template", "components": [{"type": "Level", "fields": {
            "levelSpawner": "spawner.json",
            "subLevels": [{"lineLeft": {"ships": [{"HP": 0}, {"HP": -3}]}}]}}]})",
        "level.json");
    EXPECT_TRUE(t.ok()) << t.error().ToString();
    // They load, but the check says where they are: rarely meant.
    EXPECT_TRUE(log.Contains("level.json:3:")) << (log.Lines().empty() ? "" : log.Lines()[0]);
    EXPECT_TRUE(log.Contains("subLevels[0].lineLeft.ships[1].HP: HP is -3"));
}

TEST_F(LevelDataTest, LevelListAndShipTableRules) {
    // Uses two ship kinds, Ship_1 and ShipSlow_1. The table in ships.json has a container only for
    // Ship_1, so a configuration joining the two must be refused because of the second wave's
    // ship.
    Write("levels/a.json", R"({"kind": "template", "components": [{"type": "Level", "fields": {
        "levelSpawner": "spawner.json",
        "subLevels": [{"lineLeft": {"ships": [{"ship": "Ship_1"}]}},
                      {"lineCenter": {"ships": [{"ship": "ShipSlow_1"}]}}]}}]})");
    // A valid template without a Level component, so a level list naming it fails for that reason
    // alone.
    Write("plain.json", R"({"kind": "template", "name": "Plain"})");
    Write("levels.json", R"({"kind": "asset", "type": "LevelContainer",
        "fields": {"levels": ["levels/a.json"]}})");
    Write("ships.json", R"({"kind": "asset", "type": "ShipData", "fields": {"shipContainers": [
        {"shipPrefab": "ship.json", "ship": "Ship_1"}]}})");

    struct Case {
        const char* doc;
        const char* path;
        const char* words;
    } cases[] = {
        {R"({"kind": "asset", "type": "LevelContainer", "fields": {"levels": []}})",
         "fields.levels", "the level list is empty"},
        {R"({"kind": "asset", "type": "LevelContainer", "fields": {}})", "fields.levels",
         "the level list is empty"},
        {R"({"kind": "asset", "type": "LevelContainer", "fields": {"levels": ["levels/a.json", "plain.json"]}})",
         "fields.levels[1]", "\"plain.json\" has no Level component on its root object"},
        {R"({"kind": "asset", "type": "LevelContainer", "fields": {"levels": [null]}})",
         "fields.levels[0]", "cannot be null"},
        {R"({"kind": "asset", "type": "ShipData", "fields": {"shipContainers": [{"ship": "ShipSlow_1"}]}})",
         "fields.shipContainers[0]", "the container for ShipSlow_1 names no shipPrefab"},
        {R"({"kind": "asset", "type": "GameConfig", "fields": {"levelContainerAsset": "levels.json", "shipData": "ships.json"}})",
         "fields.shipData",
         "ship kind \"ShipSlow_1\" is used by \"levels/a.json\" (subLevels[1].lineCenter.ships[0]) "
         "but the ship table \"ships.json\" has no container for it"},
        {R"({"kind": "asset", "type": "GameConfig", "fields": {"middleGunSpeed": 0}})",
         "fields.middleGunSpeed", "middleGunSpeed must be greater than 0"},
        {R"({"kind": "asset", "type": "GameConfig", "fields": {"bigGunSpeed": -0.5}})",
         "fields.bigGunSpeed", "bigGunSpeed must be greater than 0 (found -0.5)"},
        {R"({"kind": "asset", "type": "GameConfig", "fields": {"bigGunSpeed": 1e30}})",
         "fields.bigGunSpeed", "bigGunSpeed must be at most"},
        {R"({"kind": "asset", "type": "GameConfig", "fields": {"shipData": "levels.json"}})",
         "fields.shipData", "\"levels.json\" is a LevelContainer, not a ShipData"},
    };
    // The cases share one database, and the files they refer to are all written before its first
    // use.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        auto a = Db().ParseAsset(c.doc, "doc.json");
        ASSERT_FALSE(a.ok());
        EXPECT_EQ(a.error().file, "doc.json");
        EXPECT_GE(a.error().line, 1);
        // For the missing ship kind the error is placed at the configuration's shipData, since
        // only the configuration brings levels and table together; the level and the ship's slot
        // appear in the message.
        EXPECT_EQ(a.error().jsonPath, c.path) << a.error().ToString();
        EXPECT_NE(a.error().message.find(c.words), std::string::npos) << a.error().ToString();
    }
}

} // namespace
