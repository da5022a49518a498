// A reference the data must give and does not: refused when the document loads, with the file
// and the JSON path; at run time (no configuration published, a template or gun model left
// unset) one log line, said once, and the game goes on without a crash.

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/io/asset_database.h"
#include "engine/io/log.h"
#include "game/combat/bullet.h"
#include "game/combat/gun_fire_and_animation.h"
#include "game/combat/player_gun.h"
#include "game/core/game_manager.h"
#include "game/data/game_config.h"
#include "game/enemies/enemy_gun.h"
#include "game/enemies/enemy_shield.h"
#include "game/player/player_ship_base.h"
#include "game/registration/game_registration.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

std::size_t CountLines(const engine::LogCapture& log, const std::string& fragment) {
    return static_cast<std::size_t>(
        std::count_if(log.Lines().begin(), log.Lines().end(), [&](const std::string& line) {
            return line.find(fragment) != std::string::npos;
        }));
}

// ---- When the document loads ----

class MissingReferenceLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes();
        Write("gun.json", R"({"kind": "template", "name": "Gun"})");
        Write("bullet.json", R"({"kind": "template", "name": "Bullet",
            "components": [{"type": "Bullet"}]})");
    }
    void Write(const std::string& ref, const std::string& text) {
        std::filesystem::create_directories((Root() / ref).parent_path());
        std::ofstream(Root() / ref, std::ios::binary) << text;
    }
    std::filesystem::path Root() const { return dir_.path() / "assets"; }

    testing_support::TempDir dir_;
};

struct LoadCase {
    const char* type;   // component on the template's root
    const char* fields; // its fields
    const char* path;   // expected JSON path of the error
    const char* words;  // expected fragment of the message
};

const LoadCase kLoadCases[] = {
    {"GunFireAndAnimation", R"({"fireTransforms": [""]})", "components[0].fields.bulletPrefab",
     "names no bulletPrefab"},
    {"GunFireAndAnimation", R"({"bulletPrefab": null, "fireTransforms": [""]})",
     "components[0].fields.bulletPrefab", "names no bulletPrefab"},
    {"GunFireAndAnimation", R"({"bulletPrefab": "bullet.json"})",
     "components[0].fields.fireTransforms", "has no fireTransforms"},
    {"PlayerGun", R"({"bigGunObj": "gun.json"})", "components[0].fields.middleGunObj",
     "names no middleGunObj"},
    {"PlayerGun", R"({"middleGunObj": "gun.json"})", "components[0].fields.bigGunObj",
     "names no bigGunObj"},
    {"PlayerShipBase", "{}", "components[0].fields.unitPrefab", "names no unitPrefab"},
    {"PlayerShipBase", R"({"unitPrefab": "gun.json"})", "components[0].fields.unitPrefab",
     "\"gun.json\" has no Unit component on its root object"},
};

TEST_F(MissingReferenceLoadTest, ARequiredReferenceLeftOutRefusesTheTemplateAtItsPlace) {
    engine::AssetDatabase db(Root());
    for (const LoadCase& c : kLoadCases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.fields);
        const std::string doc = std::string(R"({"kind": "template", "components": [{"type": ")") +
                                c.type + R"(", "fields": )" + c.fields + "}]}";
        auto t = db.ParseTemplate(doc, "templates/under_test.json");
        ASSERT_FALSE(t.ok());
        EXPECT_EQ(t.error().file, "templates/under_test.json");
        EXPECT_EQ(t.error().jsonPath, c.path) << t.error().ToString();
        EXPECT_NE(t.error().message.find(c.words), std::string::npos) << t.error().ToString();
    }
}

TEST_F(MissingReferenceLoadTest, AGameManagerWithoutItsConfigurationRefusesTheScene) {
    engine::AssetDatabase db(Root());
    auto scene = db.ParseScene(R"({"kind": "scene", "name": "MainScene", "objects": [
        {"name": "GameManager", "components": [{"type": "GameManager",
         "fields": {"SpawnLevel": false}}]}]})",
                               "scenes/MainScene.json");
    ASSERT_FALSE(scene.ok());
    EXPECT_EQ(scene.error().file, "scenes/MainScene.json");
    EXPECT_NE(scene.error().jsonPath.find("components[0].fields.gameConfig"), std::string::npos)
        << scene.error().ToString();
    EXPECT_NE(scene.error().message.find("names no gameConfig"), std::string::npos)
        << scene.error().ToString();
}

// ---- At run time ----

class MissingReferenceRunTest : public ::testing::Test {
protected:
    template <class T> T& Make(const std::string& name) {
        return rt.scene().CreateObject(name).AddComponent<T>();
    }

    engine::LogCapture log; // before the runtime, so it outlives every log call of the scene
    engine::Runtime rt;
};

// No game manager, so no configuration: every reader carries on with the stock values, and the
// run hears of it once, naming the first reader.
TEST_F(MissingReferenceRunTest, WithoutAConfigurationWarObjectsUseTheStockOneAndItIsSaidOnce) {
    PlayerGun& gun = Make<PlayerGun>("GunCenter");
    Make<EnemyGun>("EnemyGun");
    Make<EnemyShield>("Shield");
    // A bullet reads its speed on creation; without a target it removes itself in its first
    // frame, so its speed is read before the frames run.
    const float bulletSpeed = Make<Bullet>("Bullet").speed();
    rt.Run(3);

    const GameConfig stock;
    EXPECT_FLOAT_EQ(gun.shotingSpeed(), stock.smallGunSpeed);
    EXPECT_FLOAT_EQ(bulletSpeed, stock.bulletSpeed);
    EXPECT_EQ(CountLines(log, "GameConfig: none is published"), 1u);
    EXPECT_EQ(CountLines(log, "PlayerGun on \"GunCenter\" asked first"), 1u);
    gun.AddUnits(stock.middleGunUnits); // growth reads the configuration too
    EXPECT_EQ(gun.gunType(), GunType::middle);
}

TEST_F(MissingReferenceRunTest, AGunModelWithoutABulletSaysSoOnceAndFiresNothing) {
    PlayerGun& target = Make<PlayerGun>("Target");
    engine::GameObject& model = rt.scene().CreateObject("Model");
    engine::GameObject& left = rt.scene().CreateObject("MuzzleLeft", &model.transform());
    engine::GameObject& right = rt.scene().CreateObject("MuzzleRight", &model.transform());
    auto* fire = new GunFireAndAnimation();
    fire->fireTransforms = {&left.transform(), &right.transform()};
    model.Attach(std::unique_ptr<engine::Component>(fire), true);

    fire->Shot(&target);
    const std::size_t objects = rt.scene().roots().size();
    fire->Fire();
    fire->Fire();
    fire->Fire();
    EXPECT_EQ(CountLines(log, "GunFireAndAnimation on 'Model' has no bulletPrefab"), 1u);
    EXPECT_EQ(rt.scene().roots().size(), objects) << "no bullet is made";
    EXPECT_EQ(fire->fireIndex(), 1) << "the fire points still take their turns";
}

TEST_F(MissingReferenceRunTest, APlayerGunWithoutItsNextModelsSaysSoOnceAndKeepsItsModel) {
    PlayerGun& gun = Make<PlayerGun>("GunLeft");
    const GameConfig stock;
    gun.AddUnits(stock.middleGunUnits);
    gun.AddUnits(stock.bigGunUnits);
    EXPECT_EQ(gun.gunType(), GunType::big);
    EXPECT_EQ(CountLines(log, "PlayerGun on 'GunLeft' has no template for its next size"), 1u);
}

TEST_F(MissingReferenceRunTest, AShipBaseWithoutItsUnitTemplateSaysSoOnceAndKeepsTheTaps) {
    PlayerGun& gun = Make<PlayerGun>("GunCenter");
    PlayerShipBase& base = Make<PlayerShipBase>("Base");
    base.AddUnitsToBase(5);
    base.TryUpdateBase(&gun);
    base.TryUpdateBase(&gun);
    rt.Run(120);
    EXPECT_EQ(base.unitsToSpawn(), 0) << "both dispatches ran their course";
    EXPECT_EQ(base.baseUnits(), 3) << "the taps were paid as usual";
    EXPECT_EQ(CountLines(log, "PlayerShipBase on \"Base\": set unitPrefab"), 1u);
}

} // namespace
