/*
 * Runs ParseDemoOptions on made-up command lines and checks its result, the options it fills and
 * the exact text it leaves on the error stream. Parse builds the argument vector and captures
 * stderr around the call, so a test only looks at one Outcome. One test reads a good line with
 * every option; the other goes through refused ones and compares the whole message.
 */
#include "demo_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Outcome {
    bool ok;
    std::string err; // what went to the error stream
    demo::DemoOptions options;
};

Outcome Parse(std::vector<std::string> args, bool clockOptions = true) {
    // The program name goes in before any pointer is taken: inserting at the front moves the
    // strings, and pointers into them would no longer hold. The vector gets no closing null, so
    // the count passed along is its only bound.
    args.insert(args.begin(), "scene_demo");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    Outcome out{};
    // GoogleTest allows one stderr capture at a time, so every capture has to be ended by
    // GetCapturedStderr before the next Parse.
    testing::internal::CaptureStderr();
    out.ok = demo::ParseDemoOptions(static_cast<int>(argv.size()), argv.data(), "scene_demo",
                                    clockOptions, &out.options);
    out.err = testing::internal::GetCapturedStderr();
    return out;
}

TEST(DemoOptions, ReadsEveryOption) {
    // "-3", "-5" and "--s.png" start with a dash and are still taken as the values of the options
    // before them.
    const Outcome o = Parse({"--frames", "-3", "--screenshot", "--s.png", "--render-scale", "0.5",
                             "--size", "100x200", "--fps", "-5", "--real-clock"});
    ASSERT_TRUE(o.ok) << o.err;
    EXPECT_EQ(o.options.frames, -3);
    EXPECT_EQ(o.options.screenshot, "--s.png");
    // 0.5 is exact in binary, so comparing floats with EXPECT_EQ is sound here.
    EXPECT_EQ(o.options.renderScale, 0.5f);
    EXPECT_EQ(o.options.width, 100);
    EXPECT_EQ(o.options.height, 200);
    EXPECT_EQ(o.options.fps, 0); // below 0: uncapped
    EXPECT_TRUE(o.options.realClock);
}

// A number that is not one is refused with one line naming the option (it used to be read as
// whatever atoi made of it); what the demo does not know prints the usage.
TEST(DemoOptions, RefusesBadNumbersAndUnknownOptions) {
    const std::string usage = "usage: scene_demo [--frames N] [--screenshot out.png] "
                              "[--render-scale 0.25..1] [--size WxH] [--real-clock] [--fps N]\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"--frames", "abc"}, "scene_demo: --frames takes a whole number, not \"abc\"\n"},
        {{"--frames", "5x"}, "scene_demo: --frames takes a whole number, not \"5x\"\n"},
        {{"--frames", ""}, "scene_demo: --frames takes a whole number, not \"\"\n"},
        {{"--fps", "99999999999"}, "scene_demo: --fps takes a whole number, not \"99999999999\"\n"},
        {{"--render-scale", "half"},
         "scene_demo: --render-scale takes a number (0.25..1), not \"half\"\n"},
        {{"--size", "100x200junk"}, "scene_demo: --size wants WIDTHxHEIGHT, e.g. 540x960\n"},
        {{"--size", "0x5"}, "scene_demo: --size wants WIDTHxHEIGHT, e.g. 540x960\n"},
        {{"--frames"}, usage},
        {{"--frames=5"}, usage},
        {{"--bogus"}, usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        const Outcome o = Parse(c.args);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.err, c.err);
    }
    // The render demo has no clock options.
    const Outcome o = Parse({"--real-clock"}, false);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.err, "usage: scene_demo [--frames N] [--screenshot out.png] "
                     "[--render-scale 0.25..1] [--size WxH]\n");
}

} // namespace
