// The whole game, headless: a pointer script taps each gun at the screen positions the README
// lists, and the state dump at exit shows the base paid, the units arrived and each gun's
// units raised by the taps the base could pay for.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/io/preference_store.h"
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

TEST(PlayerTapsEndToEnd, TapsOnEachGunPayFromTheBaseAndTheUnitsArrive) {
    testing_support::TempDir dir;
    // Level 2 of the list: the ship has all three guns, the first wave brings 6 units and its
    // only enemy is still far off after nine seconds.
    {
        engine::PreferenceStore store(dir / engine::PreferenceStore::kFileName);
        ASSERT_TRUE(store.SetInt("CurrentLevel", 1));
    }
    // Two taps on each gun (six, all paid), then one more on each while the base is empty
    // (ignored); the reinforcements at 4 s and 8 s stay in the base. Positions: the README's.
    const char* script = R"(# left, center, right
1.00 down 281 1173
1.05 up
1.25 down 281 1173
1.30 up
1.50 down 540 1173
1.55 up
1.75 down 540 1173
1.80 up
2.00 down 799 1173
2.05 up
2.25 down 799 1173
2.30 up
2.60 down 281 1173
2.65 up
2.85 down 540 1173
2.90 up
3.10 down 799 1173
3.15 up
)";
    std::ofstream(dir / "taps.txt") << script;
    const std::string dumpFile = (dir / "dump.json").string();
    const std::string command = std::string(NB_GAME_EXE) + " --headless --data-dir " +
                                dir.path().string() + " --input " + (dir / "taps.txt").string() +
                                " --seconds 9 --dump-state " + dumpFile + " --log " +
                                (dir / "log.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::ifstream in(dumpFile);
    ASSERT_TRUE(in) << "no state dump";
    const json dump = json::parse(in);

    const json* base = FindComponent(dump, "PlayerShip/Base", "PlayerShipBase");
    ASSERT_NE(base, nullptr) << "MainScene holds the player's ship";
    const json& b = base->at("fields");
    EXPECT_EQ(b.at("baseUnits"), 2) << "6 paid for six taps, then +1 at 4 s and at 8 s";
    EXPECT_EQ(b.at("unitsToSpawn"), 0);
    EXPECT_EQ(b.at("isSpawning"), false);

    for (const char* gun : {"PlayerShip/GunLeft", "PlayerShip/GunCenter", "PlayerShip/GunRight"}) {
        SCOPED_TRACE(gun);
        const json* g = FindComponent(dump, gun, "PlayerGun");
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->at("fields").at("unitNumber"), 2) << "two paid taps, both units arrived";
        EXPECT_EQ(g->at("fields").at("unitsRunning"), 0);
    }
    int units = 0;
    for (const auto& [path, object] : dump.at("objects").items())
        for (const json& c : object.at("components"))
            if (c.at("type") == "Unit") ++units;
    EXPECT_EQ(units, 0) << "every running unit has arrived and gone";
}

} // namespace
