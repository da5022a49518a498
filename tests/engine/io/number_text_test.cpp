/*
 * Holds the engine's number conversions to the standard library's <charconv>. ShortestText is
 * compared with std::to_chars and ParseDecimal with std::from_chars, over chosen edge values and
 * many generated ones. Tables with fixed answers then cover what a comparison does not: the split
 * between invalid and out-of-range text, the need to use the whole text, and the rule that a
 * refused parse leaves the caller's value alone. The generators have fixed seeds.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/io/number_text.h"

using namespace engine;

namespace {

// The type picks the to_chars overload, which matters for the digits: 0.1f gives "0.1" as a float,
// but widened to a double it would need many more digits to read back exactly. to_chars writes no
// terminating NUL, so the end comes from the returned pointer.
template <typename T> std::string StdText(T value) {
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

// This standard library's own to_chars is the reference: the engine's text must be the same
// wherever the game runs, here included.
TEST(NumberText, ShortestTextIsToCharsPlainForm) {
    // to_chars without a format takes the shorter of the fixed and exponent forms, so the rows
    // include values near that choice: 100.0 is "100", while 1e15 becomes "1e+15". The literal
    // 9007199254740993.0 is 2^53 + 1 and is already rounded to 2^53 when compiled.
    const double doubles[] = {0.0,
                              -0.0,
                              0.1,
                              1e15,
                              1e16,
                              1e-4,
                              1e-5,
                              100.0,
                              1e21,
                              5e-324,
                              1.7976931348623157e308,
                              123456789012345678.0,
                              -2.5,
                              0.3,
                              1.0 / 3,
                              1e22,
                              1234.5e-10,
                              9007199254740993.0,
                              60.0};
    for (double d : doubles) {
        SCOPED_TRACE(StdText(d));
        EXPECT_EQ(ShortestText(d), StdText(d));
    }
    // Includes 2^24, the largest finite float and the smallest one above zero, where digits chosen
    // for a double would be wrong.
    const float floats[] = {0.1f, 1e-4f, 16777216.0f, 3.4028235e38f, 1e-45f, -0.0f, 1.0f / 60};
    for (float f : floats) {
        SCOPED_TRACE(StdText(f));
        EXPECT_EQ(ShortestText(f), StdText(f));
    }
    // Any bit pattern of either width.
    std::mt19937_64 gen(3);
    // One 64-bit draw serves both widths: the whole of it as a double and its low 32 bits as a
    // float. Uniform bits spread over the exponents, so very small and very large values come up
    // as often as ordinary ones.
    for (int i = 0; i < 50000; ++i) {
        const uint64_t bits = gen();
        double d;
        // Copying the bytes is the defined way to reinterpret them; a pointer cast would break the
        // aliasing rules.
        std::memcpy(&d, &bits, sizeof d);
        float f;
        const uint32_t low = static_cast<uint32_t>(bits);
        std::memcpy(&f, &low, sizeof f);
        // Patterns with all exponent bits set are infinities or NaNs and are skipped. ASSERT stops
        // at the first mismatch instead of reporting thousands.
        if (std::isfinite(d)) {
            ASSERT_EQ(ShortestText(d), StdText(d));
        }
        if (std::isfinite(f)) {
            ASSERT_EQ(ShortestText(f), StdText(f));
        }
    }
}

TEST(NumberText, ParseDecimalRoundsAsFromChars) {
    std::mt19937_64 gen(5);
    // The range reaches past a double's limits at both ends, so overflow and underflow both come
    // up along with ordinary values.
    std::uniform_int_distribution<int> exponent(-330, 310);
    for (int i = 0; i < 20000; ++i) {
        const std::string text = std::to_string(gen() % 100000000) + "." +
                                 std::to_string(gen() % 1000000) + "e" +
                                 std::to_string(exponent(gen));
        // The texts carry no sign, so -1 can never be a parsed result, and a value left unwritten
        // would show.
        double ours = -1, theirs = -1;
        const ParseStatus status = ParseDecimal(text, ours);
        const auto r = std::from_chars(text.data(), text.data() + text.size(), theirs);
        SCOPED_TRACE(text);
        // The text is well formed by construction, so a failure of from_chars can only mean out of
        // range.
        if (r.ec == std::errc()) {
            ASSERT_EQ(status, ParseStatus::Ok);
            ASSERT_EQ(ours, theirs);
        } else {
            ASSERT_EQ(status, ParseStatus::OutOfRange);
        }
    }
}

TEST(NumberText, ParseDecimalTellsBadAndOutOfRangeText) {
    struct Case {
        const char* text;
        ParseStatus status;
        double value; // when Ok
    };
    // A zero is fine with any exponent, and 1e-310 is a subnormal that still counts as Ok. A
    // nonzero value too small for a double is OutOfRange, not zero. "1e" and "1.2.3" start with a
    // valid number but are Invalid, because the whole text must be used.
    const Case cases[] = {
        {"0", ParseStatus::Ok, 0.0},           {"-12.5e3", ParseStatus::Ok, -12500.0},
        {"0e999999", ParseStatus::Ok, 0.0},    {"1e-310", ParseStatus::Ok, 1e-310},
        {"1e999", ParseStatus::OutOfRange, 0}, {"-1e-999", ParseStatus::OutOfRange, 0},
        {"", ParseStatus::Invalid, 0},         {"+1", ParseStatus::Invalid, 0},
        {" 1", ParseStatus::Invalid, 0},       {"1.2.3", ParseStatus::Invalid, 0},
        {"0x10", ParseStatus::Invalid, 0},     {"inf", ParseStatus::Invalid, 0},
        {"1e", ParseStatus::Invalid, 0},       {"-", ParseStatus::Invalid, 0},
        {"1e+", ParseStatus::Invalid, 0},      {"1 ", ParseStatus::Invalid, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No row parses to 42, so finding it afterwards proves that a refusal wrote nothing.
        double value = 42;
        EXPECT_EQ(ParseDecimal(c.text, value), c.status);
        EXPECT_EQ(value, c.status == ParseStatus::Ok ? c.value : 42);
    }
}

// The integer readers take exactly what std::from_chars takes (no "+", no spaces, no "-" when
// unsigned), the whole text, within the range asked for; on a refusal the value stays.
TEST(NumberText, ParseIntegerTakesWholeDecimalsInRange) {
    struct Case {
        const char* text;
        std::int64_t min, max;
        ParseStatus status;
        std::int64_t value; // when Ok
    };
    constexpr std::int64_t kLow = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kHigh = std::numeric_limits<std::int64_t>::max();
    // The bounds are inclusive: with 1 to 4, "4" is taken while "0" and "5" are OutOfRange.
    // Leading zeros are allowed and do not mean octal, so "007" is 7.
    const Case cases[] = {
        {"42", kLow, kHigh, ParseStatus::Ok, 42},
        {"-7", kLow, kHigh, ParseStatus::Ok, -7},
        {"007", kLow, kHigh, ParseStatus::Ok, 7},
        {"9223372036854775807", kLow, kHigh, ParseStatus::Ok, kHigh},
        {"9223372036854775808", kLow, kHigh, ParseStatus::OutOfRange, 0},
        {"5", 1, 4, ParseStatus::OutOfRange, 0},
        {"0", 1, 4, ParseStatus::OutOfRange, 0},
        {"4", 1, 4, ParseStatus::Ok, 4},
        {"", kLow, kHigh, ParseStatus::Invalid, 0},
        {"+1", kLow, kHigh, ParseStatus::Invalid, 0},
        {" 1", kLow, kHigh, ParseStatus::Invalid, 0},
        {"1 ", kLow, kHigh, ParseStatus::Invalid, 0},
        {"5x", kLow, kHigh, ParseStatus::Invalid, 0},
        {"1.0", kLow, kHigh, ParseStatus::Invalid, 0},
        {"-", kLow, kHigh, ParseStatus::Invalid, 0},
        {"0x10", kLow, kHigh, ParseStatus::Invalid, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::int64_t value = 99;
        EXPECT_EQ(ParseInteger(c.text, value, c.min, c.max), c.status);
        EXPECT_EQ(value, c.status == ParseStatus::Ok ? c.value : 99);
    }
    // The narrower types bound by their own range; an unsigned one takes no sign at all.
    std::int32_t small = 99;
    // The negative side reaches one further: 2147483648 is too large for an int32, but -2147483648
    // is its minimum.
    EXPECT_EQ(ParseInteger("2147483648", small), ParseStatus::OutOfRange);
    EXPECT_EQ(ParseInteger("-2147483648", small), ParseStatus::Ok);
    EXPECT_EQ(small, std::numeric_limits<std::int32_t>::min());
    std::uint64_t count = 99;
    // Zero would fit, but the sign alone makes the text Invalid rather than OutOfRange.
    EXPECT_EQ(ParseInteger("-0", count), ParseStatus::Invalid);
    EXPECT_EQ(ParseInteger("18446744073709551616", count), ParseStatus::OutOfRange);
    EXPECT_EQ(ParseInteger("18446744073709551615", count), ParseStatus::Ok);
    EXPECT_EQ(count, std::numeric_limits<std::uint64_t>::max());
}

} // namespace
