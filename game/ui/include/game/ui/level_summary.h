#pragma once
// What the end panels tell the player besides the outcome: how long the level took and what
// was left on board, and, after a loss, which gun fell and why.
//
// ULevelSummary sits on a result holder (always active, like UWin and ULose) and fills its
// panel's two labels. It notes the scaled time before its first frame and again in the first
// frame that finds the outcome decided, so the time shown is the level's own, without the
// result delay; the units left (the base's and the surviving guns') are counted in that frame
// too, before a lost level blows up the remaining guns.

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/io/field_table_fwd.h"
#include "engine/ui/text_label.h"
#include "game/data/game_types.h"

class StageProgressManager;
struct GunFall;

/// "m:ss" for a duration in seconds, rounded down to the second (negative counts as 0).
std::string FormatLevelTime(double seconds);

/// Units still on board: the base's plus every registered player gun's (a gun below zero
/// counts as none).
int32_t UnitsOnBoard(const StageProgressManager& progress);

/// Why a gun fell, as far as the lose panel can tell.
enum class FallCause : std::int32_t {
    unknown,   ///< no fall was seen (the panel names no gun)
    rammed,    ///< a rammer's shield was the gun's opponent
    noCrew,    ///< the gun held no unit at all while it faced its opponent
    outgunned, ///< the opponent held more units when they met than the gun ever held
    underFire, ///< none of those: the lane just lost the exchange
};

/// The cause of `fall`.
FallCause ClassifyFall(const GunFall& fall);

/// The lose panel's three lines: which gun fell, why (may be empty) and what to do about it.
struct LossText {
    std::string fell;
    std::string why;
    std::string advice;
};

/// The lines for a gun of `lane` lost to `cause`.
LossText DescribeLoss(FallCause cause, GunPlacement lane);

class ULevelSummary : public engine::Component {
    NB_COMPONENT(ULevelSummary, engine::Component)
    NB_FIELDS_FRIEND(ULevelSummary)
public:
    /// Shows the level's time, "TIME m:ss".
    engine::Ref<engine::TextLabel> timeText;
    /// Shows the units left, "UNITS LEFT n".
    engine::Ref<engine::TextLabel> unitsText;

    /// Seconds from the level's first frame to the decision (so far, while it runs).
    double levelSeconds() const;
    /// Units counted on board at the decision (0 before it).
    int32_t unitsLeft() const { return unitsLeft_; }

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void OnLevelEnd(bool isVictory);

    double startTime_ = 0;
    double endTime_ = -1; // negative until the outcome is decided
    int32_t unitsLeft_ = 0;
};

NB_DECLARE_FIELDS(ULevelSummary)
