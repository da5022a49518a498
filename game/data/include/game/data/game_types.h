#pragma once
// Enumerations shared by the whole game. Their values are stored as signed 32-bit integers and
// written in documents by member name.

#include "engine/io/field_table_fwd.h"

#include <cstdint>

/// A lane of the battle and the player's gun slot in it.
enum class GunPlacement : std::int32_t { left = 0, center = 1, right = 2 };

/// The three lanes in order.
inline constexpr GunPlacement kAllLanes[] = {GunPlacement::left, GunPlacement::center,
                                             GunPlacement::right};

/// Size of a player gun; a bigger gun fires faster.
enum class GunType : std::int32_t { small = 0, middle = 1, big = 2 };

/// How fast the sea scrolls during a wave.
enum class WaterState : std::int32_t { normal = 0, slow = 1 };

NB_ENUM(GunPlacement, left, center, right)
NB_ENUM(GunType, small, middle, big)
NB_ENUM(WaterState, normal, slow)
