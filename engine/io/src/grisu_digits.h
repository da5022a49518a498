#pragma once
// Decimal digits of a double by Grisu2 (Loitsch, "Printing floating-point numbers quickly and
// accurately with integers", 2010): digits that always read back as the same double, though now
// and then one digit longer, or one unit off in the last place, than the shortest ones that
// ShortestText gives. The files the game writes for other programs (the balance report) have
// always held exactly these digits, so they are kept, byte for byte; no Debian library exposes
// this digit generation on its own, hence our own few lines. Internal to the JSON writer.

#include <string>

namespace engine::detail {

/// The Grisu2 digits of `value` (finite, greater than zero), without leading or trailing
/// zeros beyond what the algorithm yields; `value` is close to digits * 10^`exponent`.
std::string GrisuDigits(double value, int& exponent);

} // namespace engine::detail
