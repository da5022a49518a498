#pragma once
// The game's tuning record: every timing, speed, distance, threshold and colour the battle, the
// ship, the enemies, the water and the HUD use, and the two tables the game is built from (the
// level list and the ship table). It is the data asset "_GameConfig" ({"kind": "asset", "type":
// "GameConfig", ...}), published read-only through the game manager; nothing changes it during
// play. The defaults below are what a new configuration holds (`navalbattle assets new
// GameConfig`). Units: seconds, world units, degrees; colours RGBA in 0..1.
//
// Fields are declared in editor groups; the field table keeps each group's header on the group's
// first field, and tools write the fields in this order. Documents stay flat: the groups are not
// objects of their own in the JSON.

#include "engine/core/math.h"
#include "engine/io/data_asset.h"
#include "engine/io/field_table_fwd.h"
#include "engine/io/json_document.h"
#include "game/data/level_data.h"

#include <cstdint>
#include <memory>

/// Idle rocking of ships on the water: each swing's size in degrees and duration in seconds,
/// about X (pitch) and Z (roll), for the player's ship and then for enemy ships.
struct WiggleAnimationProperties {
    float playerXMaxRotation = 3.0f;
    float playerXRotationDuration = 1.0f;
    float playerZMaxRotation = 3.0f;
    float playerZRotationDuration = 0.5f;

    float enemyXMaxRotation = 3.0f;
    float enemyXRotationDuration = 1.0f;
    float enemyZMaxRotation = 3.0f;
    float enemyZRotationDuration = 0.5f;
};

class GameConfig : public engine::DataAsset {
public:
    static constexpr const char* kMenuEntry = "Data/GameConfig";
    static constexpr const char* kDefaultName = "_GameConfig";

    // Main properties:
    float spawnTimerAdditionalUnitInBase = 5.0f; ///< s between automatic base reinforcements
    std::int32_t additionalUnitsToSpawn = 1;     ///< units per reinforcement
    float flashDuration = 0.15f;                 ///< s, each half of a white flash
    float holdOnGunTimeThreshold = 0.5f;         ///< s before a press counts as holding
    float delayBeforeResultWin = 0.5f;           ///< s from a won decision to the level end
    float delayBeforeResultLose = 0.5f;          ///< s from a lost decision to the level end

    // Checkpoint properties:
    float checkpointSpeed = 4.0f;                ///< units/s toward -Z
    float checkpointActivateZPos = 2.0f;         ///< world Z where a line activates
    float checkpointDestroyZPos = -3.0f;         ///< world Z where an active line is removed
    float UICheckpointOffset = 80.0f;            ///< UI units between progress points
    float checkpointTextMovementDuration = 2.0f; ///< s of the banner's rise and fade
    float checkpointTextYPosDistance = 300.0f;   ///< UI units the banner rises
    engine::Color checkpointActivatedColor{0, 0, 0, 0};

    // Main character properties:
    float shotDistance = 2.0f;                     ///< units; engagement range of the lanes
    float playerStartShotDelay = 1.0f;             ///< s of a player gun's aiming turn
    float enemyStartShotDelay = 2.0f;              ///< s of an enemy gun's aiming turn
    float gunRotationToStartPositionSpeed = 50.0f; ///< degrees/s back to rest

    // Wiggle animation:
    WiggleAnimationProperties wiggleAnimationProperties;

    // Enemy main properties
    float sideShipsStartAngle = 20.0f;          ///< degrees of yaw of side-lane distance ships
    float shipsToIdentityAngleSpeedMult = 2.0f; ///< turn duration = this / speed

    // Enemy distance properties
    float enemyDistanceMinSpeed = 0.5f;
    float enemyDistanceSpeedDecreasingMult = 1.2f; ///< per second

    // Enemy suicide properties
    float enemySuicideMinSpeed = 0.5f;
    float enemySuicideSpeedDecreasingMult = 1.2f;    ///< per second
    float enemySuicideBoomDistance = 1.0f;           ///< units
    float enemySuicideSideAdditionalDistance = 0.4f; ///< units, side lanes only

    // Marker properties:
    float markerAdditionalDelay = 8.0f; ///< marker runs startDelay + this / movementSpeed s
    float markerStartScale = 0.4f;
    float markerEndScale = 1.8f;
    engine::Color markerEndColor{1, 0, 0, 1};

    // Water:
    float waterNormalMovementSpeed = 0.6f;
    float waterSlowMovementSpeed = 0.01f;
    float waterSpeedChangingSpeed = 1.5f;

    // Bullet properties:
    float bulletSpeed = 20.0f; ///< units/s

    // Gun shoting speed: (the fire animation runs at 1 / this of its speed; must be positive)
    float smallGunSpeed = 1.0f;
    float middleGunSpeed = 0.8f;
    float bigGunSpeed = 0.5f;

    // Gun units:
    std::int32_t middleGunUnits = 10;
    std::int32_t bigGunUnits = 20;

    // Running units:
    float runningUnitSpeed = 1.0f;      ///< path units/s
    float runningUnitSpawnTimer = 0.2f; ///< s between units leaving the base
    float unitPunchAnimPower = 0.5f;
    float unitPunchAnimDuration = 0.3f;

    // Player gun effects:
    float dottedLineRotationSpeed = 80.0f; ///< degrees/s
    float gunPunchAnimPower = 0.1f;
    float gunPunchAnimDuration = 0.3f;

    // Project properties:
    std::shared_ptr<const LevelContainer> levelContainerAsset;
    std::shared_ptr<const ShipData> shipData;

    /// The bounds of the rocking, of every timing, speed, distance and scale, of the unit
    /// counts, and positive gun speeds, in that order. The level list's ships are checked
    /// against the ship table on the play floor (ValidateGameConfig), which runs this first.
    static engine::Result<void> ValidateData(const GameConfig& config,
                                             const engine::JsonReader& fields);
};

/// What the game needs of its configuration beyond a clean load: a level list and a ship table.
/// The error names `displayName` (the configuration's file).
engine::Result<void> CheckPlayable(const GameConfig& config, const std::string& displayName);

NB_DECLARE_FIELDS(WiggleAnimationProperties)
NB_DECLARE_FIELDS(GameConfig)
