#include "game/registration/game_registration.h"

#include "engine/types/engine_types.h"

#include "game/analytics/analytics_registration.h"
#include "game/combat/combat_types.h"
#include "game/core/core_types.h"
#include "game/core/flow_types.h"
#include "game/enemies/enemy_types.h"
#include "game/level/level_types.h"
#include "game/player/player_types.h"
#include "game/ui/ui_types.h"
#include "game/world/world_types.h"

void RegisterGameTypes() {
    // Engine types first: game types hold engine records, and documents use engine components.
    engine::RegisterEngineTypes();
    // Each subsystem adds its registration call here.
    RegisterCoreTypes();
    RegisterLevelTypes();
    RegisterFlowTypes();
    RegisterCombatTypes();
    RegisterPlayerTypes();
    RegisterEnemyTypes();
    RegisterUiTypes();
    RegisterWorldTypes();
    RegisterAnalyticsTypes();
}
