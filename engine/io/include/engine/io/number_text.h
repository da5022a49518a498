#pragma once
// Floating-point numbers as text and back, the same on every standard library.
//
// ShortestText gives the shortest decimal that reads back as the same value, written the way
// std::to_chars writes it without a format (fixed or scientific, whichever is shorter, fixed on
// a tie: "0.1", "100", "1e+15", "1e-05", "-0"). ParseDecimal reads a decimal number correctly
// rounded. Not every standard library has the floating-point std::to_chars and std::from_chars
// (the browser build's has neither), and documents, state dumps and the tween clock's seconds
// must come out the same wherever the game runs.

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

} // namespace engine
