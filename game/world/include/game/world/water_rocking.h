#pragma once
// Rocking on the water: the one procedure that rocks the player's ship, every enemy ship and
// any object with a WiggleAnimation, each with its own four numbers.
//
// The object is tilted once by (-xMaxRotation, 0, -zMaxRotation) in its own frame; then two
// endless loops run together, each an additive rotate-by there and back: the roll by
// (0, 0, +zMaxRotation) and back over zRotationDuration each way, the pitch by
// (+xMaxRotation, 0, 0) and back over xRotationDuration each way. Because of the tilt each axis
// swings between its rest angle minus the maximum and its rest angle. Angles in degrees,
// durations in seconds. A loop of no length cannot repeat, so an axis whose duration is not
// positive keeps its tilt and does not swing; the caller is told, to say so in its own words.

#include <functional>

#include "engine/anim/tween.h"
#include "engine/core/transform.h"

/// The four numbers of one rocking.
struct RockingParameters {
    float xMaxRotation = 0;      ///< pitch swing, degrees
    float xRotationDuration = 0; ///< one half swing of the pitch, seconds
    float zMaxRotation = 0;      ///< roll swing, degrees
    float zRotationDuration = 0; ///< one half swing of the roll, seconds
};

/// Tilts `node` and starts its roll and pitch loops in `roll` and `pitch` (ending whatever they
/// held). `stillAxis`, if given, hears 'x' or 'z' for an axis that has a swing but no positive
/// duration.
void RockOnTheWater(engine::Transform& node, const RockingParameters& rocking,
                    engine::Sequence& roll, engine::Sequence& pitch,
                    const std::function<void(char axis)>& stillAxis = {});
