/*
 * Checks the reader of pointer scripts, where a line gives a time, an event and, for down and
 * move, a position. ParsePointerScript works on text and is handed the name to show in its errors,
 * while LoadPointerScript starts from a path. Both return a result holding either the events or an
 * error, so each test checks ok() before it touches value() or error().
 */
#include "apps/support/pointer_script.h"

#include <gtest/gtest.h>

#include <string>

namespace app {
namespace {

using Kind = engine::PointerEvent::Kind;

TEST(PointerScript, ReadsEventsCommentsAndBlankLines) {
    // Seven lines give five events, since the comment and the blank line yield none. The text also
    // mixes in a tab, a trailing comment, a carriage return, a plus sign and a last line without a
    // line break.
    const char* text = "# a tap on the right gun, then a hold that sweeps left\n"
                       "0.5 down 900 1500\n"
                       "\n"
                       "0.55\tup   # short tap\n"
                       "1 down 900 1500\r\n"
                       "1.25 move -3.5 +1400.25\n"
                       "2 up";
    auto result = ParsePointerScript(text, "taps.txt");
    ASSERT_TRUE(result.ok()) << result.error().ToString();
    const auto& e = result.value();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].kind, Kind::Down);
    EXPECT_DOUBLE_EQ(e[0].time, 0.5);
    EXPECT_EQ(e[0].position.x, 900);
    EXPECT_EQ(e[0].position.y, 1500);
    EXPECT_EQ(e[1].kind, Kind::Up);
    EXPECT_DOUBLE_EQ(e[1].time, 0.55);
    EXPECT_EQ(e[3].kind, Kind::Move);
    // Exact comparison works because -3.5 and 1400.25 are both representable in a float.
    EXPECT_EQ(e[3].position.x, -3.5f);
    EXPECT_EQ(e[3].position.y, 1400.25f);
    EXPECT_EQ(e[4].kind, Kind::Up);
    EXPECT_DOUBLE_EQ(e[4].time, 2);
}

TEST(PointerScript, EmptyScriptHasNoEvents) {
    auto result = ParsePointerScript("# nothing\n\n   \n", "empty.txt");
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.value().empty());
}

TEST(PointerScript, MalformedLineIsAnErrorNamingFileAndLine) {
    struct Case {
        const char* badLine;
        const char* messagePart;
    };
    // nan needs a refusal of its own: it compares false with the time before it, so the check for
    // falling times would let it through. The 0.5 in the last case is a valid time, wrong only
    // after the 1 s line.
    const Case cases[] = {
        {"1 down 10", "takes a position"},
        {"1 down 10 20 30", "takes a position"},
        {"1 up 10 20", "takes no position"},
        {"1 tap 10 20", "unknown event \"tap\""},
        {"soon down 10 20", "\"soon\" is not a time"},
        {"-1 up", "is not a time"},
        {"nan up", "is not a time"},
        {"1 down x 20", "\"x\" is not an x position"},
        {"1 move 10 inf", "\"inf\" is not a y position"},
        {"1", "expected"},
        {"0.5 up", "earlier than the line before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.badLine);
        // The bad line is always the third, so the expected number also shows that comment lines
        // are counted.
        std::string text = "# header\n1 down 5 5\n" + std::string(c.badLine) + "\n2 up\n";
        auto result = ParsePointerScript(text, "script.txt");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().file, "script.txt");
        EXPECT_EQ(result.error().line, 3);
        EXPECT_NE(result.error().message.find(c.messagePart), std::string::npos)
            << result.error().message;
        EXPECT_EQ(result.error().ToString().rfind("script.txt:3:", 0), 0u)
            << result.error().ToString();
    }
}

TEST(PointerScript, MissingFileIsAnError) {
    auto result = LoadPointerScript("/nonexistent/dir/script.txt");
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().ToString().find("/nonexistent/dir/script.txt"), std::string::npos);
}

} // namespace
} // namespace app
