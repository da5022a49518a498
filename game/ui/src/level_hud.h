#pragma once
// The level HUD shown during play: the level number and the tutorial hint. Both hide at the
// end of the level (OnLevelEndEvent, whatever the outcome).
//
// ULevelNumber sits on the label of the number; the label shows GameManager::currentLevel + 1
// (the position in the endless level sequence, so it keeps counting after the level list
// starts over) and the label's parent, the whole badge, hides at the end. UTutorial sits on the
// hint and hides it at the first running unit that leaves the base in this scene
// (OnRunningUnitSpawn), so every load, a retry or a loss included, shows it again until then.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/io/field_table_fwd.h"
#include "engine/ui/text_label.h"

class ULevelNumber : public engine::Component {
    NB_COMPONENT(ULevelNumber, engine::Component)
    NB_FIELDS_FRIEND(ULevelNumber)
protected:
    void OnCreate() override;

private:
    void OnLevelEnd(bool ifVictory);

    /// The label on this object (null if it has none).
    engine::Ref<engine::TextLabel> txt;
};

class UTutorial : public engine::Component {
    NB_COMPONENT(UTutorial, engine::Component)
public:
    /// Hides the hint (the first dispatch of the scene has happened).
    void DisableTutorial();

protected:
    void OnCreate() override;

private:
    void OnLevelEnd(bool ifVictory);
};

NB_DECLARE_FIELDS(ULevelNumber)
NB_DECLARE_FIELDS(UTutorial)
