/*
 * Registers the plain data types of the game with the engine's type registry; GameConfig alone is
 * registered with an explicit check, ValidateGameConfig.
 */
#include "game/core/core_types.h"

#include "config_checks.h"
#include "engine/io/type_registry.h"
#include "game/data/game_config.h"
#include "game/data/game_types.h"

void RegisterCoreTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Register<GunPlacement>();
    TypeRegistry::Register<GunType>();
    TypeRegistry::Register<WaterState>();
    TypeRegistry::Register<WiggleAnimationProperties>();
    TypeRegistry::Register<GameConfig, &ValidateGameConfig>();
}
