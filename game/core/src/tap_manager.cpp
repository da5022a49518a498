/*
 * Passes presses and releases on to the stage manager's events until the level ends, when it
 * switches its own object off. The stage manager is fetched once, in OnCreate, so it must exist by
 * then; without one, taps are dropped.
 */
#include "game/core/tap_manager.h"

#include "engine/core/game_object.h"
#include "engine/io/fields.h"
#include "game/core/game_manager.h"
#include "game/core/stage_manager.h"

NB_DEFINE_COMPONENT(TapManager, NB_METHOD(TapManager, OnTapDown), NB_METHOD(TapManager, OnTapUp))

NB_FIELDS(TapManager, NB_STATE(stageManager))

void TapManager::OnCreate() {
    stageManager = GameManager::stageManager();
    if (StageManager* sm = stageManager.Get())
        sm->OnLevelEndEvent.AddListener(this, &TapManager::OnLevelEnd);
}

void TapManager::OnTapDown() {
    if (StageManager* sm = stageManager.Get()) sm->OnTapDownEvent.Invoke();
}

void TapManager::OnTapUp() {
    if (StageManager* sm = stageManager.Get()) sm->OnTapUpEvent.Invoke();
}

void TapManager::OnLevelEnd(bool) {
    gameObject().SetActive(false);
}
