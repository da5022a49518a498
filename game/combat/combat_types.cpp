/*
 * Builds the field tables of the combat types and registers those types for use in documents.
 * Plain NB_FIELD entries stand beside state entries, which expose values the objects work out
 * while running. The tables take the addresses of private members too, such as Bullet's speed_,
 * which is why the classes declare NB_FIELDS_FRIEND. RegisterCombatTypes must run after
 * RegisterCoreTypes, which supplies the shared enumerations.
 */
#include "game/combat/combat_types.h"

#include "engine/io/type_registry.h"
#include "game/combat/bullet.h"
#include "game/combat/gun.h"
#include "game/combat/gun_fire_and_animation.h"
#include "game/combat/player_gun.h"
#include "game/combat/war_object.h"

// Derived state shown by the state dump under its plain name (the member carries a trailing
// underscore because a read accessor of the same name exists).
#define COMBAT_STATE(member, name)                                                                 \
    ::engine::detail::MakeField<NbFieldOwner, &NbFieldOwner::member>(name,                         \
                                                                     ::engine::FieldRole::State)

// The quoted name is passed separately from the member, so renaming a member leaves the dump's
// name as it was, and the two have to be kept matched by hand.
NB_FIELDS(WarObject, NB_FIELD(unitNumberText), COMBAT_STATE(gunPlacement_, "gunPlacement"),
          COMBAT_STATE(warObjTransform_, "warObjTransform"),
          COMBAT_STATE(unitNumber_, "unitNumber"))

NB_FIELDS(Gun, NB_FIELD(thisGun), NB_FIELD(inverseShotingRotation),
          COMBAT_STATE(targetWarObject_, "targetWarObject"),
          COMBAT_STATE(canRotateToTarget_, "canRotateToTarget"),
          COMBAT_STATE(lookAtTarget_, "lookAtTarget"), NB_STATE(shotDistance),
          NB_STATE(rotationTimer), NB_STATE(rotationKoef),
          COMBAT_STATE(startRotation_, "startRotation"), NB_STATE(rotationSpeed),
          COMBAT_STATE(shotingSpeed_, "shotingSpeed"), COMBAT_STATE(isShoting_, "isShoting"))

NB_FIELDS(PlayerGun, NB_FIELD(playerGunPlacement), NB_FIELD(dottedLine),
          COMBAT_STATE(unitsRunning_, "unitsRunning"), NB_FIELD(explosionPSPrefab),
          NB_FIELD(middleGunObj), NB_FIELD(bigGunObj), COMBAT_STATE(gunType_, "gunType"))

NB_FIELDS(GunFireAndAnimation, NB_FIELD(fireTransforms), NB_FIELD(gunSkinnedMeshRenderer),
          NB_FIELD(bulletPrefab), COMBAT_STATE(fireIndex_, "fireIndex"))

NB_FIELDS(Bullet, COMBAT_STATE(speed_, "speed"), NB_FIELD(damage), NB_FIELD(explosionPSPrefab),
          COMBAT_STATE(isSpawnedExplosion_, "isSpawnedExplosion"),
          COMBAT_STATE(targetPos_, "targetPos"))

void RegisterCombatTypes() {
    // Bases before the types that derive from them, so their fields are known.
    engine::TypeRegistry::Register<WarObject>();
    engine::TypeRegistry::Register<Gun>();
    engine::TypeRegistry::Register<PlayerGun>();
    // This type and Bullet derive directly from engine::Component, so neither depends on the
    // registrations above.
    engine::TypeRegistry::Register<GunFireAndAnimation>();
    engine::TypeRegistry::Register<Bullet>();
}
