// The configuration record and the shipped assets: defaults, editor groups, a round trip of the
// shipped configuration, what the shipped level list holds, and `navalbattle assets check` on
// the shipped assets and on each bad fixture.

#include "engine/core/runtime.h"
#include "engine/io/asset_database.h"
#include "engine/io/json_out.h"
#include "engine/io/type_registry.h"
#include "game/combat/gun_fire_and_animation.h"
#include "game/data/game_config.h"
#include "game/enemies/enemy_distance.h"
#include "game/enemies/enemy_gun.h"
#include "game/enemies/enemy_suicide.h"
#include "game/level/level.h"
#include "game/registration/game_registration.h"
#include "support/game_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

const std::filesystem::path kFixtures =
    std::filesystem::path(NB_SOURCE_DIR) / "tests/engine/io/fixtures/loader";

using testing_support::GameRun;

/// Runs the game with exactly `args`; what it printed is in `log`.
GameRun RunGame(const std::vector<std::string>& args) {
    // Each run gets its own output folder object, which lives only for this call, so callers judge
    // a run by the returned exit code and log.
    testing_support::TempDir out;
    return testing_support::RunGameCommand(out.path(), args);
}

class GameConfigTest : public ::testing::Test {
protected:
    // The parser finds types by the name in a document's "type" key, so they are registered before
    // a test parses anything. This runs before every test, so registration has to bear repeated
    // calls in one process.
    void SetUp() override { RegisterGameTypes(); }
};

TEST_F(GameConfigTest, AConfigurationWithoutFieldsHoldsTheDefaults) {
    engine::AssetDatabase db(NB_ASSETS_DIR);
    // No "fields" key at all, so every value checked below comes from the record itself and not
    // from the document.
    auto a = db.ParseAsset(R"({"kind": "asset", "type": "GameConfig"})", "new.json");
    ASSERT_TRUE(a.ok()) << a.error().ToString();
    // The cast is unchecked; it is right only because the document above names GameConfig as its
    // type.
    const auto& c = static_cast<const GameConfig&>(*a.value());
    EXPECT_EQ(c.middleGunUnits, 10);
    EXPECT_EQ(c.bigGunUnits, 20);
    EXPECT_FLOAT_EQ(c.spawnTimerAdditionalUnitInBase, 5.0f);
    EXPECT_EQ(c.additionalUnitsToSpawn, 1);
    EXPECT_FLOAT_EQ(c.delayBeforeResultWin, 0.5f);
    EXPECT_FLOAT_EQ(c.delayBeforeResultLose, 0.5f);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(c.checkpointActivatedColor, (engine::Color{0, 0, 0, 0}));
    EXPECT_EQ(c.markerEndColor, (engine::Color{1, 0, 0, 1}));
    const WiggleAnimationProperties& w = c.wiggleAnimationProperties;
    // Player and enemy defaults are compared as a whole, so changing a wiggle default on one side
    // alone fails here.
    EXPECT_EQ(std::make_tuple(w.playerXMaxRotation, w.playerXRotationDuration, w.playerZMaxRotation,
                              w.playerZRotationDuration),
              std::make_tuple(w.enemyXMaxRotation, w.enemyXRotationDuration, w.enemyZMaxRotation,
                              w.enemyZRotationDuration));
    // Together with the equality above, this fixes the enemy's matching values too: 3 for the X
    // rotation, 1 and 0.5 for the two durations.
    EXPECT_EQ(
        std::make_tuple(w.playerXMaxRotation, w.playerXRotationDuration, w.playerZRotationDuration),
        std::make_tuple(3.0f, 1.0f, 0.5f));
    EXPECT_EQ(c.levelContainerAsset, nullptr);
    // Parsing and playability are separate questions: the same record that parsed without error,
    // with its null level list, is refused here.
    EXPECT_FALSE(CheckPlayable(c, "new.json").ok());
}

TEST_F(GameConfigTest, FieldTableKeepsTheEditorGroupsInOrder) {
    // Each pair is a group heading and the field that opens the group. Headings are compared
    // character for character, colons included, and the order counts, so putting a new field at
    // the front of a group means changing its pair here.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Main properties:", "spawnTimerAdditionalUnitInBase"},
        {"Checkpoint properties:", "checkpointSpeed"},
        {"Main character properties:", "shotDistance"},
        {"Wiggle animation:", "wiggleAnimationProperties"},
        {"Enemy main properties", "sideShipsStartAngle"},
        {"Enemy distance properties", "enemyDistanceMinSpeed"},
        {"Enemy suicide properties", "enemySuicideMinSpeed"},
        {"Marker properties:", "markerAdditionalDelay"},
        {"Water:", "waterNormalMovementSpeed"},
        {"Bullet properties:", "bulletSpeed"},
        {"Gun shoting speed:", "smallGunSpeed"},
        {"Gun units:", "middleGunUnits"},
        {"Running units:", "runningUnitSpeed"},
        {"Player gun effects:", "dottedLineRotationSpeed"},
        {"Project properties:", "levelContainerAsset"},
    };
    std::vector<std::pair<std::string, std::string>> groups;
    const auto& fields = engine::FieldsOf<GameConfig>().Fields();
    // Only the field that opens a group carries its heading; the fields after it have an empty
    // group and belong to the last heading seen. With 48 fields and 15 groups, 33 fields are
    // skipped here.
    for (const engine::FieldInfo& f : fields)
        if (!f.group.empty()) groups.emplace_back(f.group, f.name);
    EXPECT_EQ(groups, expected);
    EXPECT_EQ(fields.size(), 48u);
    // A field added to GameConfig changes the count above, and one appended after shipData changes
    // this name as well.
    EXPECT_EQ(fields.back().name, "shipData");
}

TEST_F(GameConfigTest, ShippedConfigurationRoundTripsThroughItsTable) {
    engine::AssetDatabase db(NB_ASSETS_DIR);
    auto config = db.LoadAsset<GameConfig>("_GameConfig.json");
    ASSERT_TRUE(config.ok()) << config.error().ToString();
    ASSERT_TRUE(CheckPlayable(*config.value(), "_GameConfig.json").ok());

    // WriteFields takes a list of table pointers, so the lambda passes the address of this pointer
    // with length 1, a list holding just the GameConfig table.
    const engine::FieldTable* table = &engine::FieldsOf<GameConfig>();
    auto write = [&](const engine::DataAsset& a) {
        return engine::WriteFields({&table, 1}, &a, {});
    };
    engine::JsonOut fields = write(*config.value());
    // The keys are set in the order the shipped file has them, because the resulting text is also
    // compared with that file at the end.
    engine::JsonOut doc = engine::JsonOut::Object();
    doc.Set("kind", engine::JsonOut::String("asset"));
    doc.Set("type", engine::JsonOut::String("GameConfig"));
    doc.Set("fields", fields);
    const std::string text = engine::ToJsonText(doc);
    auto again = db.ParseAsset(text, "again.json");
    ASSERT_TRUE(again.ok()) << again.error().ToString();
    // The two records are compared through their written text: the second write must give what the
    // first gave, so a value that changes on being written and read back shows up as a difference.
    EXPECT_EQ(engine::ToJsonText(write(*again.value())), engine::ToJsonText(fields));

    // The shipped file is written the way the table writes it: every field, in order.
    std::ifstream in(std::filesystem::path(NB_ASSETS_DIR) / "_GameConfig.json");
    std::stringstream shipped;
    shipped << in.rdbuf();
    // This is an exact text comparison, so a hand edit that changes only spacing, key order or
    // number format fails too. A file that could not be opened would leave the stream empty and
    // fail as well.
    EXPECT_EQ(shipped.str(), text);
}

// Adds the HP of every ship in all waves and all three lanes. A wave with two ships of 3 HP on the
// left and one of 5 in the centre counts 11; empty lanes add nothing.
int TotalHp(const Level& level) {
    int hp = 0;
    for (const SubLevel& w : level.subLevels)
        for (const Line* l : {&w.lineLeft, &w.lineCenter, &w.lineRight})
            for (const ShipSettings& s : l->ships)
                hp += s.HP;
    return hp;
}

TEST_F(GameConfigTest, ShippedLevelsRiseInDifficultyAndIntroduceOneThingAtATime) {
    engine::AssetDatabase db(NB_ASSETS_DIR);
    auto config = db.LoadAsset<GameConfig>("_GameConfig.json");
    ASSERT_TRUE(config.ok()) << config.error().ToString();
    const auto& levels = config.value()->levelContainerAsset->levels;
    // An assertion that ends the test, since the code below reads the first and last levels
    // without further checks.
    ASSERT_GE(levels.size(), 12u);

    // These carry over from level to level: the kinds met so far, whether a missing gun or slow
    // water has appeared anywhere, the highest wave count and the first level's total HP.
    std::set<ShipData::Ships> seen;
    bool missingGun = false, slowWater = false;
    std::size_t maxWaves = 0;
    int firstHp = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(levels[i]->source);
        Level level;
        // Fills a plain Level from the template's root node, with no runtime and no game object,
        // so the data can be examined without starting a battle.
        ASSERT_TRUE(engine::ReadComponentData(levels[i]->root, level));
        EXPECT_GE(level.subLevels.size(), maxWaves); // never fewer waves than before
        maxWaves = std::max(maxWaves, level.subLevels.size());
        if (i == 0) firstHp = TotalHp(level);
        // Collected per level first, so a kind used by many ships of the level is counted once.
        std::set<ShipData::Ships> kinds;
        for (const SubLevel& w : level.subLevels) {
            slowWater = slowWater || w.waterState == WaterState::slow;
            for (const Line* l : {&w.lineLeft, &w.lineCenter, &w.lineRight})
                for (const ShipSettings& s : l->ships)
                    kinds.insert(s.ship);
        }
        std::size_t newKinds = 0;
        // insert reports true only for a kind no earlier level had. If seen holds Ship_1, a level
        // with Ship_1 and ShipSuicide_1 gives 1 and passes; one that also brings ShipSlow_1 gives
        // 2 and fails.
        for (ShipData::Ships k : kinds)
            newKinds += seen.insert(k).second;
        EXPECT_LE(newKinds, 1u) << "two new ship kinds in one level";
        const PlayerShipSettings& g = level.playerShipSettings;
        missingGun = missingGun || !(g.hasLeftGun && g.hasCenterGun && g.hasRightGun);
    }
    // With at most one new kind per level, three kinds in all means they are introduced in three
    // different levels.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_TRUE(missingGun);
    EXPECT_TRUE(slowWater);
    Level last;
    ASSERT_TRUE(engine::ReadComponentData(levels.back()->root, last));
    // Strictly more than ten times: if the first level totals 4 HP, the last needs at least 41.
    EXPECT_GT(TotalHp(last), 10 * firstHp);
}

TEST_F(GameConfigTest, ShippedSpawnersAndShipsCarryTheirPointsAndParts) {
    engine::AssetDatabase db(NB_ASSETS_DIR);
    auto config = db.LoadAsset<GameConfig>("_GameConfig.json");
    ASSERT_TRUE(config.ok()) << config.error().ToString();
    engine::Runtime rt;
    // Levels may share a spawner, so the references go into a set and each distinct template is
    // instantiated once.
    std::set<std::string> spawners;
    for (const engine::TemplatePtr& t : config.value()->levelContainerAsset->levels) {
        Level level;
        ASSERT_TRUE(engine::ReadComponentData(t->root, level));
        spawners.insert(level.levelSpawner->source);
    }
    for (const std::string& ref : spawners) {
        SCOPED_TRACE(ref);
        engine::GameObject& s = rt.scene().Instantiate(*db.LoadTemplate(ref).value());
        for (const char* lane : {"Left", "Center", "Right"}) {
            engine::Transform* spawn = s.transform().Find(std::string(lane) + "SpawnPoint");
            engine::Transform* target = s.transform().Find(std::string(lane) + "TargetPoint");
            ASSERT_TRUE(spawn && target) << lane;
            // With a target at z 5, for example, the spawn point has to lie beyond z 12. The next
            // check keeps both points at the same x, so a lane runs straight along Z.
            EXPECT_GT(spawn->position().z, target->position().z + 7); // far up the lane
            EXPECT_FLOAT_EQ(spawn->position().x, target->position().x);
        }
        // Has to stop the test when the point is missing, because the next line follows the
        // pointer.
        ASSERT_NE(s.transform().Find("SpawnCheckpoint"), nullptr);
        EXPECT_GT(s.transform().Find("SpawnCheckpoint")->position().z,
                  config.value()->checkpointActivateZPos);
    }
    // Every ship's code turns its +Z toward the player's gun (and, engaged, down the lanes), so
    // the war object and the gun's muzzles sit toward +Z of the ship.
    const std::pair<ShipData::Ships, const char*> parts[] = {
        {ShipData::Ships::Ship_1, "Gun"},
        {ShipData::Ships::ShipSuicide_1, "Shield"},
        {ShipData::Ships::ShipSlow_1, "Gun"}};
    for (auto [kind, part] : parts) {
        engine::TemplatePtr t = config.value()->shipData->FindShip(kind);
        ASSERT_TRUE(t);
        SCOPED_TRACE(t->source);
        engine::GameObject& ship = rt.scene().Instantiate(*t);
        // The hull is one model; its bow pointing along +Z is checked with the models' tests.
        EXPECT_NE(ship.transform().Find("Hull"), nullptr);
        ASSERT_NE(ship.transform().Find(part), nullptr);
        EXPECT_GT(ship.transform().Find(part)->localPosition().z, 0);
        // Decides by component which rules apply: a ship with EnemyDistance must have a complete
        // chain from its gun to the muzzles, and any other must have EnemySuicide.
        if (auto* distance = ship.GetComponent<EnemyDistance>()) {
            ASSERT_NE(distance->enemyGun.Get(), nullptr);
            ASSERT_NE(distance->enemyGun->thisGun.Get(), nullptr);
            auto* fire = distance->enemyGun->thisGun->GetComponent<GunFireAndAnimation>();
            ASSERT_NE(fire, nullptr);
            ASSERT_FALSE(fire->fireTransforms.empty());
            for (const auto& muzzle : fire->fireTransforms) {
                ASSERT_TRUE(muzzle);
                // Brings the muzzle into the ship's own frame, so the result does not depend on
                // how the ship stands in the world. The conjugate of a unit quaternion is its
                // inverse. For a ship at z 10 with a yaw of 180 and a muzzle at z 8, the world
                // offset of -2 becomes +2.
                const engine::Vec3 local = glm::conjugate(ship.transform().rotation()) *
                                           (muzzle->position() - ship.transform().position());
                EXPECT_GT(local.z, distance->enemyGun->transform().localPosition().z);
            }
        } else {
            EXPECT_NE(ship.GetComponent<EnemySuicide>(), nullptr);
        }
    }
    // Lets the spawners and ships instantiated above run in a scene where this test has placed no
    // game manager or player.
    rt.Run(2);
}

// A distance ship that comes to rest on its lane's target point must have the player's gun of
// that lane within shot distance of its gun, or neither ever fires and the wave never ends.
TEST_F(GameConfigTest, EveryDistanceShipEngagesFromEveryShippedTargetPoint) {
    engine::AssetDatabase db(NB_ASSETS_DIR);
    auto config = db.LoadAsset<GameConfig>("_GameConfig.json");
    ASSERT_TRUE(config.ok()) << config.error().ToString();
    // The configured shot distance is the limit for every ship, spawner and lane combined below.
    // The runtime is never stepped in this test, so the instantiated objects stay where their
    // templates put them.
    const float range = config.value()->shotDistance;
    engine::Runtime rt;
    auto playerShip = db.LoadTemplate("templates/player/player_ship.json");
    ASSERT_TRUE(playerShip.ok()) << playerShip.error().ToString();
    // Read from the template: a live player ship needs a booted battle.
    const engine::TemplateNode& player = playerShip.value()->root;
    std::set<std::string> spawners;
    for (const engine::TemplatePtr& t : config.value()->levelContainerAsset->levels) {
        Level level;
        ASSERT_TRUE(engine::ReadComponentData(t->root, level));
        spawners.insert(level.levelSpawner->source);
    }
    for (const ShipData::ShipContainer& c : config.value()->shipData->shipContainers) {
        engine::GameObject& ship = rt.scene().Instantiate(*c.shipPrefab);
        const auto* distance = ship.GetComponent<EnemyDistance>();
        // Ships without EnemyDistance have no shot distance to check.
        if (!distance) continue;
        ASSERT_NE(distance->enemyGun.Get(), nullptr);
        // Offset of the gun in the ship's frame; it still has to be turned by the heading the ship
        // takes when engaged.
        const engine::Vec3 gunOffset = distance->enemyGun->transform().localPosition();
        // Engaged, the ship turns to a local yaw of 180 (facing down the lanes) or to identity.
        const engine::Quat heading =
            distance->startRotationToGuns ? engine::EulerToQuat({0, 180, 0}) : engine::Identity();
        for (const std::string& ref : spawners) {
            engine::GameObject& s = rt.scene().Instantiate(*db.LoadTemplate(ref).value());
            for (const char* lane : {"Left", "Center", "Right"}) {
                SCOPED_TRACE(c.shipPrefab->source + " at " + ref + " " + lane);
                engine::Transform* target = s.transform().Find(std::string(lane) + "TargetPoint");
                const engine::TemplateNode* gun =
                    engine::FindTemplateNode(player, "Gun" + std::string(lane));
                ASSERT_TRUE(target && gun);
                // Applies the root's position and rotation to the gun's own position, which is
                // right while the gun nodes hang directly under the root. A node between them, or
                // a scale, would have to be included here.
                const engine::Vec3 gunAt = player.position + player.rotation * gun->position;
                // Places the gun as if the ship rested exactly on the target point. With an offset
                // of (0, 0, 1) and a yaw of 180, a target at z 8 puts the gun at z 7; with
                // identity it would be at z 9.
                const engine::Vec3 measured = target->position() + heading * gunOffset;
                EXPECT_LT(engine::Distance(measured, gunAt), range);
            }
        }
    }
}

TEST_F(GameConfigTest, EveryShippedAssetPassesCheck) {
    // No document is named, unlike the fixture test below, which passes one file along with its
    // assets folder.
    GameRun r = RunGame({"assets", "check", "--assets", NB_ASSETS_DIR});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(r.log.find("no problems"), std::string::npos) << r.log;
    // The default folder is found from the executable.
    GameRun d = RunGame({"assets", "check"});
    EXPECT_EQ(d.exitCode, 0) << d.log;
}

TEST_F(GameConfigTest, NewWritesDefaultsUnderTheDefaultNameAndNeverOverwrites) {
    testing_support::TempDir dir;
    GameRun r = RunGame({"assets", "new", "GameConfig", dir.path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.log;
    // Opening a database on the new folder shows that the written file is found under its default
    // name and accepted by the ordinary loader.
    engine::AssetDatabase db(dir.path());
    auto config = db.LoadAsset<GameConfig>("_GameConfig.json");
    ASSERT_TRUE(config.ok()) << config.error().ToString();
    EXPECT_EQ(config.value()->bigGunUnits, 20);
    // The same command a second time: the name is now taken, so it must fail with 1. An unknown
    // type, at the end of this test, gives 2 instead.
    EXPECT_EQ(RunGame({"assets", "new", "GameConfig", dir.path().string()}).exitCode, 1);
    EXPECT_EQ(RunGame({"assets", "new", "ShipData", dir.path().string()}).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "_ShipData.json"));
    // A new level list is necessarily empty, so the command mentions it and still succeeds. The
    // same words come with exit code 1 when bad_levels_empty.json is checked.
    GameRun levels = RunGame({"assets", "new", "LevelContainer", dir.path().string()});
    EXPECT_EQ(levels.exitCode, 0);
    EXPECT_NE(levels.log.find("the level list is empty"), std::string::npos) << levels.log;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "_Levels.json"));
    EXPECT_EQ(RunGame({"assets", "new", "Nonsense", dir.path().string()}).exitCode, 2);
}

// Each bad fixture, checked on its own, fails with its place and its problem.
struct Fixture {
    const char* file;
    const char* words;
};
// The words are fragments searched for in the log, so they need only be the part that identifies
// the problem. Paths count from 0 and wave numbers from 1: "subLevels[1]" and "wave 2" both mean
// the second wave.
const Fixture kFixtureCases[] = {
    {"bad_syntax.json", "bad_syntax.json:9:7: components[0].fields: trailing comma"},
    {"bad_unknown_field.json", "unknown field \"subLevel\" (did you mean \"subLevels\"?)"},
    {"bad_unknown_component.json", "unknown component type \"Levle\" (did you mean \"Level\"?)"},
    {"bad_ship_kind.json",
     "components[0].fields.subLevels[1].lineLeft.ships[0].ship: unknown value \"Ship_2\""},
    {"bad_value_kind.json", "ships[0].HP: expected an integer, found a string"},
    {"bad_enum_number.json", "written by name, not by number"},
    {"bad_state_field.json", "\"subLevelsCount\" of Level is derived at run time"},
    {"bad_missing_asset.json", "asset \"support/nowhere.json\": file not found"},
    {"bad_outside.json", "contains \"..\"; references stay inside the assets folder"},
    {"bad_cycle_a.json",
     "reference cycle: bad_cycle_a.json -> bad_cycle_b.json -> bad_cycle_a.json"},
    {"bad_no_waves.json", "the level has no waves"},
    {"bad_empty_wave.json", "wave 2 has no ship in any lane"},
    {"bad_lane_without_gun.json", "but the level has no left gun"},
    {"bad_speed_zero.json", "movementSpeed must be greater than 0"},
    {"bad_levels_empty.json", "the level list is empty"},
    {"bad_config_gun_speed.json", "smallGunSpeed must be greater than 0"},
    {"bad_config_ship_kind.json",
     "ship kind \"ShipSlow_1\" is used by \"support/level_slow.json\""},
};

TEST_F(GameConfigTest, CheckFailsOnEachBadFixtureWithAClearMessage) {
    // Each file gets a run of its own, so a problem found in one cannot satisfy the check for
    // another. The expectations do not end the loop, so one run of the test reports every case
    // that differs.
    for (const Fixture& f : kFixtureCases) {
        SCOPED_TRACE(f.file);
        GameRun r = RunGame(
            {"assets", "check", "--assets", kFixtures.string(), (kFixtures / f.file).string()});
        EXPECT_EQ(r.exitCode, 1) << r.log;
        EXPECT_NE(r.log.find(f.words), std::string::npos) << r.log;
        EXPECT_NE(r.log.find("loader/"), std::string::npos) << r.log; // names the file
    }
    // The support documents the fixtures refer to are themselves fine.
    GameRun ok = RunGame({"assets", "check", "--assets", kFixtures.string(),
                          (kFixtures / "support/level_slow.json").string()});
    EXPECT_EQ(ok.exitCode, 0) << ok.log;
}

} // namespace

namespace {

TEST_F(GameConfigTest, ValuesOutsideTheirRangeAreRefusedWithFileLineAndPath) {
    engine::AssetDatabase db(NB_ASSETS_DIR);
    // The large values still fit their types: 1e30 is below the float limit of about 3.4e38 and
    // 2000000000 is below the 32-bit limit of 2147483647. They are therefore refused for their
    // range, not for overflowing.
    const struct {
        const char* fields;
        const char* path;
        const char* words;
    } cases[] = {
        {R"({"wiggleAnimationProperties": {"playerXRotationDuration": -0.5}})",
         "fields.wiggleAnimationProperties.playerXRotationDuration",
         "must lie within 0.0..3600.0 (found -0.5): it is a duration in seconds"},
        {R"({"wiggleAnimationProperties": {"enemyZRotationDuration": -1}})",
         "fields.wiggleAnimationProperties.enemyZRotationDuration", "found -1.0"},
        {R"({"flashDuration": -0.1})", "fields.flashDuration", "a duration in seconds"},
        {R"({"bulletSpeed": 1e30})", "fields.bulletSpeed", "it is a speed"},
        {R"({"waterNormalMovementSpeed": -0.5})", "fields.waterNormalMovementSpeed", "speed"},
        {R"({"markerEndScale": 1e30})", "fields.markerEndScale", "a scale factor"},
        {R"({"checkpointActivateZPos": 1e30})", "fields.checkpointActivateZPos", "distance"},
        {R"({"middleGunUnits": -5})", "fields.middleGunUnits", "must lie within 0..100000"},
        {R"({"additionalUnitsToSpawn": 2000000000})", "fields.additionalUnitsToSpawn",
         "a number of units"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        const std::string doc =
            std::string("{\"kind\": \"asset\", \"type\": \"GameConfig\",\n \"fields\": ") +
            c.fields + "}";
        auto a = db.ParseAsset(doc, "config.json");
        // Ends the test if a value is accepted, since the checks that follow read the error.
        ASSERT_FALSE(a.ok());
        EXPECT_EQ(a.error().file, "config.json");
        EXPECT_EQ(a.error().line, 2);
        EXPECT_EQ(a.error().jsonPath, c.path) << a.error().ToString();
        EXPECT_NE(a.error().message.find(c.words), std::string::npos) << a.error().ToString();
    }
    // Zero durations are the designed way to keep an axis still.
    auto still = db.ParseAsset(R"({"kind": "asset", "type": "GameConfig", "fields":
        {"wiggleAnimationProperties": {"playerXRotationDuration": 0, "enemyXRotationDuration": 0}}})",
                               "config.json");
    // The streamed part is evaluated only when the expectation fails, so error() is not called on
    // a good result.
    EXPECT_TRUE(still.ok()) << still.error().ToString();
}

} // namespace
