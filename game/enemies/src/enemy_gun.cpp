#include "game/enemies/enemy_gun.h"

#include "engine/core/game_object.h"
#include "engine/io/fields.h"
#include "game/combat/gun_fire_and_animation.h"
#include "game/combat/player_gun.h"
#include "game/core/game_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/data/game_config.h"

NB_DEFINE_COMPONENT(EnemyGun)
NB_FIELDS(EnemyGun, NB_STATE_AS(targetGun_, "targetGun"), NB_STATE_AS(isDead_, "isDead"))

void EnemyGun::OnCreate() {
    Gun::OnCreate();
    if (StageProgressManager* progress = stageProgressManager.Get()) progress->AddWarObject(this);
    rotationTimer = gameConfig->enemyStartShotDelay;
}

void EnemyGun::SetTargetGun() {
    StageProgressManager* progress = stageProgressManager.Get();
    targetWarObject_ = progress ? progress->GetPlayerGun(gunPlacement_) : nullptr;
}

void EnemyGun::CheckIfCanRotateToTarget() {
    Gun::CheckIfCanRotateToTarget();
    if (!canRotateToTarget_) return;
    WarObject* target = targetWarObject_.Get();
    targetGun_ = target ? target->gameObject().GetComponent<Gun>() : nullptr;
    Gun* gun = targetGun_.Get();
    if (!gun) return;
    shotingSpeed_ = gun->shotingSpeed();
    // A pace of zero would stall the animation for ever; the configuration keeps gun paces
    // positive, and a gun without one keeps its animation's own speed.
    if (shotingSpeed_ > 0)
        if (GunFireAndAnimation* fire = gunFireAndAnimation_.Get())
            fire->SetAnimationShotingSpeed(shotingSpeed_);
}

void EnemyGun::MinusHP(int damage) {
    // Several bullets can reach the gun in the frame of its death, while its ship's removal is
    // still pending; the spawner must hear of the ship's loss once.
    if (isDead_ || gameObject().IsDestroyRequested()) return;
    Gun::MinusHP(damage);
    if (unitNumber_ > 0) return;
    isDead_ = true;
    if (StageProgressManager* progress = stageProgressManager.Get()) {
        progress->OnSpawnNewShipEvent.Invoke(gunPlacement_);
        progress->RemoveWarObject(this);
    }
    OnDestroyGunEvent.Invoke();
}
