#pragma once
// StageManager decides and announces the end of the level in the current scene.
//
// The game manager creates it at boot on the object "StageManager" (one per scene load). Before
// its first frame it notes the wall-clock start and reports "level_start". The level spawner
// calls WinGame when the last wave is cleared; a player gun calls FailGame when its units fall
// below zero. The first decision is final (isLevelEnded never clears); after the configured
// result delay the delayed call "WinGameDelayed" or "FailGameDelayed" reports "level_finish"
// and raises OnLevelEndEvent(won) once. Durations are wall-clock seconds from
// runtime().wallClock(), so they include time in the background and the result delay.
// OnTapDownEvent / OnTapUpEvent relay the scene's touch surface (see TapManager).

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/time.h"
#include "engine/io/field_table_fwd.h"

class StageManager : public engine::Component {
    NB_COMPONENT(StageManager, engine::Component)
    NB_FIELDS_FRIEND(StageManager)
public:
    /// Raised once per level with true when the level was won.
    using LevelEndEvent = engine::ListenerEvent<bool>;

    /// The level's outcome has been decided (win or loss); never cleared.
    bool isLevelEnded() const { return isLevelEnded_; }
    /// The level is won and its finish ("WinGameDelayed") is still to come.
    bool IsWinPending() const;
    /// The level is lost and its finish ("FailGameDelayed") is still to come.
    bool IsLosePending() const;
    /// Wall-clock time noted before the first frame (the epoch until then).
    engine::WallTime lvlStartTime() const { return _lvlStartTime; }

    LevelEndEvent OnLevelEndEvent;
    engine::ListenerEvent<> OnTapDownEvent;
    engine::ListenerEvent<> OnTapUpEvent;

    /// Declares the level won; the finish follows after GameConfig.delayBeforeResultWin seconds
    /// (read now). Ignored once the outcome is decided.
    void WinGame();
    /// Declares the level lost; the finish follows after GameConfig.delayBeforeResultLose
    /// seconds (read now). Ignored once the outcome is decided.
    void FailGame();

protected:
    void OnStart() override;

private:
    void WinGameDelayed();
    void FailGameDelayed();
    void OnLevelEnd(bool ifVictory);

    bool isLevelEnded_ = false;
    engine::WallTime _lvlStartTime{};
};

NB_DECLARE_FIELDS(StageManager)
