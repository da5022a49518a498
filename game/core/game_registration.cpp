/*
 * Registers the game's types through one call per subsystem.
 */
#include "game/core/game_registration.h"

#include "game/combat/combat_types.h"
#include "game/core/core_types.h"
#include "game/core/flow_types.h"
#include "game/level/level_types.h"
#include "game/player/player_types.h"

void RegisterGameTypes() {
    // Each subsystem adds its registration call here.
    RegisterCoreTypes();
    // The configuration types registered just before refer to tables from this call.
    RegisterLevelTypes();
    RegisterFlowTypes();
    RegisterCombatTypes();
    RegisterPlayerTypes();
}
