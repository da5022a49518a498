/*
 * Turns the first decision about a level, won or lost, into a single level end. WinGame and
 * FailGame share the isLevelEnded_ flag, so whichever comes first schedules its delayed method and
 * later calls do nothing. The delayed method reports the finish to analytics and then fires
 * OnLevelEndEvent. OnStart takes the start time from which the reported duration is measured, so
 * it has to run before that.
 */
#include "game/core/stage_manager.h"

#include <chrono>

#include "engine/core/runtime.h"
#include "engine/io/fields.h"
#include "game/analytics/game_analytics.h"
#include "game/core/game_manager.h"
#include "game/data/game_config.h"

using Quelbo::Analytics::GameAnalytics;
using Quelbo::Analytics::LevelDifficult;
using Quelbo::Analytics::LevelResult;
using Quelbo::Analytics::LevelType;

NB_DEFINE_COMPONENT(StageManager, NB_METHOD(StageManager, WinGame),
                    NB_METHOD(StageManager, FailGame), NB_METHOD(StageManager, WinGameDelayed),
                    NB_METHOD(StageManager, FailGameDelayed))

// Everything here is derived at run time (the stage manager is created in code at boot).
NB_FIELDS(StageManager, NB_STATE_AS(isLevelEnded_, "isLevelEnded"), NB_STATE(OnLevelEndEvent),
          NB_STATE(OnTapDownEvent), NB_STATE(OnTapUpEvent))

void StageManager::OnStart() {
    _lvlStartTime = runtime().wallClock().Now();
    GameAnalytics::Instance().SendLevelStart(
        GameManager::loadLevelIndex + 1, "Level", GameManager::currentLevelCount + 1,
        GameManager::currentLevel + 1, GameManager::loopLevels + 1, false, LevelDifficult::standard,
        LevelType::normal);
}

void StageManager::WinGame() {
    if (isLevelEnded_) return;
    // Set before the delay, not after it: a FailGame that arrives while the win is still waiting
    // is ignored.
    isLevelEnded_ = true;
    CallLater<&StageManager::WinGameDelayed>(GameManager::ConfigFor(*this).delayBeforeResultWin);
}

void StageManager::FailGame() {
    if (isLevelEnded_) return;
    isLevelEnded_ = true;
    CallLater<&StageManager::FailGameDelayed>(GameManager::ConfigFor(*this).delayBeforeResultLose);
}

// isLevelEnded_ does not tell which result was accepted; the pending call does, for as long as it
// waits.
bool StageManager::IsWinPending() const {
    return IsCallPending<&StageManager::WinGameDelayed>();
}

bool StageManager::IsLosePending() const {
    return IsCallPending<&StageManager::FailGameDelayed>();
}

void StageManager::WinGameDelayed() {
    OnLevelEnd(true);
}

void StageManager::FailGameDelayed() {
    OnLevelEnd(false);
}

void StageManager::OnLevelEnd(bool ifVictory) {
    // Whole seconds, truncated toward zero.
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
        runtime().wallClock().Now() - _lvlStartTime);
    // The counters start at 0 and are sent from 1, so index 0 goes out as level 1. The report
    // precedes the event, so a listener that moves the counters cannot change the numbers sent.
    GameAnalytics::Instance().SendLevelFinish(
        GameManager::loadLevelIndex + 1, "Level", GameManager::currentLevelCount + 1,
        GameManager::currentLevel + 1, GameManager::loopLevels + 1,
        ifVictory ? LevelResult::win : LevelResult::lose, static_cast<int32_t>(elapsed.count()),
        ifVictory ? 100 : 0, false, LevelDifficult::standard, LevelType::normal, 0);
    OnLevelEndEvent.Invoke(ifVictory);
}
