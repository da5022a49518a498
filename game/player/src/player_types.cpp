/*
 * Enters the player ship's four component types in the type registry; RegisterGameTypes calls this
 * after the engine, level and combat registrations.
 */
#include "game/player/player_types.h"

#include "engine/io/type_registry.h"
#include "game/player/dotted_line.h"
#include "game/player/player.h"
#include "game/player/player_ship_base.h"
#include "game/player/unit.h"

void RegisterPlayerTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Register<Player>();
    TypeRegistry::Register<PlayerShipBase>();
    TypeRegistry::Register<Unit>();
    TypeRegistry::Register<DottedLine>();
}
