/*
 * Lists the configuration's serialized fields and checks its contents at two levels. ValidateData
 * rejects unusable gun speeds, then cross-checks the ships placed in the levels against the ship
 * table. It accepts a configuration that lacks either asset, while CheckPlayable refuses one. Both
 * stop at the first problem and return it as an error.
 */
#include "game/core/game_config.h"

#include "engine/io/asset_database.h"
#include "game/level/level.h"

NB_FIELDS(WiggleAnimationProperties, NB_FIELD(playerXMaxRotation),
          NB_FIELD(playerXRotationDuration), NB_FIELD(playerZMaxRotation),
          NB_FIELD(playerZRotationDuration), NB_FIELD(enemyXMaxRotation),
          NB_FIELD(enemyXRotationDuration), NB_FIELD(enemyZMaxRotation),
          NB_FIELD(enemyZRotationDuration))

NB_FIELDS(GameConfig, NB_GROUP("Main properties:"), NB_FIELD(spawnTimerAdditionalUnitInBase),
          NB_FIELD(additionalUnitsToSpawn), NB_FIELD(flashDuration),
          NB_FIELD(holdOnGunTimeThreshold), NB_FIELD(delayBeforeResultWin),
          NB_FIELD(delayBeforeResultLose), NB_GROUP("Checkpoint properties:"),
          NB_FIELD(checkpointSpeed), NB_FIELD(checkpointActivateZPos),
          NB_FIELD(checkpointDestroyZPos), NB_FIELD(UICheckpointOffset),
          NB_FIELD(checkpointTextMovementDuration), NB_FIELD(checkpointTextYPosDistance),
          NB_FIELD(checkpointActivatedColor), NB_GROUP("Main character properties:"),
          NB_FIELD(shotDistance), NB_FIELD(playerStartShotDelay), NB_FIELD(enemyStartShotDelay),
          NB_FIELD(gunRotationToStartPositionSpeed), NB_GROUP("Wiggle animation:"),
          NB_FIELD(wiggleAnimationProperties), NB_GROUP("Enemy main properties"),
          NB_FIELD(sideShipsStartAngle), NB_FIELD(shipsToIdentityAngleSpeedMult),
          NB_GROUP("Enemy distance properties"), NB_FIELD(enemyDistanceMinSpeed),
          NB_FIELD(enemyDistanceSpeedDecreasingMult), NB_GROUP("Enemy suicide properties"),
          NB_FIELD(enemySuicideMinSpeed), NB_FIELD(enemySuicideSpeedDecreasingMult),
          NB_FIELD(enemySuicideBoomDistance), NB_FIELD(enemySuicideSideAdditionalDistance),
          NB_GROUP("Marker properties:"), NB_FIELD(markerAdditionalDelay),
          NB_FIELD(markerStartScale), NB_FIELD(markerEndScale), NB_FIELD(markerEndColor),
          NB_GROUP("Water:"), NB_FIELD(waterNormalMovementSpeed), NB_FIELD(waterSlowMovementSpeed),
          NB_FIELD(waterSpeedChangingSpeed), NB_GROUP("Bullet properties:"), NB_FIELD(bulletSpeed),
          NB_GROUP("Gun shoting speed:"), NB_FIELD(smallGunSpeed), NB_FIELD(middleGunSpeed),
          NB_FIELD(bigGunSpeed), NB_GROUP("Gun units:"), NB_FIELD(middleGunUnits),
          NB_FIELD(bigGunUnits), NB_GROUP("Running units:"), NB_FIELD(runningUnitSpeed),
          NB_FIELD(runningUnitSpawnTimer), NB_FIELD(unitPunchAnimPower),
          NB_FIELD(unitPunchAnimDuration), NB_GROUP("Player gun effects:"),
          NB_FIELD(dottedLineRotationSpeed), NB_FIELD(gunPunchAnimPower),
          NB_FIELD(gunPunchAnimDuration), NB_GROUP("Project properties:"),
          NB_FIELD(levelContainerAsset), NB_FIELD(shipData))

engine::Result<void> GameConfig::ValidateData(const GameConfig& config,
                                              const engine::JsonReader& fields) {
    // Each value is paired with its field name so that the error can point at the exact field; the
    // order here decides which bad speed is reported first.
    const std::pair<const char*, float> gunSpeeds[] = {{"smallGunSpeed", config.smallGunSpeed},
                                                       {"middleGunSpeed", config.middleGunSpeed},
                                                       {"bigGunSpeed", config.bigGunSpeed}};
    // The value is used as a divisor, so zero must not pass. Writing the test as a negated
    // comparison also rejects NaN, which a plain "value <= 0" would let through. A speed of 0.5
    // passes and plays the fire animation at 1 / 0.5 = 2 times its speed.
    for (const auto& [name, value] : gunSpeeds)
        if (!(value > 0.0f))
            return fields.Field(name).Error(
                std::string(name) + " must be greater than 0 (found " + engine::FormatFloat(value) +
                "): a gun's fire animation runs at 1 / this value of its speed");

    // The cross-check dereferences both assets, so it is skipped, as a success, when either is
    // absent.
    if (!config.levelContainerAsset || !config.shipData) return {};
    const auto& levels = config.levelContainerAsset->levels;
    for (const engine::TemplatePtr& t : levels) {
        // Declared inside the loop so that each template is read into a fresh Level, with nothing
        // carried over from the previous one.
        Level level;
        // A null entry, or one from which no Level can be read, is passed over without an error.
        if (!t || !engine::ReadComponentData(t->root, level)) continue;
        for (std::size_t i = 0; i < level.subLevels.size(); ++i)
            for (GunPlacement lane : kAllLanes) {
                const auto& ships = LineOf(level.subLevels[i], lane).ships;
                for (std::size_t j = 0; j < ships.size(); ++j) {
                    // Any container found for the kind is enough; a kind placed several times is
                    // looked up each time.
                    if (config.shipData->FindShip(ships[j].ship)) continue;
                    // The error is attached to shipData, because that table lacks the entry, while
                    // the text locates the ship that needs it. Indices count from zero: the third
                    // ship of a lane in the second sublevel reads subLevels[1] and ships[2].
                    return fields.Field("shipData")
                        .Error("ship kind \"" + std::string(engine::EnumName(ships[j].ship)) +
                               "\" is used by \"" + t->source + "\" (subLevels[" +
                               std::to_string(i) + "]." + LineFieldName(lane) + ".ships[" +
                               std::to_string(j) + "]) but the ship table \"" +
                               config.shipData->assetPath() +
                               "\" has no container for it; add one");
                }
            }
    }
    return {};
}

// Stricter than ValidateData about the two assets, but it looks only at their presence, not at
// their contents.
engine::Result<void> CheckPlayable(const GameConfig& config, const std::string& displayName) {
    // Builds the error for one absent asset; displayName is captured by reference, which is fine
    // because the lambda is used only within this call.
    auto missing = [&](const char* field, const char* what) {
        return engine::ContentError{displayName, 0, 0, std::string("fields.") + field,
                                    std::string("the configuration names no ") + what +
                                        "; the game cannot start without it"};
    };
    // The level list is tested first, so when both assets are absent only that one is named.
    if (!config.levelContainerAsset) return missing("levelContainerAsset", "level list");
    if (!config.shipData) return missing("shipData", "ship table");
    return {};
}
