/*
 * Applies damage to a shield and keeps it registered with the stage progress manager from creation
 * until death or retirement, both of which set isDead_ so that later hits stop at the first check.
 */
#include "game/enemies/enemy_shield.h"

#include "engine/core/game_object.h"
#include "game/core/game_manager.h"
#include "game/core/stage_progress_manager.h"

NB_DEFINE_COMPONENT(EnemyShield)

void EnemyShield::OnCreate() {
    // Outside a battle (no published configuration) the shield stays inert and unregistered.
    if (!GameManager::GameConfig()) return;
    WarObject::OnCreate();
    warObjTransform_ = &transform();
    if (StageProgressManager* progress = stageProgressManager.Get()) progress->AddWarObject(this);
    shieldRenderer_ = gameObject().GetComponent<engine::MeshRenderer>();
}

void EnemyShield::MinusHP(int damage) {
    if (isDead_ || gameObject().IsDestroyRequested()) return;
    WarObject::MinusHP(damage);
    // Read after the base class has handled the hit; a drop from 2 straight to 0 skips this
    // branch.
    if (unitNumber_ == 1) {
        if (engine::MeshRenderer* mesh = shieldRenderer_.Get()) mesh->SetEnabled(false);
        return;
    }
    if (unitNumber_ > 0) return;
    // Set before the events, so a listener that hits the shield again cannot raise them twice.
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
