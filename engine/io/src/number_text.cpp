#include "engine/io/number_text.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {

// `shortest` is a shortest round-trip text of `value` in some style ("1.5e-07", "0.0001",
// "-120"); the same number written as std::to_chars writes it.
std::string PlainForm(double value, const std::string& shortest) {
    std::string_view text = shortest;
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    int exponent = 0; // value = digits * 10^exponent
    const std::size_t e = text.find_first_of("eE");
    if (e != std::string_view::npos) {
        exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
        text = text.substr(0, e);
    }
    std::string digits;
    bool afterPoint = false;
    for (char c : text) {
        if (c == '.') {
            afterPoint = true;
            continue;
        }
        digits += c;
        if (afterPoint) --exponent;
    }
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return negative ? "-0" : "0";
    digits.erase(0, first);
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    const int n = static_cast<int>(digits.size());

    std::string scientific = digits.substr(0, 1);
    if (n > 1) scientific += "." + digits.substr(1);
    const int power = exponent + n - 1;
    scientific += power < 0 ? "e-" : "e+";
    const int magnitude = std::abs(power);
    if (magnitude < 10) scientific += '0';
    scientific += std::to_string(magnitude);

    std::string fixed;
    if (exponent >= 0) {
        // A whole number in fixed form is written with all its digits, as printf's %.0f does
        // ("144061464576", not the shortest digits padded with zeros); the length is the same.
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(value));
        fixed = whole;
    } else if (n + exponent > 0) {
        fixed = digits.substr(0, static_cast<std::size_t>(n + exponent)) + "." +
                digits.substr(static_cast<std::size_t>(n + exponent));
    } else {
        fixed = "0." + std::string(static_cast<std::size_t>(-(n + exponent)), '0') + digits;
    }

    std::string out = negative ? "-" : "";
    out += fixed.size() <= scientific.size() ? fixed : scientific;
    return out;
}

// The integer readers' one body: std::from_chars reads the digits (it takes no spaces and no
// "+", and a "-" only for a signed type), then the whole text must have been used.
template <class Int> ParseStatus ReadInteger(std::string_view text, Int& value, Int min, Int max) {
    Int parsed{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec == std::errc::result_out_of_range) return ParseStatus::OutOfRange;
    if (ec != std::errc() || end != text.data() + text.size()) return ParseStatus::Invalid;
    if (parsed < min || parsed > max) return ParseStatus::OutOfRange;
    value = parsed;
    return ParseStatus::Ok;
}

} // namespace

std::string ShortestText(double value) {
    return PlainForm(value, fmt::format("{}", value));
}

std::string ShortestText(float value) {
    return PlainForm(value, fmt::format("{}", value));
}

ParseStatus ParseDecimal(std::string_view text, double& value) {
    // The grammar first: strtod would also take spaces, signs, hex and words.
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    const std::size_t mantissaStart = i;
    bool nonZero = false, anyDigit = false;
    for (; i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.');
         ++i) {
        if (text[i] == '.') {
            if (text.find('.', mantissaStart) != i) return ParseStatus::Invalid; // a second point
            continue;
        }
        anyDigit = true;
        nonZero = nonZero || text[i] != '0';
    }
    if (!anyDigit) return ParseStatus::Invalid;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        const std::size_t exponentStart = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        if (i == exponentStart) return ParseStatus::Invalid;
    }
    if (i != text.size()) return ParseStatus::Invalid;

    // The C library's strtod rounds correctly; its decimal point is the "C" locale's, which a
    // program has unless it changes the locale, and no part of the game does.
    const std::string copy(text);
    char* end = nullptr;
    const double parsed = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return ParseStatus::Invalid;
    if (std::isinf(parsed) || (parsed == 0.0 && nonZero)) return ParseStatus::OutOfRange;
    value = parsed;
    return ParseStatus::Ok;
}

ParseStatus ParseInteger(std::string_view text, std::int32_t& value, std::int32_t min,
                         std::int32_t max) {
    return ReadInteger(text, value, min, max);
}

ParseStatus ParseInteger(std::string_view text, std::int64_t& value, std::int64_t min,
                         std::int64_t max) {
    return ReadInteger(text, value, min, max);
}

ParseStatus ParseInteger(std::string_view text, std::uint64_t& value, std::uint64_t min,
                         std::uint64_t max) {
    return ReadInteger(text, value, min, max);
}

} // namespace engine
