/*
 * Holds the content of a level and its checks. On creation a level stores its wave count and
 * places its spawner in the scene, while OnValidate relabels waves and ships by position.
 * ValidateData walks the waves lane by lane and returns the first error it meets; a ship without
 * units is merely logged. TestLevel has no data and only keeps its first child active.
 */
#include "game/level/level.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/io/fields.h"
#include "engine/io/log.h"

#include <string>

NB_DEFINE_COMPONENT(Level)
NB_DEFINE_COMPONENT(TestLevel)

NB_FIELDS(Level, NB_FIELD(levelSpawner), NB_FIELD(playerShipSettings), NB_FIELD(subLevels),
          NB_STATE(subLevelsCount))
NB_FIELDS(TestLevel)

namespace {

// Names the flag that the missing gun message quotes, so a center lane reads
// "playerShipSettings.hasCenterGun is false". The right case leaves the switch for the last
// return, which gives the function a result on every path.
const char* GunFlag(GunPlacement lane) {
    switch (lane) {
    case GunPlacement::left:
        return "hasLeftGun";
    case GunPlacement::center:
        return "hasCenterGun";
    case GunPlacement::right:
        break;
    }
    return "hasRightGun";
}

// Bounds beyond which a wave's numbers mean nothing in play.
constexpr float kMaxShipSpeed = 10000.0f;
constexpr float kMaxStartDelay = 3600.0f;
// Shared upper bound for a wave's playerUnits and a ship's HP.
constexpr std::int32_t kMaxUnits = 100000;

} // namespace

void Level::OnCreate() {
    // Taken before the spawner is created, because LevelSpawner erases waves from subLevels as
    // they are passed. A level of five waves still reports 5 when two are left.
    subLevelsCount = static_cast<std::int32_t>(subLevels.size());
    if (levelSpawner) scene().Instantiate(*levelSpawner);
}

void Level::OnValidate() {
    for (std::size_t i = 0; i < subLevels.size(); ++i) {
        SubLevel& wave = subLevels[i];
        // Labels come from the position alone and count from 1, so the wave at index 0 ends in ":
        // 1". Reordering waves renumbers them at the next pass, and whatever name was there is
        // overwritten.
        wave.name = subLevelName + ": " + std::to_string(i + 1);
        RenameShips(wave.lineLeft.ships);
        RenameShips(wave.lineCenter.ships);
        RenameShips(wave.lineRight.ships);
    }
}

void Level::RenameShips(std::vector<ShipSettings>& ships) {
    for (std::size_t j = 0; j < ships.size(); ++j)
        ships[j].name = shipName + ": " + std::to_string(j + 1);
}

// The spawner and the wave list are checked before any wave. Each reader follows the index of the
// value being tested, so the error points at the exact entry in the document.
engine::Result<void> Level::ValidateData(const Level& level, const engine::JsonReader& fields) {
    if (!level.levelSpawner)
        return fields.Field("levelSpawner")
            .Error("the level names no levelSpawner; give it the template of its spawner");
    engine::JsonReader waves = fields.Field("subLevels");
    if (level.subLevels.empty())
        return waves.Error("the level has no waves; add at least one entry to subLevels");
    for (std::size_t i = 0; i < level.subLevels.size(); ++i) {
        const SubLevel& wave = level.subLevels[i];
        engine::JsonReader waveReader = waves.Index(i);
        const std::string label = "wave " + std::to_string(i + 1);
        bool anyShip = false;
        if (wave.playerUnits < 0 || wave.playerUnits > kMaxUnits)
            return waveReader.Field("playerUnits")
                .Error("playerUnits must lie within 0.." + std::to_string(kMaxUnits) + " (found " +
                       std::to_string(wave.playerUnits) +
                       "): it is the number of units added to the player's base");
        for (GunPlacement lane : kAllLanes) {
            const std::vector<ShipSettings>& ships = LineOf(wave, lane).ships;
            engine::JsonReader lineReader = waveReader.Field(LineFieldName(lane));
            // An empty lane needs no gun; only a lane with ships does.
            if (!ships.empty() && !HasGun(level.playerShipSettings, lane))
                return lineReader.Error(
                    label + " sends " + std::to_string(ships.size()) + " ship(s) down the " +
                    std::string(engine::EnumName(lane)) + " lane, but the level has no " +
                    std::string(engine::EnumName(lane)) + " gun (playerShipSettings." +
                    GunFlag(lane) + " is false); move the ships or give the level that gun");
            for (std::size_t j = 0; j < ships.size(); ++j) {
                anyShip = true;
                const ShipSettings& ship = ships[j];
                engine::JsonReader shipReader = lineReader.Field("ships").Index(j);
                // The negated comparison also refuses NaN, which "movementSpeed <= 0" would let
                // through. Travel takes distance / speed: 500 units at speed 50 last 10 seconds,
                // and at speed 0 they never end.
                if (!(ship.movementSpeed > 0.0f))
                    return shipReader.Field("movementSpeed")
                        .Error("movementSpeed must be greater than 0 (found " +
                               engine::FormatFloat(ship.movementSpeed) +
                               "): the ship would never arrive, and its lane marker and its "
                               "turn last (distance / speed) seconds");
                if (!(ship.movementSpeed <= kMaxShipSpeed))
                    return shipReader.Field("movementSpeed")
                        .Error("movementSpeed must be at most " +
                               engine::FormatFloat(kMaxShipSpeed) + " units per second (found " +
                               engine::FormatFloat(ship.movementSpeed) + ")");
                // Both ends are allowed, so 0 and 3600 pass, while NaN fails both comparisons and
                // is refused.
                if (!(ship.startDelay >= 0.0f && ship.startDelay <= kMaxStartDelay))
                    return shipReader.Field("startDelay")
                        .Error("startDelay must lie within 0.0.." +
                               engine::FormatFloat(kMaxStartDelay) + " seconds (found " +
                               engine::FormatFloat(ship.startDelay) +
                               "): it is how long the ship waits before it sets off");
                if (ship.HP > kMaxUnits)
                    return shipReader.Field("HP").Error("HP must be at most " +
                                                        std::to_string(kMaxUnits) + " (found " +
                                                        std::to_string(ship.HP) + ")");
                // A ship without units loads (it falls to the first shot) but is rarely meant.
                if (ship.HP <= 0)
                    engine::Log::Warning(
                        shipReader.Field("HP")
                            .Error("HP is " + std::to_string(ship.HP) +
                                   ": the ship has no units and falls to the first shot")
                            .ToString());
            }
        }
        // anyShip starts anew with each wave and covers its three lanes together, so one ship in
        // one lane is enough.
        if (!anyShip)
            return waveReader.Error(label + " has no ship in any lane, so it could never end; "
                                            "add a ship or remove the wave");
    }
    return {};
}

void TestLevel::OnUpdate() {
    engine::Transform& t = transform();
    const std::size_t n = t.childCount();
    // Runs at every update, so a change to a child's active state lasts until the next one at
    // most. With three children, child 0 is on and 1 and 2 are off.
    for (std::size_t i = 0; i < n; ++i)
        t.GetChild(i).gameObject().SetActive(i == 0);
}
