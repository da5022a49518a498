#pragma once
// Numbers as text and back, the same on every standard library: every number the game reads
// from text (options, recordings, documents) goes through ParseInteger or ParseDecimal.
//
// ShortestText gives the shortest decimal that reads back as the same value, written the way
// std::to_chars writes it without a format (fixed or scientific, whichever is shorter, fixed on
// a tie: "0.1", "100", "1e+15", "1e-05", "-0"). ParseDecimal reads a decimal number correctly
// rounded. Not every standard library has the floating-point std::to_chars and std::from_chars
// (the browser build's has neither), and documents, state dumps and the tween clock's seconds
// must come out the same wherever the game runs.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace engine {

/// The shortest text that reads back as `value` (finite), in std::to_chars's plain form.
std::string ShortestText(double value);
/// The same for a float: the shortest text that reads back as the same float.
std::string ShortestText(float value);

/// How reading a number went.
enum class ParseStatus { Ok, Invalid, OutOfRange };

/// Reads all of `text`, a decimal number ("-12.5e3"; no spaces, no "+" in front, no hex, no
/// "inf"), into `value`, correctly rounded. OutOfRange (value untouched) when it is too large
/// for a double, or too small to be anything but zero while not written as zero; Invalid
/// (value untouched) when it is not such a number.
ParseStatus ParseDecimal(std::string_view text, double& value);

/// Reads all of `text`, a whole number in decimal ("42", "-7", "007"; no spaces, no "+", no
/// "-" for an unsigned type), into `value`. OutOfRange (value untouched) when it lies outside
/// `min`..`max` or outside the type; Invalid (value untouched) when it is not such a number.
ParseStatus ParseInteger(std::string_view text, std::int32_t& value,
                         std::int32_t min = std::numeric_limits<std::int32_t>::min(),
                         std::int32_t max = std::numeric_limits<std::int32_t>::max());
/// The same for a 64-bit integer.
ParseStatus ParseInteger(std::string_view text, std::int64_t& value,
                         std::int64_t min = std::numeric_limits<std::int64_t>::min(),
                         std::int64_t max = std::numeric_limits<std::int64_t>::max());
/// The same for an unsigned 64-bit integer.
ParseStatus ParseInteger(std::string_view text, std::uint64_t& value, std::uint64_t min = 0,
                         std::uint64_t max = std::numeric_limits<std::uint64_t>::max());

} // namespace engine
