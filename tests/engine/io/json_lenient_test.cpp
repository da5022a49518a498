/*
 * Checks what the lenient options let through, what they still refuse and which values come out.
 * Texts go through ParseJson, some of them under both rule sets, and the results are read from the
 * document's root value or through a JsonReader, which adds paths and range checks. Repeated keys,
 * 64-bit integers and numbers too large for a double have tests of their own. The last test sets
 * the boundary: lenient parsing still refuses text that breaks JSON's own grammar or encoding.
 */
#include "engine/io/json_document.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace engine {
namespace {

// Only lenient is set here, so numbers too large for a double are still refused under these
// options.
constexpr JsonParseOptions kLenient{.lenient = true};

// What other programs' files may hold that the strict rules refuse, read leniently.
TEST(JsonLenientTest, TakesWhatCommonLibrariesTake) {
    struct Case {
        const char* name;
        std::string text;
        const char* strictFragment; // why the strict rules refuse it
    };
    // The last text needs its explicit length: 8 bytes of JSON, the NUL and 7 bytes of "garbage"
    // make 16. Built from the bare literal, the string would end at the NUL and the strict parse
    // would succeed.
    const Case cases[] = {
        {"repeated key", R"({"a": 1, "b": 2, "a": {"x": 3}})", "duplicate key"},
        {"int64", R"({"a": -9223372036854775808})", "out of range"},
        {"uint64", R"({"a": 18446744073709551615})", "out of range"},
        {"NUL after the value", std::string("{\"a\": 1}\0garbage", 16), "after the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto strict = ParseJson(c.text, "t.json");
        ASSERT_FALSE(strict.ok());
        EXPECT_NE(strict.error().message.find(c.strictFragment), std::string::npos)
            << strict.error().message;
        EXPECT_TRUE(ParseJson(c.text, "t.json", kLenient).ok());
    }
}

TEST(JsonLenientTest, ARepeatedKeyKeepsItsLastValueInTheFirstPlace) {
    auto doc = ParseJson(R"({"a": 1, "b": 2, "a": {"x": 3}})", "t.json", kLenient);
    ASSERT_TRUE(doc.ok());
    const JsonValue& root = doc.value().Root();
    // Three members are written but two remain: "a" stays at index 0 and takes the later value
    // {"x": 3}, while "b" stays at index 1.
    ASSERT_EQ(root.Size(), 2u);
    EXPECT_EQ(root.Members()[0].key, "a");
    EXPECT_EQ(root.Members()[1].key, "b");
    ASSERT_TRUE(root.Find("a")->IsObject());
    EXPECT_EQ(root.Find("a")->Find("x")->AsInt(), 3);
    // The replaced value's children know their place for a reader's paths.
    JsonReader x = JsonReader(doc.value()).Field("a").Field("x");
    EXPECT_EQ(x.Path(), "a.x");
}

TEST(JsonLenientTest, IntegersHave64BitsAndBeyondThatAreNumbers) {
    struct Case {
        const char* text;
        bool isInt;
        bool isUnsigned;
        bool fitsInt32;
        double number;
    };
    // The rows step over the limits of the integer types by one. 18446744073709551615 is the
    // largest uint64 and still an integer, while one more is only a number. As doubles both round
    // to 2^64, so the number column cannot tell them apart and the isInt column does.
    const Case cases[] = {
        {"5", true, true, true, 5},
        {"-0", true, false, true, 0}, // a minus sign: not a count
        {"-5", true, false, true, -5},
        {"2147483648", true, true, false, 2147483648.0},
        {"-2147483649", true, false, false, -2147483649.0},
        {"-9223372036854775808", true, false, false, -9223372036854775808.0},
        {"18446744073709551615", true, true, false, 18446744073709551615.0},
        {"18446744073709551616", false, false, false, 18446744073709551616.0},
        {"-9223372036854775809", false, false, false, -9223372036854775809.0},
        {"5.0", false, false, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto doc = ParseJson(c.text, "t.json", kLenient);
        ASSERT_TRUE(doc.ok()) << doc.error().ToString();
        const JsonValue& v = doc.value().Root();
        EXPECT_EQ(v.IsInt(), c.isInt);
        EXPECT_EQ(v.IsUnsignedInt(), c.isUnsigned);
        // FitsInt32 is asked only of integers; for a value such as 5.0 both sides are false before
        // it is reached.
        EXPECT_EQ(v.IsInt() && v.FitsInt32(), c.isInt && c.fitsInt32);
        EXPECT_EQ(v.AsNumber(), c.number);
    }
    auto big = ParseJson("[18446744073709551615, -9223372036854775808]", "t.json", kLenient);
    ASSERT_TRUE(big.ok());
    // Compared as integers, because a double would hide a loss in the low digits.
    EXPECT_EQ(big.value().Root().Elements()[0].AsUint64(), UINT64_MAX);
    EXPECT_EQ(big.value().Root().Elements()[1].AsInt64(), INT64_MIN);
    // A reader's int32 refuses a wider integer instead of cutting it.
    auto wide = ParseJson(R"({"n": 2147483648})", "t.json", kLenient);
    ASSERT_TRUE(wide.ok());
    auto n = JsonReader(wide.value()).Field("n").Int();
    ASSERT_FALSE(n.ok());
    EXPECT_NE(n.error().message.find("out of range"), std::string::npos) << n.error().message;
}

TEST(JsonLenientTest, HugeNumbersFailOrReadAsNull) {
    const JsonParseOptions asNull{.lenient = true, .hugeNumbersAsNull = true};
    // The 400 nines have no exponent, so size alone takes them past the largest double, about
    // 1.8e308.
    for (const std::string& text :
         {std::string("1e400"), std::string("-1e309"), std::string(400, '9')}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseJson(text, "t.json").ok());
        EXPECT_FALSE(ParseJson(text, "t.json", kLenient).ok());
        // The 1 after the huge number shows that parsing goes on correctly behind the value turned
        // into null.
        auto doc = ParseJson("[" + text + ", 1]", "t.json", asNull);
        ASSERT_TRUE(doc.ok());
        EXPECT_TRUE(doc.value().Root().Elements()[0].IsNull());
        EXPECT_EQ(doc.value().Root().Elements()[1].AsInt(), 1);
    }
    // Too small for a double reads as zero under every rule set.
    auto tiny = ParseJson("1e-400", "t.json", asNull);
    ASSERT_TRUE(tiny.ok());
    EXPECT_EQ(tiny.value().Root().AsNumber(), 0.0);
}

TEST(JsonLenientTest, KeepsTheRulesOfJsonItself) {
    // In order: a NUL inside a string, a NUL between values, a missing value, a trailing comma, a
    // lead byte without its continuation byte, a lone surrogate escape and an empty text. The two
    // texts with a NUL carry their lengths, 12 and 7, so that they are not cut short.
    for (const std::string& text :
         {std::string("{\"a\": \"x\0y\"}", 12), std::string("[1,\0 2]", 7), std::string("{\"a\":}"),
          std::string("[1,]"), std::string("\"\xC3\x28\""), std::string("[\"\\ud800\"]"),
          std::string("")}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseJson(text, "t.json", kLenient).ok());
    }
}

} // namespace
} // namespace engine
