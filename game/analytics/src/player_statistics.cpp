/*
 * Supplies the player's level through a function set from outside, and returns an error while none
 * is set.
 */
#include "game/analytics/player_statistics.h"

#include <utility>

namespace Quelbo::PlayerStats {
namespace {

// A local static is built on first use, so a source can be set even during static initialisation.
std::function<int32_t()>& Source() {
    static std::function<int32_t()> source;
    return source;
}

} // namespace

engine::Result<int32_t> PlayerStatistics::Level() {
    if (!Source()) {
        engine::ContentError error;
        error.message = kNoLevelSourceMessage;
        return error;
    }
    return Source()();
}

// Replaces any earlier source; an empty function removes it, and Level returns the error again.
void PlayerStatistics::SetLevelSource(std::function<int32_t()> source) {
    Source() = std::move(source);
}

bool PlayerStatistics::HasLevelSource() {
    return static_cast<bool>(Source());
}

} // namespace Quelbo::PlayerStats
