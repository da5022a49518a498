/*
 * Drives a line across the water that starts the next wave at one Z point and disappears at a
 * later one. OnCreate reads the speed and both points and keeps the line still until Activate
 * enables it. OnUpdate then moves it, and isActivated_ selects which point it is tested against. A
 * restored line begins with that flag set, so it skips ActivateCheckpoint and only waits for
 * removal.
 */
#include "game/level/checkpoint.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/io/fields.h"
#include "game/core/game_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/data/game_config.h"
#include "game/level/level_spawner.h"

NB_DEFINE_COMPONENT(Checkpoint)
NB_FIELDS(Checkpoint, NB_FIELD(lineSpriteRenderer), NB_STATE_AS(levelSpawner_, "levelSpawner"),
          NB_STATE_AS(speed_, "speed"), NB_STATE_AS(isActivated_, "isActivated"),
          NB_STATE_AS(zPos_, "zPos"), NB_STATE_AS(zPosDestroy_, "zPosDestroy"))

void Checkpoint::OnCreate() {
    gameConfig_ = &GameManager::ConfigFor(*this);
    speed_ = gameConfig_->checkpointSpeed;
    zPos_ = gameConfig_->checkpointActivateZPos;
    zPosDestroy_ = gameConfig_->checkpointDestroyZPos;
    SetEnabled(false);
}

void Checkpoint::Activate(LevelSpawner* levelSpawner, bool isNewCheckpoint) {
    if (isNewCheckpoint) {
        levelSpawner_ = levelSpawner;
        if (StageProgressManager* progress = GameManager::stageProgressManager()) {
            progress->OnCheckpointActivate.Invoke();
            progress->OnNormalWaterEvent.Invoke();
        }
    } else {
        // Setting the flag here sends OnUpdate to the removal test, so a restored line starts no
        // wave.
        isActivated_ = true;
        engine::Vec3 p = transform().position();
        p.z = zPos_;
        transform().SetPosition(p);
        Colorize();
    }
    SetEnabled(true);
}

void Checkpoint::OnUpdate() {
    engine::Transform& t = transform();
    // With forward along +Z, speed 5 and a 0.1 s frame take Z from 10 to 9.5.
    t.SetPosition(t.position() - t.forward() * (speed_ * time().deltaTime));
    const float z = t.position().z;
    if (isActivated_) {
        // Tested only on lines activated in an earlier step, so a long frame that passes both
        // points activates the line first and removes it on the next update.
        if (z < zPosDestroy_ && !gameObject().IsDestroyRequested()) scene().Destroy(gameObject());
    } else if (z < zPos_) {
        ActivateCheckpoint();
    }
}

void Checkpoint::ActivateCheckpoint() {
    // A second activation would count the same checkpoint twice and make a resumed level skip
    // a wave it never passed.
    if (isActivated_) return;
    Colorize();
    // Set before the spawner and the listeners run, so a call back into this method returns at
    // once.
    isActivated_ = true;
    if (LevelSpawner* spawner = levelSpawner_.Get()) spawner->InitSubLevelSpawn();
    GameManager::currentCheckpoint += 1;
    GameManager::unitsFromGuns = 0;
    if (StageProgressManager* progress = GameManager::stageProgressManager())
        progress->OnCheckpointActivated.Invoke();
}

void Checkpoint::Colorize() {
    engine::SpriteRenderer* line = lineSpriteRenderer.Get();
    // The line may have no renderer, and the colour is then skipped while the other activation
    // effects still happen.
    if (line && gameConfig_) line->SetColor(gameConfig_->checkpointActivatedColor);
}
