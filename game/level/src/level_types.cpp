/*
 * Registers the level's record and component types with the type registry. ShipData and
 * LevelContainer are registered together with their checks.
 */
#include "game/level/level_types.h"

#include "engine/io/type_registry.h"
#include "game/data/level_data.h"
#include "game/level/checkpoint.h"
#include "game/level/level.h"
#include "game/level/level_spawner.h"
#include "level_checks.h"

void RegisterLevelTypes() {
    using engine::TypeRegistry;
    // The small records come first, ahead of the types built from them: Line before SubLevel,
    // ShipContainer before ShipData.
    TypeRegistry::Register<ShipData::Ships>();
    TypeRegistry::Register<ShipData::ShipContainer>();
    TypeRegistry::Register<ShipSettings>();
    TypeRegistry::Register<Line>();
    TypeRegistry::Register<SubLevel>();
    TypeRegistry::Register<PlayerShipSettings>();
    TypeRegistry::Register<ShipData, &ValidateShipData>();
    TypeRegistry::Register<LevelContainer, &ValidateLevelContainer>();
    TypeRegistry::Register<Level>();
    TypeRegistry::Register<TestLevel>();
    TypeRegistry::Register<Checkpoint>();
    TypeRegistry::Register<LevelSpawner>();
}
