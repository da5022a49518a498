#pragma once
// Level data: the waves of a level and the ships of each lane, the level list and the ship
// table. These are plain records read from level templates and data assets; at run time the
// level in play is a fresh copy of its template, and the spawner consumes its lists as it
// spawns, so the copy's data is mutable state thrown away with the scene.

#include "engine/core/template.h"
#include "engine/io/data_asset.h"
#include "engine/io/field_table_fwd.h"
#include "engine/io/json_document.h"
#include "game/data/game_types.h"

#include <cstdint>
#include <string>
#include <vector>

/// The table from enemy ship kind to ship template (data asset "_ShipData").
class ShipData : public engine::DataAsset {
public:
    static constexpr const char* kMenuEntry = "Data/ShipData";
    static constexpr const char* kDefaultName = "_ShipData";

    /// Kinds of enemy ship; which behaviour a kind gets is decided by its template.
    enum class Ships : std::int32_t { Ship_1 = 0, ShipSuicide_1 = 1, ShipSlow_1 = 2 };

    /// One entry of the table: the template serving one kind.
    struct ShipContainer {
        engine::TemplatePtr shipPrefab;
        Ships ship = Ships::Ship_1;
    };

    std::vector<ShipContainer> shipContainers;

    /// The template of the first container serving `ships`, in table order; when none does,
    /// logs "ADD SHIP TO CONTAINER!!!" and returns null.
    engine::TemplatePtr GetShip(Ships ships) const;
    /// As GetShip, without the log line (for checks made while loading).
    engine::TemplatePtr FindShip(Ships ships) const;
};

NB_ENUM(ShipData::Ships, Ship_1, ShipSuicide_1, ShipSlow_1)

/// One enemy ship of a lane. `name` is an editor label ("Ship: 3") kept right by the level
/// formatter; `gunPlacement` is overwritten by the spawner with the lane of the list holding the
/// entry, so the authored value is never used.
struct ShipSettings {
    std::string name = "Ship";
    ShipData::Ships ship = ShipData::Ships::Ship_1;
    float startDelay = 3.5f;    ///< seconds the ship waits after it is created
    float movementSpeed = 2.0f; ///< world units per second toward its target point
    std::int32_t HP = 5;        ///< units given to the ship's gun or shield
    GunPlacement gunPlacement = GunPlacement::left;
};

/// The ships of one lane, in the order in which they come; one at a time is on the water.
struct Line {
    std::vector<ShipSettings> ships;
};

/// One wave. `name` is an editor label ("Sub Level: 1") kept right by the level formatter.
struct SubLevel {
    std::string name = "SubLevel";
    std::int32_t playerUnits = 0; ///< units added to the player's base when the wave starts
    WaterState waterState = WaterState::normal;
    Line lineLeft;
    Line lineCenter;
    Line lineRight;
};

/// Which of the player's guns take part in a level.
struct PlayerShipSettings {
    bool hasLeftGun = true;
    bool hasCenterGun = true;
    bool hasRightGun = true;
};

/// The ordered list of level templates the game plays through (data asset "_Levels").
class LevelContainer : public engine::DataAsset {
public:
    static constexpr const char* kMenuEntry = "Data/LevelContainer";
    static constexpr const char* kDefaultName = "_Levels";

    std::vector<engine::TemplatePtr> levels;
};

/// The lane list of a wave for `lane`.
const Line& LineOf(const SubLevel& wave, GunPlacement lane);
/// Name of a wave's lane list field for `lane` ("lineLeft", "lineCenter", "lineRight").
const char* LineFieldName(GunPlacement lane);
/// True when the level's player ship has its gun in `lane`.
bool HasGun(const PlayerShipSettings& settings, GunPlacement lane);

NB_DECLARE_FIELDS(ShipData)
NB_DECLARE_FIELDS(ShipData::ShipContainer)
NB_DECLARE_FIELDS(ShipSettings)
NB_DECLARE_FIELDS(Line)
NB_DECLARE_FIELDS(SubLevel)
NB_DECLARE_FIELDS(PlayerShipSettings)
NB_DECLARE_FIELDS(LevelContainer)
