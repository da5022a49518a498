/*
 * Measures a level's length, counts the units left and puts the outcome into words. ULevelSummary
 * stores its start time, polls the stage manager until the outcome is decided, freezes time and
 * units in that frame, and writes both labels when OnLevelEndEvent arrives. ClassifyFall and
 * DescribeLoss are free functions that keep no state: the first turns a gun's fall into a cause,
 * the second turns cause and lane into text.
 */
#include "game/ui/level_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/io/fields.h"
#include "game/combat/player_gun.h"
#include "game/core/game_manager.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/enemies/enemy_shield.h"
#include "game/player/player.h"
#include "game/player/player_ship_base.h"

NB_DEFINE_COMPONENT(ULevelSummary)
NB_FIELDS(ULevelSummary, NB_FIELD(timeText), NB_FIELD(unitsText))

namespace {

const char* LaneWord(GunPlacement lane) {
    switch (lane) {
    case GunPlacement::left:
        return "left";
    case GunPlacement::center:
        return "centre";
    case GunPlacement::right:
        return "right";
    }
    return "";
}
} // namespace

std::string FormatLevelTime(double seconds) {
    // Infinity and NaN count as 0 too, since casting them to long is undefined. 125.9 becomes 125
    // and prints "2:05"; minutes do not roll over into hours, so 3725 prints "62:05".
    const long whole = std::isfinite(seconds) && seconds > 0 ? static_cast<long>(seconds) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

int32_t UnitsOnBoard(const StageProgressManager& progress) {
    int32_t units = 0;
    if (const Player* player = progress.Player())
        if (const PlayerShipBase* base = player->playerShipBase.Get()) units += base->baseUnits();
    for (GunPlacement lane : kAllLanes)
        if (const PlayerGun* gun = progress.GetPlayerGun(lane))
            units += std::max(0, gun->unitNumber());
    return units;
}

// The order of the tests decides the cause: a shield wins over any unit count, and an empty gun is
// noCrew even against a stronger ship. With a peak of 5, an opponent of 8 means outgunned, while
// one of 5 means underFire. A null opponent fails the cast and falls through to the counts.
FallCause ClassifyFall(const GunFall& fall) {
    const WarObject* opponent = fall.opponent.Get();
    if (dynamic_cast<const EnemyShield*>(opponent)) return FallCause::rammed;
    if (fall.peakUnits <= 0) return FallCause::noCrew;
    if (fall.opponentUnits > fall.peakUnits) return FallCause::outgunned;
    return FallCause::underFire;
}

LossText DescribeLoss(FallCause cause, GunPlacement lane) {
    const std::string gun = std::string("The ") + LaneWord(lane) + " gun fell";
    switch (cause) {
    case FallCause::unknown:
        return {"A gun fell", "", "Back to the last checkpoint"};
    case FallCause::rammed:
        return {gun, std::string("A rammer reached the ") + LaneWord(lane) + " gun",
                "Shoot its shield down first"};
    case FallCause::noCrew:
        return {gun, "It had no crew to fire back", "Send units before a ship comes in range"};
    case FallCause::outgunned:
        return {gun, "The ship held more units than the gun", "Feed a gun that flashes red"};
    case FallCause::underFire:
        return {gun, "", "Keep units coming to the lane under fire"};
    }
    return {gun, "", ""};
}

void ULevelSummary::OnStart() {
    startTime_ = time().time;
    if (StageManager* sm = GameManager::stageManager())
        sm->OnLevelEndEvent.AddListener(this, &ULevelSummary::OnLevelEnd);
}

void ULevelSummary::OnUpdate() {
    const StageManager* sm = GameManager::stageManager();
    if (!sm || !sm->isLevelEnded()) return;
    endTime_ = time().time;
    if (const StageProgressManager* progress = GameManager::stageProgressManager())
        unitsLeft_ = UnitsOnBoard(*progress);
    // Disabling stops further updates, so endTime_ and unitsLeft_ keep the values of this frame.
    SetEnabled(false); // the decision is final: nothing more to watch
}

double ULevelSummary::levelSeconds() const {
    return (endTime_ >= 0 ? endTime_ : time().time) - startTime_;
}

// Relies on OnUpdate having seen the decision first; otherwise the time would still be running and
// the units would read 0.
void ULevelSummary::OnLevelEnd(bool) {
    if (engine::TextLabel* label = timeText.Get())
        label->SetText("TIME " + FormatLevelTime(levelSeconds()));
    if (engine::TextLabel* label = unitsText.Get())
        label->SetText("UNITS LEFT " + std::to_string(unitsLeft_));
}
