/*
 * Keeps a war object's unit count and mirrors it in a text label. Both changes to the count end in
 * UpdateUnitText, so the label follows it.
 */
#include "game/combat/war_object.h"

#include <string>

#include "engine/io/fields.h"
#include "game/core/game_manager.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/data/game_config.h"

NB_DEFINE_COMPONENT(WarObject)
NB_FIELDS(WarObject, NB_FIELD(unitNumberText), NB_STATE_AS(gunPlacement_, "gunPlacement"),
          NB_STATE_AS(warObjTransform_, "warObjTransform"), NB_STATE_AS(unitNumber_, "unitNumber"))

void WarObject::OnCreate() {
    stageManager = GameManager::stageManager();
    stageProgressManager = GameManager::stageProgressManager();
    // ConfigFor falls back to stock defaults, so this pointer is set even without a published
    // configuration.
    gameConfig = &GameManager::ConfigFor(*this);
}

void WarObject::AddUnits(int units) {
    unitNumber_ += units;
    UpdateUnitText();
}

// Nothing clamps the count: 3 units minus 5 shows -2.
void WarObject::MinusHP(int damage) {
    unitNumber_ -= damage;
    UpdateUnitText();
}

void WarObject::UpdateUnitText() {
    if (engine::TextLabel* label = unitNumberText.Get())
        label->SetText(std::to_string(unitNumber_));
}
