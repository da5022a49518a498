#include "game/enemies/enemy_types.h"

#include "engine/io/type_registry.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_distance.h"
#include "game/enemies/enemy_gun.h"
#include "game/enemies/enemy_shield.h"
#include "game/enemies/enemy_suicide.h"

void RegisterEnemyTypes() {
    // Bases before the types that derive from them, so their fields are known.
    engine::TypeRegistry::Register<Enemy>();
    engine::TypeRegistry::Register<EnemyDistance>();
    engine::TypeRegistry::Register<EnemySuicide>();
    engine::TypeRegistry::Register<EnemyGun>();
    engine::TypeRegistry::Register<EnemyShield>();
}
