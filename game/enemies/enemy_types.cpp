#include "game/enemies/enemy_types.h"

#include "engine/io/type_registry.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_distance.h"
#include "game/enemies/enemy_gun.h"
#include "game/enemies/enemy_shield.h"
#include "game/enemies/enemy_suicide.h"

// Derived state shown by the state dump under its plain name (the member carries a trailing
// underscore because a read accessor of the same name exists).
#define ENEMY_STATE(member, name)                                                                  \
    ::engine::detail::MakeField<NbFieldOwner, &NbFieldOwner::member>(name,                         \
                                                                     ::engine::FieldRole::State)

NB_FIELDS(Enemy, NB_FIELD(explosionPSPrefab), ENEMY_STATE(speed_, "speed"),
          ENEMY_STATE(minSpeed_, "minSpeed"), NB_STATE(speedDecreasingMult),
          ENEMY_STATE(isTargetInRadius_, "isTargetInRadius"),
          ENEMY_STATE(targetPoint_, "targetPoint"),
          ENEMY_STATE(targetGunTransform_, "targetGunTransform"),
          ENEMY_STATE(thisTransform_, "thisTransform"))

NB_FIELDS(EnemyDistance, NB_FIELD(enemyGun), NB_FIELD(startRotationToGuns))

NB_FIELDS(EnemySuicide, NB_FIELD(shield),
          ENEMY_STATE(additionalBoomDistance_, "additionalBoomDistance"))

NB_FIELDS(EnemyGun, ENEMY_STATE(targetGun_, "targetGun"), ENEMY_STATE(isDead_, "isDead"))

NB_FIELDS(EnemyShield, ENEMY_STATE(shieldRenderer_, "shieldRenderer"),
          ENEMY_STATE(isDead_, "isDead"))

void RegisterEnemyTypes() {
    // Bases before the types that derive from them, so their fields are known.
    engine::TypeRegistry::Register<Enemy>();
    engine::TypeRegistry::Register<EnemyDistance>();
    engine::TypeRegistry::Register<EnemySuicide>();
    engine::TypeRegistry::Register<EnemyGun>();
    engine::TypeRegistry::Register<EnemyShield>();
}
