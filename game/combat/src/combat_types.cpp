#include "game/combat/combat_types.h"

#include "engine/io/type_registry.h"
#include "game/combat/bullet.h"
#include "game/combat/gun.h"
#include "game/combat/gun_danger.h"
#include "game/combat/gun_fire_and_animation.h"
#include "game/combat/player_gun.h"
#include "game/combat/war_object.h"

void RegisterCombatTypes() {
    // Bases before the types that derive from them, so their fields are known.
    engine::TypeRegistry::Register<WarObject>();
    engine::TypeRegistry::Register<Gun>();
    engine::TypeRegistry::Register<PlayerGun>();
    engine::TypeRegistry::Register<GunDanger>();
    engine::TypeRegistry::Register<GunFireAndAnimation>();
    engine::TypeRegistry::Register<Bullet>();
}
