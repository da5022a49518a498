/*
 * Tracks a unit count and redraws its label after each change. Creation caches the managers and
 * configuration, so the game manager must have published them by then.
 */
#include "game/combat/war_object.h"

#include <string>

#include "engine/core/assert.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"

NB_DEFINE_COMPONENT(WarObject)

void WarObject::OnCreate() {
    stageManager = GameManager::stageManager();
    stageProgressManager = GameManager::stageProgressManager();
    gameConfig = GameManager::GameConfig();
    NB_ASSERT(gameConfig != nullptr,
              "war objects read the configuration, which the game manager publishes first");
}

void WarObject::AddUnits(int units) {
    unitNumber_ += units;
    UpdateUnitText();
}

// Neither stops at zero nor removes the object; 2 minus 6 leaves -4.
void WarObject::MinusHP(int damage) {
    unitNumber_ -= damage;
    UpdateUnitText();
}

// Without a label the count still changes.
void WarObject::UpdateUnitText() {
    if (engine::TextLabel* label = unitNumberText.Get())
        label->SetText(std::to_string(unitNumber_));
}
