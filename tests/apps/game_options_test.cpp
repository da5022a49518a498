/*
 * Checks how ParseGameOptions turns a list of arguments, without the program name, into either
 * filled options or a one-line error. ok() tells which of the two came back, so each test checks
 * it before the rest and stops there if the answer is the wrong one. The tests feed it no
 * arguments, a valid set and a table of bad ones.
 */
#include "apps/support/game_options.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(GameOptions, DefaultsWithoutArguments) {
    ParsedOptions p = ParseGameOptions({});
    ASSERT_TRUE(p.ok());
    EXPECT_FALSE(p.options.headless);
    EXPECT_FALSE(p.options.dt);
    EXPECT_EQ(p.options.screenWidth, 1080);
    EXPECT_EQ(p.options.screenHeight, 1920);
    EXPECT_FALSE(p.options.frames);
    EXPECT_FALSE(p.options.seconds);
    EXPECT_FALSE(p.options.seed);
}

// A value may follow as the next argument or be joined with an equals sign, as in --dt=0.02.
TEST(GameOptions, ReadsEveryOptionInBothSpellings) {
    ParsedOptions p =
        ParseGameOptions({"--headless", "--data-dir", "/tmp/d", "--assets=/a", "--seed", "42",
                          "--dt=0.02", "--frames", "5", "--seconds", "2.5", "--log", "l.txt",
                          "--screen=720x1280", "--input", "in.txt", "--dump-state", "s.json"});
    ASSERT_TRUE(p.ok()) << p.error;
    const GameOptions& o = p.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.assetsDir, "/a");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.dt, 0.02);
    EXPECT_EQ(o.frames, 5u);
    EXPECT_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.logFile, "l.txt");
    EXPECT_EQ(o.screenWidth, 720);
    EXPECT_EQ(o.screenHeight, 1280);
    EXPECT_EQ(o.inputFile, "in.txt");
    EXPECT_EQ(o.dumpStateFile, "s.json");
}

TEST(GameOptions, BadOptionsAreOneLineErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* errorPart;
    };
    // Near misses matter most: 5x starts with a good number but has a letter left over, 0x100
    // gives a width of 0, and nan slips past a plain range test, since nan <= 0 is false. An empty
    // value after the equals sign counts as none.
    const Case cases[] = {
        {{"--frame", "5"}, "unknown option \"--frame\""},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "-1"}, "--frames takes a whole number"},
        {{"--frames", "5x"}, "--frames takes a whole number"},
        {{"--dt", "0"}, "--dt takes seconds"},
        {{"--dt", "nan"}, "--dt takes seconds"},
        {{"--seconds", "-2"}, "--seconds takes"},
        {{"--seed", "abc"}, "--seed takes"},
        {{"--screen", "1080"}, "--screen takes WIDTHxHEIGHT"},
        {{"--screen", "0x100"}, "--screen takes WIDTHxHEIGHT"},
        {{"--data-dir="}, "--data-dir needs a value"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"stray"}, "unknown option \"stray\""},
        {{"--fr\name"}, "unknown option \"--fr\\name\""}, // a line break shown, not printed
        {{"--seed", "1\r2"}, "not \"1\\r2\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        ParsedOptions p = ParseGameOptions(c.args);
        ASSERT_FALSE(p.ok());
        EXPECT_NE(p.error.find(c.errorPart), std::string::npos) << p.error;
        // Matters for the arguments that hold a line break themselves: the message has to spell it
        // out to stay on one line.
        EXPECT_EQ(p.error.find('\n'), std::string::npos);
    }
}

} // namespace
} // namespace app
