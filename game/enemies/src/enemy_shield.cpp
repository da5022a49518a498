/*
 * Holds the hit points of a ramming ship and turns their loss into a report to the registry, for
 * the lane's next ship, and an event on which the owning ship destroys itself. Once isDead_ is
 * set, later hits are ignored.
 */
#include "game/enemies/enemy_shield.h"

#include "engine/core/game_object.h"
#include "engine/io/fields.h"
#include "game/core/game_manager.h"
#include "game/core/stage_progress_manager.h"

NB_DEFINE_COMPONENT(EnemyShield)
NB_FIELDS(EnemyShield, NB_STATE_AS(shieldRenderer_, "shieldRenderer"),
          NB_STATE_AS(isDead_, "isDead"))

void EnemyShield::OnCreate() {
    WarObject::OnCreate();
    warObjTransform_ = &transform();
    if (StageProgressManager* progress = stageProgressManager.Get()) progress->AddWarObject(this);
    shieldRenderer_ = gameObject().GetComponent<engine::MeshRenderer>();
}

void EnemyShield::MinusHP(int damage) {
    if (isDead_ || gameObject().IsDestroyRequested()) return;
    WarObject::MinusHP(damage);
    // A count falling 3, 2, 1, 0 hides the mesh at 1 and dies at 0; a hit from 2 straight to 0
    // skips this branch.
    if (unitNumber_ == 1) {
        if (engine::MeshRenderer* mesh = shieldRenderer_.Get()) mesh->SetEnabled(false);
        return;
    }
    if (unitNumber_ > 0) return;
    // Set before the events, so a hit caused by a listener cannot report the loss twice.
    isDead_ = true;
    if (StageProgressManager* progress = stageProgressManager.Get()) {
        progress->OnSpawnNewShipEvent.Invoke(gunPlacement_);
        progress->RemoveWarObject(this);
    }
    OnDestroyShieldEvent.Invoke();
}

void EnemyShield::Retire() {
    isDead_ = true;
    if (StageProgressManager* progress = stageProgressManager.Get())
        progress->RemoveWarObject(this);
}
