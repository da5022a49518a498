#pragma once
// Piecewise-linear values over a particle's normalised age (0 at birth, 1 at death).
//
// Keys are kept in time order (times in 0..1); between two keys the value is interpolated
// linearly, before the first key it is the first key's value and after the last key the last
// key's value. An empty gradient or curve means "off": the particle system then leaves the
// start value unchanged.

#include <vector>

#include "engine/core/math.h"
#include "engine/io/field_table_fwd.h"

namespace engine {

struct ColorKey {
    float time = 0; // normalised age, 0..1
    Color color;
};

/// Colour over a particle's life; multiplies the particle's start colour.
struct ColorGradient {
    std::vector<ColorKey> keys;

    bool empty() const { return keys.empty(); }
    /// The colour at normalised age `t` (white when there are no keys).
    Color Evaluate(float t) const;
    /// Puts the keys in time order if they are not (stable, so equal times keep their order).
    void SortKeys();
};

struct CurveKey {
    float time = 0; // normalised age, 0..1
    float value = 1;
};

/// A scalar over a particle's life; multiplies the particle's start size.
struct FloatCurve {
    std::vector<CurveKey> keys;

    bool empty() const { return keys.empty(); }
    /// The value at normalised age `t` (1 when there are no keys).
    float Evaluate(float t) const;
    /// Puts the keys in time order if they are not.
    void SortKeys();
};

} // namespace engine

NB_DECLARE_FIELDS(engine::ColorKey)
NB_DECLARE_FIELDS(engine::ColorGradient)
NB_DECLARE_FIELDS(engine::CurveKey)
NB_DECLARE_FIELDS(engine::FloatCurve)
