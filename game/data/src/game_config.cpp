/*
 * Ties the tuning record to its document fields and checks the values it was given. ValidateData
 * runs four checks in turn and stops at the first error. The rocking and the general tuning values
 * go through CheckBounds as rows of name, value and limits; unit counts and gun speeds have loops
 * of their own, because they are whole numbers in one case and must exclude 0 in the other.
 * CheckPlayable is a separate step that asks for the level list and the ship table, which
 * ValidateData does not require.
 */
#include "game/data/game_config.h"

#include "engine/io/asset_database.h"
#include "engine/io/fields.h"

#include <initializer_list>
#include <string>

// The checks below repeat these field names as plain strings, and the compiler does not compare
// the two. A renamed field has to be changed in both places, or its error will point at a name the
// document does not have.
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

namespace {

// Bounds a value must keep to mean anything in play: no negative durations (tweens and timers
// cannot run backwards), no negative or absurd speeds and sizes, distances within the world.
constexpr float kMaxSeconds = 3600.0f;
// Caps more than plain speeds: the turn duration multiplier, the rates per second, the dotted
// line's turn rate and the gun speeds use it too.
constexpr float kMaxSpeed = 10000.0f;
// Serves as a limit on both sides for positions, which may be negative (checkpointDestroyZPos is
// -3 by default), and as an upper limit alone for lengths such as shotDistance.
constexpr float kMaxDistance = 1.0e6f;
// Scale factors run from 0 to this; punch sizes may be negative and run from minus this to plus
// this.
constexpr float kMaxScale = 1000.0f;
// The limit itself is allowed: 100000 units pass and 100001 are refused.
constexpr std::int32_t kMaxUnits = 100000;

// One row of a bounds check. The value is a copy, but the two texts are only pointed at, so they
// must outlive the check; string literals do.
struct FloatBound {
    const char* name;
    float value;
    // Both limits belong to the allowed range, so a duration of exactly 0 or exactly 3600 passes.
    float min;
    float max;
    // Ends the error message after "it is", so it has to read as a noun phrase, such as "a speed".
    const char* meaning;
};

// Returns the error of the first row that is out of range, so the order of the rows decides which
// of several faults is reported. `fields` must be the reader of the object that directly holds the
// named fields.
engine::Result<void> CheckBounds(const engine::JsonReader& fields,
                                 std::initializer_list<FloatBound> bounds) {
    // The test asks whether the value is inside and negates the answer, so that NaN is refused:
    // each comparison with NaN is false, which makes the negation true. Testing for below min or
    // above max instead would let NaN through. For example, -0.1 against 0..3600 fails the first
    // comparison, and infinity fails the second.
    for (const FloatBound& b : bounds)
        if (!(b.value >= b.min && b.value <= b.max))
            return fields.Field(b.name).Error(
                std::string(b.name) + " must lie within " + engine::FormatFloat(b.min) + ".." +
                engine::FormatFloat(b.max) + " (found " + engine::FormatFloat(b.value) +
                "): it is " + b.meaning);
    return {};
}

// Shared endings for the error messages; rows with a rarer meaning write theirs in place.
const char* const kSeconds = "a duration in seconds";
const char* const kSpeed = "a speed";
const char* const kPlace = "a distance or position in world or UI units";
const char* const kAngle = "an angle in degrees";

// The ships' rocking: swing sizes in degrees, swing durations in seconds.
engine::Result<void> CheckWiggleAnimation(const WiggleAnimationProperties& w,
                                          const engine::JsonReader& fields) {
    // The reader steps into the nested object here, so an error names a field such as
    // playerXMaxRotation under wiggleAnimationProperties and not at the top level. Swings may be
    // negative, durations may not.
    return CheckBounds(
        fields.Field("wiggleAnimationProperties"),
        {{"playerXMaxRotation", w.playerXMaxRotation, -180.0f, 180.0f, kAngle},
         {"playerXRotationDuration", w.playerXRotationDuration, 0.0f, kMaxSeconds, kSeconds},
         {"playerZMaxRotation", w.playerZMaxRotation, -180.0f, 180.0f, kAngle},
         {"playerZRotationDuration", w.playerZRotationDuration, 0.0f, kMaxSeconds, kSeconds},
         {"enemyXMaxRotation", w.enemyXMaxRotation, -180.0f, 180.0f, kAngle},
         {"enemyXRotationDuration", w.enemyXRotationDuration, 0.0f, kMaxSeconds, kSeconds},
         {"enemyZMaxRotation", w.enemyZMaxRotation, -180.0f, 180.0f, kAngle},
         {"enemyZRotationDuration", w.enemyZRotationDuration, 0.0f, kMaxSeconds, kSeconds}});
}

// Every other timing, speed, distance and scale, in the order the fields are declared.
engine::Result<void> CheckTuningValues(const GameConfig& c, const engine::JsonReader& fields) {
    // A float field added to the record gets no bounds until it has a row here. The three gun
    // speeds are left to CheckGunSpeeds. Whether the lower limit is 0 or negative is chosen per
    // field: checkpointDestroyZPos is a position and may be below 0, while
    // enemySuicideBoomDistance is a length and may not. markerAdditionalDelay is limited as a
    // distance despite its name, because it is divided by a movement speed to give seconds.
    return CheckBounds(
        fields,
        {{"spawnTimerAdditionalUnitInBase", c.spawnTimerAdditionalUnitInBase, 0.0f, kMaxSeconds,
          kSeconds},
         {"flashDuration", c.flashDuration, 0.0f, kMaxSeconds, kSeconds},
         {"holdOnGunTimeThreshold", c.holdOnGunTimeThreshold, 0.0f, kMaxSeconds, kSeconds},
         {"delayBeforeResultWin", c.delayBeforeResultWin, 0.0f, kMaxSeconds, kSeconds},
         {"delayBeforeResultLose", c.delayBeforeResultLose, 0.0f, kMaxSeconds, kSeconds},
         {"checkpointSpeed", c.checkpointSpeed, 0.0f, kMaxSpeed, kSpeed},
         {"checkpointActivateZPos", c.checkpointActivateZPos, -kMaxDistance, kMaxDistance, kPlace},
         {"checkpointDestroyZPos", c.checkpointDestroyZPos, -kMaxDistance, kMaxDistance, kPlace},
         {"UICheckpointOffset", c.UICheckpointOffset, -kMaxDistance, kMaxDistance, kPlace},
         {"checkpointTextMovementDuration", c.checkpointTextMovementDuration, 0.0f, kMaxSeconds,
          kSeconds},
         {"checkpointTextYPosDistance", c.checkpointTextYPosDistance, -kMaxDistance, kMaxDistance,
          kPlace},
         {"shotDistance", c.shotDistance, 0.0f, kMaxDistance, kPlace},
         {"playerStartShotDelay", c.playerStartShotDelay, 0.0f, kMaxSeconds, kSeconds},
         {"enemyStartShotDelay", c.enemyStartShotDelay, 0.0f, kMaxSeconds, kSeconds},
         {"gunRotationToStartPositionSpeed", c.gunRotationToStartPositionSpeed, 0.0f, kMaxSpeed,
          kSpeed},
         {"sideShipsStartAngle", c.sideShipsStartAngle, -360.0f, 360.0f, kAngle},
         {"shipsToIdentityAngleSpeedMult", c.shipsToIdentityAngleSpeedMult, 0.0f, kMaxSpeed,
          "a multiplier of a turn's duration"},
         {"enemyDistanceMinSpeed", c.enemyDistanceMinSpeed, 0.0f, kMaxSpeed, kSpeed},
         {"enemyDistanceSpeedDecreasingMult", c.enemyDistanceSpeedDecreasingMult, 0.0f, kMaxSpeed,
          "a rate per second"},
         {"enemySuicideMinSpeed", c.enemySuicideMinSpeed, 0.0f, kMaxSpeed, kSpeed},
         {"enemySuicideSpeedDecreasingMult", c.enemySuicideSpeedDecreasingMult, 0.0f, kMaxSpeed,
          "a rate per second"},
         {"enemySuicideBoomDistance", c.enemySuicideBoomDistance, 0.0f, kMaxDistance, kPlace},
         {"enemySuicideSideAdditionalDistance", c.enemySuicideSideAdditionalDistance, -kMaxDistance,
          kMaxDistance, kPlace},
         {"markerAdditionalDelay", c.markerAdditionalDelay, 0.0f, kMaxDistance,
          "a distance the marker's run is lengthened by"},
         {"markerStartScale", c.markerStartScale, 0.0f, kMaxScale, "a scale factor"},
         {"markerEndScale", c.markerEndScale, 0.0f, kMaxScale, "a scale factor"},
         {"waterNormalMovementSpeed", c.waterNormalMovementSpeed, 0.0f, kMaxSpeed, kSpeed},
         {"waterSlowMovementSpeed", c.waterSlowMovementSpeed, 0.0f, kMaxSpeed, kSpeed},
         {"waterSpeedChangingSpeed", c.waterSpeedChangingSpeed, 0.0f, kMaxSpeed, kSpeed},
         {"bulletSpeed", c.bulletSpeed, 0.0f, kMaxSpeed, kSpeed},
         {"runningUnitSpeed", c.runningUnitSpeed, 0.0f, kMaxSpeed, kSpeed},
         {"runningUnitSpawnTimer", c.runningUnitSpawnTimer, 0.0f, kMaxSeconds, kSeconds},
         {"unitPunchAnimPower", c.unitPunchAnimPower, -kMaxScale, kMaxScale, "a punch size"},
         {"unitPunchAnimDuration", c.unitPunchAnimDuration, 0.0f, kMaxSeconds, kSeconds},
         {"dottedLineRotationSpeed", c.dottedLineRotationSpeed, -kMaxSpeed, kMaxSpeed,
          "a turn rate in degrees per second"},
         {"gunPunchAnimPower", c.gunPunchAnimPower, -kMaxScale, kMaxScale, "a punch size"},
         {"gunPunchAnimDuration", c.gunPunchAnimDuration, 0.0f, kMaxSeconds, kSeconds}});
}

// The unit counts: units per reinforcement and the middle and big guns' units.
engine::Result<void> CheckUnitCounts(const GameConfig& c, const engine::JsonReader& fields) {
    // Kept as integers and not put through FloatBound: a float holds whole numbers exactly only up
    // to 16777216, so a larger faulty count could be reported with the wrong digits.
    const std::pair<const char*, std::int32_t> counts[] = {
        {"additionalUnitsToSpawn", c.additionalUnitsToSpawn},
        {"middleGunUnits", c.middleGunUnits},
        {"bigGunUnits", c.bigGunUnits}};
    // 0 is a valid count, while -1 is refused. The first bad entry in table order is the one
    // reported.
    for (const auto& [name, value] : counts)
        if (value < 0 || value > kMaxUnits)
            return fields.Field(name).Error(std::string(name) + " must lie within 0.." +
                                            std::to_string(kMaxUnits) + " (found " +
                                            std::to_string(value) + "): it is a number of units");
    return {};
}

// The guns' fire speeds: a fire animation runs at 1 / its gun's value, so each is above 0.
engine::Result<void> CheckGunSpeeds(const GameConfig& c, const engine::JsonReader& fields) {
    // CheckBounds cannot express this rule, since it includes its lower limit: a minimum of 0
    // would accept 0, and the fire animation would then divide by zero.
    const std::pair<const char*, float> gunSpeeds[] = {{"smallGunSpeed", c.smallGunSpeed},
                                                       {"middleGunSpeed", c.middleGunSpeed},
                                                       {"bigGunSpeed", c.bigGunSpeed}};
    // The negated comparison also catches NaN, so 0, -0.5 and NaN all get the first message. A
    // value of 10000 passes and 10001 gets the second. With the defaults, bigGunSpeed 0.5 means an
    // animation at 1 / 0.5 = 2 times its speed, and middleGunSpeed 0.8 means 1.25 times.
    for (const auto& [name, value] : gunSpeeds)
        if (!(value > 0.0f))
            return fields.Field(name).Error(
                std::string(name) + " must be greater than 0 (found " + engine::FormatFloat(value) +
                "): a gun's fire animation runs at 1 / this value of its speed");
        else if (!(value <= kMaxSpeed))
            return fields.Field(name).Error(std::string(name) + " must be at most " +
                                            engine::FormatFloat(kMaxSpeed) + " (found " +
                                            engine::FormatFloat(value) + ")");
    return {};
}

} // namespace

// One concern after the other, in this order: a configuration with several faults reports the
// first of them.
engine::Result<void> GameConfig::ValidateData(const GameConfig& config,
                                              const engine::JsonReader& fields) {
    // Receives the nested record but the reader of the whole configuration, because the check
    // steps into the nested field itself.
    if (auto r = CheckWiggleAnimation(config.wiggleAnimationProperties, fields); !r) return r;
    if (auto r = CheckTuningValues(config, fields); !r) return r;
    if (auto r = CheckUnitCounts(config, fields); !r) return r;
    // Reached only when the three checks before it passed, so its result stands for the whole
    // record.
    return CheckGunSpeeds(config, fields);
}

// Looks only at whether both assets are named, not at what they hold. A level list with no entries
// passes here and is reported later, when GameManager::SelectLevel looks for a level.
engine::Result<void> CheckPlayable(const GameConfig& config, const std::string& displayName) {
    // No JsonReader is available at this point, so the error is put together by hand, with
    // displayName as its source and a path such as "fields.shipData". The lambda gives back a bare
    // ContentError, which the returns below turn into a failed Result.
    auto missing = [&](const char* field, const char* what) {
        return engine::ContentError{displayName, 0, 0, std::string("fields.") + field,
                                    std::string("the configuration names no ") + what +
                                        "; the game cannot start without it"};
    };
    // Tested first, so a configuration that names neither asset reports only the level list.
    if (!config.levelContainerAsset) return missing("levelContainerAsset", "level list");
    if (!config.shipData) return missing("shipData", "ship table");
    return {};
}
