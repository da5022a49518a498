#pragma once
// The screens that end a level: the win panel, the lose panel and the retry button.
//
// UWin and ULose sit on always-active holder objects whose first child is the panel, hidden
// at the start of the scene. Each subscribes to the stage manager's OnLevelEndEvent before its
// first frame and shows its panel on its own outcome only. The panels' buttons call
// OnWinButtonClick / OnLoseButtonClick by name; the reload follows 0.14 s later so the
// button's 0.1 s squash can finish. A win advances the level counters and clears the progress
// saved at checkpoints before reloading "MainScene"; a loss and the retry button reload it with
// the counters untouched, so the level resumes after its last passed checkpoint. Nothing is
// written to the preference store here: the next boot stores the counters.
//
// ULose also listens to the player's guns: the first one to fall is named on the panel with
// the cause and a hint (see DescribeLoss).

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/io/field_table_fwd.h"
#include "engine/ui/text_label.h"
#include "game/ui/level_summary.h"

/// The scene every result button reloads.
inline constexpr const char* kMainSceneName = "MainScene";
/// Seconds between a result button's click and the reload.
inline constexpr float kResultButtonDelay = 0.14f;

class UWin : public engine::Component {
    NB_COMPONENT(UWin, engine::Component)
    NB_FIELDS_FRIEND(UWin)
public:
    /// Schedules OnWinButtonClickDelayed after 0.14 s; a click while one is pending is ignored,
    /// so a double tap cannot skip a level.
    void OnWinButtonClick();
    /// Advances currentLevel and currentLevelCount by one, resets the checkpoint progress and
    /// reloads "MainScene".
    void OnWinButtonClickDelayed();

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void OnLevelEnd(bool ifVictory);

    /// The win panel: the first child of this object (null if it has none).
    engine::Ref<engine::GameObject> winObj;
};

class ULose : public engine::Component {
    NB_COMPONENT(ULose, engine::Component)
    NB_FIELDS_FRIEND(ULose)
public:
    /// Names the gun that fell; why it fell; what to do next time (each may be missing).
    engine::Ref<engine::TextLabel> gunFellText;
    engine::Ref<engine::TextLabel> whyText;
    engine::Ref<engine::TextLabel> adviceText;

    /// Schedules OnLoseButtonClickDelayed after 0.14 s.
    void OnLoseButtonClick();
    /// Reloads "MainScene"; the counters stay as they are.
    void OnLoseButtonClickDelayed();

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void OnLevelEnd(bool ifVictory);
    void OnGunFall(const GunFall& fall);

    /// The lose panel: the first child of this object (null if it has none).
    engine::Ref<engine::GameObject> loseObj;
    /// The first fall of the level, the one that lost it.
    FallCause fallCause_ = FallCause::unknown;
    GunPlacement fallenLane_ = GunPlacement::left;
};

class URetry : public engine::Component {
    NB_COMPONENT(URetry, engine::Component)
public:
    /// Reloads "MainScene" at once; the counters stay and no finish is reported.
    void OnRetryButtonClickDelayed();

protected:
    void OnCreate() override;

private:
    void OnLevelEnd(bool ifVictory);
};

NB_DECLARE_FIELDS(UWin)
NB_DECLARE_FIELDS(ULose)
NB_DECLARE_FIELDS(URetry)
