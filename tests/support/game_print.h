#pragma once
// Printers for the game's enumerations, so a failed table case shows "left" where gtest would
// show a bare number. Header-only, for the game test programs.

#include <ostream>

#include "engine/io/fields.h"
#include "game/data/game_types.h"

// The enumerations live in the global namespace, where gtest looks for their printers.
inline void PrintTo(GunPlacement value, std::ostream* os) {
    *os << engine::EnumName(value);
}
inline void PrintTo(GunType value, std::ostream* os) {
    *os << engine::EnumName(value);
}
