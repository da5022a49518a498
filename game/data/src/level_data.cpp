/*
 * Registers the fields of the level and ship data structs under their member names and answers
 * small lookups on them. Ship lookups map a ship kind to its prefab. The lane functions map a gun
 * placement to a wave's line, that line's field name, or the player's gun flag.
 */
#include "game/data/level_data.h"

#include "engine/io/asset_database.h"
#include "engine/io/fields.h"
#include "engine/io/log.h"

NB_FIELDS(ShipData::ShipContainer, NB_FIELD(shipPrefab), NB_FIELD(ship))
NB_FIELDS(ShipData, NB_FIELD(shipContainers))
NB_FIELDS(ShipSettings, NB_FIELD(name), NB_FIELD(ship), NB_FIELD(startDelay),
          NB_FIELD(movementSpeed), NB_FIELD(HP), NB_FIELD(gunPlacement))
NB_FIELDS(Line, NB_FIELD(ships))
NB_FIELDS(SubLevel, NB_FIELD(name), NB_FIELD(playerUnits), NB_FIELD(waterState), NB_FIELD(lineLeft),
          NB_FIELD(lineCenter), NB_FIELD(lineRight))
NB_FIELDS(PlayerShipSettings, NB_FIELD(hasLeftGun), NB_FIELD(hasCenterGun), NB_FIELD(hasRightGun))
NB_FIELDS(LevelContainer, NB_FIELD(levels))

engine::TemplatePtr ShipData::FindShip(Ships ships) const {
    // Scans in list order, so if two containers hold the same ship the first one wins.
    for (const ShipContainer& c : shipContainers)
        if (c.ship == ships) return c.shipPrefab;
    return nullptr;
}

// Same scan as FindShip, but a miss is also logged; callers still have to handle null.
engine::TemplatePtr ShipData::GetShip(Ships ships) const {
    for (const ShipContainer& c : shipContainers)
        if (c.ship == ships) return c.shipPrefab;
    engine::Log::Info("ADD SHIP TO CONTAINER!!!");
    return nullptr;
}

const Line& LineOf(const SubLevel& wave, GunPlacement lane) {
    switch (lane) {
    case GunPlacement::left:
        return wave.lineLeft;
    case GunPlacement::center:
        return wave.lineCenter;
    case GunPlacement::right:
        // Right shares the final return, so a value outside the three lanes also yields lineRight.
        // The reference points into wave and must not outlive it.
        break;
    }
    return wave.lineRight;
}

// These strings must stay equal to the SubLevel member names registered above.
const char* LineFieldName(GunPlacement lane) {
    switch (lane) {
    case GunPlacement::left:
        return "lineLeft";
    case GunPlacement::center:
        return "lineCenter";
    case GunPlacement::right:
        break;
    }
    return "lineRight";
}

bool HasGun(const PlayerShipSettings& settings, GunPlacement lane) {
    switch (lane) {
    case GunPlacement::left:
        return settings.hasLeftGun;
    case GunPlacement::center:
        return settings.hasCenterGun;
    case GunPlacement::right:
        break;
    }
    return settings.hasRightGun;
}
