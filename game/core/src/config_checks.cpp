#include "config_checks.h"

#include "engine/io/asset_database.h"
#include "game/level/level.h"

#include <string>

namespace {

// Every ship kind one level (read from `source`) puts on a lane has a container in `ships`.
engine::Result<void> CheckShipsOfLevel(const Level& level, const std::string& source,
                                       const ShipData& ships, const engine::JsonReader& fields) {
    for (std::size_t i = 0; i < level.subLevels.size(); ++i)
        for (GunPlacement lane : kAllLanes) {
            const auto& placed = LineOf(level.subLevels[i], lane).ships;
            for (std::size_t j = 0; j < placed.size(); ++j) {
                if (ships.FindShip(placed[j].ship)) continue;
                return fields.Field("shipData")
                    .Error("ship kind \"" + std::string(engine::EnumName(placed[j].ship)) +
                           "\" is used by \"" + source + "\" (subLevels[" + std::to_string(i) +
                           "]." + LineFieldName(lane) + ".ships[" + std::to_string(j) +
                           "]) but the ship table \"" + ships.assetPath() +
                           "\" has no container for it; add one");
            }
        }
    return {};
}

// The level list against the ship table, when the configuration names both. An entry with no
// level component has no ships to check.
engine::Result<void> CheckLevelListShips(const GameConfig& config,
                                         const engine::JsonReader& fields) {
    if (!config.levelContainerAsset || !config.shipData) return {};
    for (const engine::TemplatePtr& t : config.levelContainerAsset->levels) {
        Level level;
        if (!t || !engine::ReadComponentData(t->root, level)) continue;
        if (auto r = CheckShipsOfLevel(level, t->source, *config.shipData, fields); !r) return r;
    }
    return {};
}

} // namespace

engine::Result<void> ValidateGameConfig(const GameConfig& config,
                                        const engine::JsonReader& fields) {
    if (auto r = GameConfig::ValidateData(config, fields); !r) return r;
    return CheckLevelListShips(config, fields);
}
