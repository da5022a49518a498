#pragma once
// The player's statistics as the in-house library sees them. Only the player's level is kept,
// and only through a source that the game sets up: the library asks for the level when it paces
// interstitial ads. Until a source is set, reading the level fails with the error "Setup Player
// Level source", which the reader hands on to its caller; nothing else happens and nothing is
// logged here. Main thread only.

#include "engine/io/content_error.h"

#include <cstdint>
#include <functional>

namespace Quelbo::PlayerStats {

class PlayerStatistics {
public:
    /// The message of the error that reading the level without a source gives.
    static constexpr const char* kNoLevelSourceMessage = "Setup Player Level source";

    /// The player's current level from the level source, or the error kNoLevelSourceMessage
    /// when no source is set.
    static engine::Result<int32_t> Level();
    /// Uses `source` for the level from now on (it must stay callable); an empty function
    /// removes the source.
    static void SetLevelSource(std::function<int32_t()> source);
    /// True while a level source is set.
    static bool HasLevelSource();
};

} // namespace Quelbo::PlayerStats
