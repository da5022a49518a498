/*
 * Fills in the level number once at creation and hides both the number and the tutorial hint
 * through events. Both components subscribe to the stage manager's OnLevelEndEvent; the hint also
 * listens for running units, so whichever event comes first hides it.
 */
#include "level_hud.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/io/fields.h"
#include "game/core/game_manager.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"

NB_DEFINE_COMPONENT(ULevelNumber)
NB_DEFINE_COMPONENT(UTutorial, NB_METHOD(UTutorial, DisableTutorial))

NB_FIELDS(ULevelNumber, NB_STATE(txt))
NB_FIELDS(UTutorial)

void ULevelNumber::OnCreate() {
    txt = gameObject().GetComponent<engine::TextLabel>();
    if (StageManager* sm = GameManager::stageManager())
        sm->OnLevelEndEvent.AddListener(this, &ULevelNumber::OnLevelEnd);
    if (engine::TextLabel* label = txt.Get())
        label->SetText(std::to_string(GameManager::currentLevel + 1));
}

void ULevelNumber::OnLevelEnd(bool) {
    engine::Transform* parent = transform().parent();
    // The whole badge is the label's parent; a label without a parent hides just itself.
    engine::GameObject& badge = parent ? parent->gameObject() : gameObject();
    badge.SetActive(false);
}

void UTutorial::OnCreate() {
    if (StageManager* sm = GameManager::stageManager())
        sm->OnLevelEndEvent.AddListener(this, &UTutorial::OnLevelEnd);
    if (StageProgressManager* progress = GameManager::stageProgressManager())
        progress->OnRunningUnitSpawn.AddListener(this, &UTutorial::DisableTutorial);
}

// The listener stays subscribed, so later spawns call this again; hiding an already hidden hint
// changes nothing.
void UTutorial::DisableTutorial() {
    gameObject().SetActive(false);
}

void UTutorial::OnLevelEnd(bool) {
    gameObject().SetActive(false);
}
