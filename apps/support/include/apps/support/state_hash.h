#pragma once
// One 64-bit number for the whole game state (--state-hash): every object's path, active flag
// and transform (position, rotation, scale), every component's fields as the state dump writes
// them, the game-wide statics, the frame number and the position of the shared random
// sequence. Two runs of the same replay give the same
// hash; a run that went differently anywhere gives another.

#include <cstdint>
#include <string>

#include "engine/core/runtime.h"

namespace app {

/// The hash of `runtime`'s scene and of the game-wide statics now.
std::uint64_t StateHash(engine::Runtime& runtime);

/// `hash` as 16 hex digits.
std::string StateHashText(std::uint64_t hash);

} // namespace app
