// What a custom shader file must keep to before it reaches the driver, on its text alone: a
// size, macros that stay small when expanded, loops whose length the text tells and a bound on
// what one run of a stage does. Files that
// would stall the driver or the GPU for minutes (or for ever) are refused with the rule and the
// line; the shipped sea shader and the loops shader authors write every day pass.

#include "engine/gfx/shader_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace engine {
namespace {

std::string Fragment(const std::string& body) {
    return "precision highp float;\nout vec4 o;\nuniform float u;\n" + body;
}

TEST(ShaderText, AcceptsTheShippedShaderAndBoundedLoops) {
    std::ifstream in(std::string(NB_ASSETS_DIR) + "/shaders/sea.glsl");
    std::stringstream sea;
    sea << in.rdbuf();
    // A file that did not open also gives empty text, which the checker would refuse as "empty".
    // Stopping here tells a missing asset from a shader that breaks a rule.
    ASSERT_FALSE(sea.str().empty());
    // An empty string means the text passed; otherwise the result is the message to show.
    EXPECT_EQ(CheckShaderText(sea.str()), "");
    // Each text sits close to something that is refused further down. The nested loops make 32 *
    // 32 = 1024 passes, exactly the limit, and the one counting down from 100 by 4 makes 26.
    // Calling f(s) is fine although f has an inout parameter, because the loop variable i is not
    // what it receives.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"counting up", Fragment("void main() { float s = 0.0;\n"
                                 "  for (int i = 0; i < 8; ++i) { s += u; } o = vec4(s); }")},
        {"counting down, stepped",
         Fragment("void main() { for (highp int i = 100; i >= 0; i -= 4) { o += vec4(u); } }")},
        {"a float variable", Fragment("void main() { for (float x = 0.0; x < 1.0; x += 0.125) "
                                      "{ o += vec4(x); } }")},
        {"float bounds written with f", Fragment("const float kEnd = 1.0f;\nvoid main() { "
                                                 "for (float x = 0.0f; x < kEnd; x += 0.25F) "
                                                 "{ o += vec4(x); } }")},
        {"bounds from constants and macros",
         Fragment("#define STEPS 16\nconst int kTaps = 4;\nvoid main() {\n"
                  "  for (int i = 0; i < STEPS; i++) { for (int j = -kTaps; j <= kTaps; j++) "
                  "{ o += vec4(float(i * j)); } } }")},
        {"nested, 32 by 32", Fragment("void main() { for (int i = 0; i < 32; ++i) {\n"
                                      "  for (int j = 0; j < 32; ++j) { o += vec4(u); } } }")},
        {"an out parameter the variable does not reach",
         Fragment("void f(inout float a) { a += 1.0; }\nvoid main() { float s = 0.0;\n"
                  "  for (int i = 0; i < 4; ++i) { f(s); } o = vec4(s); }")},
        {"macros on macros, multiline arguments",
         Fragment("#define PI 3.14159\n#define TAU (2.0 * PI)\n#define SQ(x) ((x) * (x))\n"
                  "void main() { o = vec4(SQ(TAU +\n u)); }")},
        {"a line continued",
         Fragment("#define LONG 1.0 + \\\n  2.0\nvoid main() { o = vec4(LONG); }")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckShaderText(c.text), "");
    }
}

std::string Doubling(int levels) {
    // Each macro uses the one before twice: 2^levels tokens from a few hundred bytes.
    std::string s = "#define M0 u\n";
    // With the parentheses and the plus sign counted, level n expands to 4 * 2^n - 3 tokens: 5 at
    // level 1 and 67108861 at level 24. The checker therefore has to stop while expanding, not
    // count the tokens afterwards.
    for (int i = 1; i <= levels; ++i)
        s += "#define M" + std::to_string(i) + " (M" + std::to_string(i - 1) + " + M" +
             std::to_string(i - 1) + ")\n";
    return Fragment(s + "void main() { o = vec4(M" + std::to_string(levels) + "); }");
}

TEST(ShaderText, RefusesWhatCouldStallTheDriverOrTheGpu) {
    // The padding alone is as long as the limit, so the lines around it push the text over. It is
    // all spaces, which leaves the size as the only rule broken.
    const std::string huge =
        Fragment("void main() {\n" + std::string(kMaxShaderBytes, ' ') + "o = vec4(u); }");
    // Where two rules could apply, the texts are built so that one decides. Each 64-pass loop is
    // within the limit alone, but nested they make 4096. The loops hidden in SPIN and RESET show
    // that the rules apply to the text after macro expansion, while P is refused for its
    // definition alone, since nothing uses it.
    const struct {
        const char* name;
        std::string text;
        const char* expected; // a fragment of the one line
    } cases[] = {
        {"empty", " \n\t\n", "empty"},
        {"own #version", "#version 300 es\nvoid main() {}", "#version"},
        {"over the size", huge, "over the limit of 65536 bytes"},
        {"a while loop", Fragment("void main() {\n  while (true) { o = vec4(u); } }"),
         "line 5: a while loop is not allowed"},
        {"a do loop", Fragment("void main() { do { o += vec4(u); } while (o.x < 1.0); }"),
         "a do loop"},
        {"a loop from a macro", Fragment("#define SPIN while (true) {}\nvoid main() { SPIN }"),
         "a while loop"},
        {"an endless for", Fragment("void main() { for (;;) { o = vec4(u); } }"),
         "must count one variable"},
        {"a bound from a uniform",
         Fragment("void main() { for (int i = 0; i < int(u); ++i) { o += vec4(u); } }"),
         "must count one variable"},
        {"too many passes",
         Fragment("void main() { for (int i = 0; i < 100000; ++i) { o += vec4(u); } }"),
         "more than 1024 passes, over the limit of 1024"},
        {"stepping the wrong way",
         Fragment("void main() { for (int i = 0; i < 4; i--) { o += vec4(u); } }"),
         "over the limit of 1024"},
        {"a step of nothing",
         Fragment("void main() { for (float x = 0.0; x < 1.0; x += 0.0) { o += vec4(u); } }"),
         "over the limit of 1024"},
        {"nested, 64 by 64",
         Fragment("void main() { for (int i = 0; i < 64; ++i) {\n"
                  "  for (int j = 0; j < 64; ++j) { o += vec4(u); } } }"),
         "line 5: the loop runs 64 passes inside loops of 64, over the limit of 1024"},
        {"the variable changed in the body",
         Fragment("void main() { for (int i = 0; i < 4; ++i) {\n  i = 0; } }"),
         "line 5: the loop variable i is changed inside its loop"},
        {"the variable changed by a macro",
         Fragment("#define RESET(v) v = 0\nvoid main() { for (int i = 0; i < 4; ++i) "
                  "{ RESET(i); } }"),
         "the loop variable i is changed"},
        {"the variable passed out",
         Fragment("void back(inout int k) { k = 0; }\n"
                  "void main() { for (int i = 0; i < 4; ++i) { back(i); } }"),
         "is passed to back, which has an out parameter"},
        {"a body without braces",
         Fragment("void main() { for (int i = 0; i < 4; ++i) o += vec4(u); }"), "in braces"},
        {"macros that double", Doubling(24), "past the limit of 131072 tokens"},
        {"a long body in a short loop",
         Fragment("void main() { for (int i = 0; i < 1000; ++i) {\n" +
                  [] {
                      // 1000 passes are within the limit of 1024, so only the total of steps can
                      // refuse this text. 32768 steps over 1000 passes leave about 32 for each
                      // pass, and these eight statements need more.
                      std::string b;
                      for (int k = 0; k < 8; ++k)
                          b += "o.x = o.x * 1.01 + u;\n";
                      return b;
                  }() +
                  "} }"),
         "line 4: main() takes more than 32768 steps with its loops and calls"},
        {"a dear function called in a loop",
         Fragment("float f(float v) { return " +
                  [] {
                      std::string b = "v";
                      for (int k = 0; k < 100; ++k)
                          b += " + v";
                      return b;
                  }() +
                  "; }\nvoid main() { for (int i = 0; i < 256; ++i) { o.x = f(o.x); } }"),
         "line 5: main() takes more than 32768 steps"},
        {"token pasting", Fragment("#define P(a, b) a##b\nvoid main() {}"), "paste"},
        {"a comment never closed", Fragment("/* open\nvoid main() {}"), "line 4: a comment"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = CheckShaderText(c.text);
        // Looks for a part of the message only, so the wording around it may change. The whole
        // message is printed on failure.
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

} // namespace
} // namespace engine
