/*
 * Evaluates colour gradients and float curves by linear blending between keys, and sorts those
 * keys by time. Both evaluators look for the first key later than t and blend towards it from the
 * one before; outside the keys they hold the nearest end value. They never sort, so SortKeys has
 * to run after keys change, as ParticleSystem::Simulate does each step.
 */
#include "engine/fx/gradient.h"

#include <algorithm>

namespace engine {
namespace {

// Index of the first key whose time is above t (keys in time order, at least one key).
template <class Key> std::size_t UpperKey(const std::vector<Key>& keys, float t) {
    std::size_t i = 0;
    // With `<=`, the last of several keys at one time wins: times 0, 0.5, 0.5, 1 at t = 0.5 give
    // 3, making a hard step. SortByTime is stable to keep that order.
    while (i < keys.size() && keys[i].time <= t)
        ++i;
    return i;
}

template <class Key> void SortByTime(std::vector<Key>& keys) {
    auto byTime = [](const Key& a, const Key& b) { return a.time < b.time; };
    if (!std::is_sorted(keys.begin(), keys.end(), byTime))
        std::stable_sort(keys.begin(), keys.end(), byTime);
}

} // namespace

Color ColorGradient::Evaluate(float t) const {
    if (keys.empty()) return Color{};
    std::size_t i = UpperKey(keys, t);
    if (i == 0) return keys.front().color;
    if (i == keys.size()) return keys.back().color;
    const ColorKey& a = keys[i - 1];
    const ColorKey& b = keys[i];
    float span = b.time - a.time;
    return Lerp(a.color, b.color, span > 0 ? (t - a.time) / span : 1.0f);
}

void ColorGradient::SortKeys() {
    SortByTime(keys);
}

float FloatCurve::Evaluate(float t) const {
    // 1 leaves a size multiplied by the curve unchanged.
    if (keys.empty()) return 1;
    std::size_t i = UpperKey(keys, t);
    if (i == 0) return keys.front().value;
    if (i == keys.size()) return keys.back().value;
    const CurveKey& a = keys[i - 1];
    const CurveKey& b = keys[i];
    float span = b.time - a.time;
    float f = span > 0 ? (t - a.time) / span : 1.0f;
    return a.value + (b.value - a.value) * f;
}

void FloatCurve::SortKeys() {
    SortByTime(keys);
}

} // namespace engine
