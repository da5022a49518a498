/*
 * Shows the panel that fits the outcome and reloads the main scene from the result and retry
 * buttons. UWin and ULose find their panel in OnCreate, subscribe in OnStart and ignore the
 * other's outcome; URetry hides its object at either outcome. ULose also remembers the first gun
 * fall, so that its labels can be filled when the level end is reported. The win path alone
 * changes GameManager's counters before the reload.
 */
#include "game/ui/result_screens.h"

#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/io/fields.h"
#include "game/combat/player_gun.h"
#include "game/core/game_manager.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"

NB_DEFINE_COMPONENT(UWin, NB_METHOD(UWin, OnWinButtonClick),
                    NB_METHOD(UWin, OnWinButtonClickDelayed))
NB_DEFINE_COMPONENT(ULose, NB_METHOD(ULose, OnLoseButtonClick),
                    NB_METHOD(ULose, OnLoseButtonClickDelayed))
NB_DEFINE_COMPONENT(URetry, NB_METHOD(URetry, OnRetryButtonClickDelayed))

NB_FIELDS(UWin, NB_STATE(winObj))
NB_FIELDS(ULose, NB_STATE(loseObj), NB_FIELD(gunFellText), NB_FIELD(whyText), NB_FIELD(adviceText))
NB_FIELDS(URetry)

namespace {

// Gives null for a node without children, which the panel code accepts: the outcome then shows
// nothing.
engine::GameObject* FirstChild(engine::Transform& node) {
    return node.childCount() > 0 ? &node.GetChild(0).gameObject() : nullptr;
}

} // namespace

// ---- UWin ----

void UWin::OnCreate() {
    winObj = FirstChild(transform());
}

void UWin::OnStart() {
    if (StageManager* sm = GameManager::stageManager())
        sm->OnLevelEndEvent.AddListener(this, &UWin::OnLevelEnd);
}

void UWin::OnLevelEnd(bool ifVictory) {
    if (!ifVictory) return;
    if (engine::GameObject* panel = winObj.Get()) panel->SetActive(true);
}

void UWin::OnWinButtonClick() {
    // Each pending call would advance the counters once more: a second tap during the delay
    // must not skip the next level.
    if (IsCallPending<&UWin::OnWinButtonClickDelayed>()) return;
    CallLater<&UWin::OnWinButtonClickDelayed>(kResultButtonDelay);
}

void UWin::OnWinButtonClickDelayed() {
    // Counters and checkpoint progress change before LoadScene, so that the reloaded scene starts
    // from the new values.
    GameManager::currentLevel += 1;
    GameManager::currentLevelCount += 1;
    GameManager::SetInitValues();
    runtime().LoadScene(kMainSceneName);
}

// ---- ULose ----

void ULose::OnCreate() {
    loseObj = FirstChild(transform());
}

void ULose::OnStart() {
    if (StageManager* sm = GameManager::stageManager())
        sm->OnLevelEndEvent.AddListener(this, &ULose::OnLevelEnd);
    // The guns have registered on creation; a lane the level leaves without a gun has none.
    if (StageProgressManager* progress = GameManager::stageProgressManager())
        for (GunPlacement lane : kAllLanes)
            if (PlayerGun* gun = progress->GetPlayerGun(lane))
                gun->OnGunFallEvent.AddListener(this, &ULose::OnGunFall);
}

void ULose::OnGunFall(const GunFall& fall) {
    // ClassifyFall does not return unknown, so any other value here means that a fall has already
    // been recorded.
    if (fallCause_ != FallCause::unknown) return; // the first fall lost the level
    fallCause_ = ClassifyFall(fall);
    fallenLane_ = fall.lane;
}

void ULose::OnLevelEnd(bool ifVictory) {
    if (ifVictory) return;
    // If no fall was recorded, the cause is still unknown and the text names no lane, so the
    // default left in fallenLane_ does not reach the player.
    const LossText text = DescribeLoss(fallCause_, fallenLane_);
    if (engine::TextLabel* label = gunFellText.Get()) label->SetText(text.fell);
    if (engine::TextLabel* label = whyText.Get()) label->SetText(text.why);
    if (engine::TextLabel* label = adviceText.Get()) label->SetText(text.advice);
    if (engine::GameObject* panel = loseObj.Get()) panel->SetActive(true);
}

void ULose::OnLoseButtonClick() {
    // There is no pending check as in UWin: this path leaves the counters alone, so a repeated
    // call cannot skip a level.
    CallLater<&ULose::OnLoseButtonClickDelayed>(kResultButtonDelay);
}

void ULose::OnLoseButtonClickDelayed() {
    runtime().LoadScene(kMainSceneName);
}

// ---- URetry ----

void URetry::OnCreate() {
    if (StageManager* sm = GameManager::stageManager())
        sm->OnLevelEndEvent.AddListener(this, &URetry::OnLevelEnd);
}

void URetry::OnLevelEnd(bool) {
    gameObject().SetActive(false);
}

void URetry::OnRetryButtonClickDelayed() {
    runtime().LoadScene(kMainSceneName);
}
