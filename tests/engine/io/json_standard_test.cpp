/*
 * Checks the exact text ToStandardJson writes for trees built with JsonOut. The tests compare
 * whole strings, so a change in spacing, escaping or number format shows up even where the JSON
 * would mean the same. Layout, strings and numbers are tested separately, and the string cases
 * also hold IsValidUtf8 to the writer's view of which bytes are broken.
 */
#include "engine/io/json_out.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace engine {
namespace {

TEST(JsonStandardTest, LaysOutOnOneLineOrOneMemberALine) {
    JsonOut doc = JsonOut::Object();
    doc.Set("a", JsonOut::Int(1));
    // Set returns a reference to the stored member, so the array can be filled in place. It is
    // filled before the next Set on doc, so the test does not rely on the reference lasting beyond
    // that.
    JsonOut& list = doc.Set("b", JsonOut::Array());
    list.Push(JsonOut::String("x"));
    list.Push(JsonOut());
    doc.Set("c", JsonOut::Object());
    doc.Set("d", JsonOut::Array());
    doc.Set("e", JsonOut::Object()).Set("f", JsonOut::Bool(false));
    // Without an indent there are no spaces at all. With one, empty objects and arrays still stay
    // on one line, as "c" and "d" show.
    EXPECT_EQ(ToStandardJson(doc), R"({"a":1,"b":["x",null],"c":{},"d":[],"e":{"f":false}})");
    EXPECT_EQ(ToStandardJson(doc, 2), "{\n"
                                      "  \"a\": 1,\n"
                                      "  \"b\": [\n"
                                      "    \"x\",\n"
                                      "    null\n"
                                      "  ],\n"
                                      "  \"c\": {},\n"
                                      "  \"d\": [],\n"
                                      "  \"e\": {\n"
                                      "    \"f\": false\n"
                                      "  }\n"
                                      "}");
}

TEST(JsonStandardTest, EscapesWhatJsonRequiresAndReplacesBrokenUtf8) {
    struct Case {
        const char* name;
        std::string text;
        std::string written; // without the quotes
        bool valid;
    };
    // A broken piece becomes one U+FFFD, written EF BF BD, and a piece may span several bytes. E6
    // B5 is a good start of a three-byte character, so it gives one mark. E0 cannot be followed by
    // 80, so these two bytes give two.
    const Case cases[] = {
        {"plain", "Level 1/2 'x'", "Level 1/2 'x'", true},
        {"escapes", "\"\\\b\f\n\r\t", "\\\"\\\\\\b\\f\\n\\r\\t", true},
        {"control", std::string("\x01\x1f\0", 3), "\\u0001\\u001f\\u0000", true},
        {"delete stays", "\x7f", "\x7f", true},
        {"utf-8 stays", "\xC3\xBC \xE6\xB5\xB7 \xF0\x9F\x9A\xA2",
         "\xC3\xBC \xE6\xB5\xB7 \xF0\x9F\x9A\xA2", true},
        {"lone continuation", "a\x80z", "a\xEF\xBF\xBDz", false},
        {"cut sequence, next byte kept", "\xC3(", "\xEF\xBF\xBD(", false},
        {"two bytes of three", "\xE6\xB5!", "\xEF\xBF\xBD!", false},
        {"overlong start: two pieces", "\xE0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD", false},
        {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", std::string(4, 'X'), false},
        {"cut at the end", "ok\xF0\x9F\x9A", "ok\xEF\xBF\xBD", false},
        {"not a lead byte", "\xFF", "\xEF\xBF\xBD", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string expected = c.written;
        // "XXXX" is a marker in the table for four replacement marks, which the loop builds.
        if (expected == std::string(4, 'X')) { // four broken pieces
            expected.clear();
            for (int i = 0; i < 4; ++i)
                expected += "\xEF\xBF\xBD";
        }
        EXPECT_EQ(ToStandardJson(JsonOut::String(c.text)), "\"" + expected + "\"");
        // Validity concerns only the encoding: control characters need escapes in JSON but are
        // valid UTF-8.
        EXPECT_EQ(IsValidUtf8(c.text), c.valid);
    }
}

TEST(JsonStandardTest, WritesNumbersFixedInTheirRangeAndGrisuDigits) {
    struct Case {
        double value;
        const char* written;
    };
    // Values from 0.0001 up to below 1e15 are written out in full, with ".0" when whole. Outside
    // that range an exponent is used, with a sign and at least two digits, as in 1e-05. Comparing
    // text also tells -0.0 from 0.0 and allows a row for NaN.
    const Case cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {5.0, "5.0"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {123456789012345.0, "123456789012345.0"},
        {999999999999999.0, "999999999999999.0"},
        {1e15, "1e+15"},
        {1e16, "1e+16"},
        {1.5e300, "1.5e+300"},
        {0.0001, "0.0001"},
        {0.00012, "0.00012"},
        {1e-5, "1e-05"},
        {1.5e-7, "1.5e-07"},
        {4.9e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        // Where Grisu2 gives one digit more than the shortest text ("19.01666666666687").
        {19.016666666666868, "19.016666666666868"},
        {std::nan(""), "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(ToStandardJson(JsonOut::Number(c.value)), c.written);
    }
    // This is -(2^53 + 1), which no double can hold. Passing through a double would change the
    // last digit to 2.
    EXPECT_EQ(ToStandardJson(JsonOut::Int(-9007199254740993)), "-9007199254740993");
}

} // namespace
} // namespace engine
