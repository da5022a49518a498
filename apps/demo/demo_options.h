#pragma once
// The command line the two window demos share: how many frames, a screenshot, the render scale
// and the window size, plus the clock and frame-rate options that only the scene demo offers.
// A value that is not a number (or a size not WIDTHxHEIGHT) is refused with one line naming the
// option; anything else the demo does not know prints the usage. Both end the demo with exit
// code 2.

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/content_error.h"
#include "engine/io/number_text.h"
#include "engine/io/option_parser.h"

namespace demo {

struct DemoOptions {
    int frames = -1; // < 0: until the window closes
    std::string screenshot;
    float renderScale = 1.0f;
    int width = 540;
    int height = 960;
    bool realClock = false;
    int fps = -1; // >= 0: no vertical sync, capped at this many frames a second (0: uncapped)
};

/// A whole number for `option`: "" when `text` is one (stored in `out`), else why not.
inline std::string ReadWholeNumber(std::string_view option, std::string_view text, int& out) {
    if (engine::ParseInteger(text, out) == engine::ParseStatus::Ok) return {};
    return std::string(option) + " takes a whole number, not " + engine::Quoted(text);
}

/// Reads the options of demo `name`; `clockOptions` also accepts --real-clock and --fps. On a
/// refused value prints one line, on anything it does not know the usage, and returns false.
inline bool ParseDemoOptions(int argc, char** argv, const char* name, bool clockOptions,
                             DemoOptions* o) {
    using engine::OptionKind;
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    std::vector<engine::OptionEntry> table = {
        {"--frames", OptionKind::Value,
         [o](std::string_view v) { return ReadWholeNumber("--frames", v, o->frames); }},
        engine::TextOption("--screenshot", o->screenshot),
        {"--render-scale", OptionKind::Value,
         [o](std::string_view v) {
             double scale = 0;
             if (engine::ParseDecimal(v, scale) != engine::ParseStatus::Ok)
                 return "--render-scale takes a number (0.25..1), not " + engine::Quoted(v);
             o->renderScale = static_cast<float>(scale);
             return std::string();
         }},
        {"--size", OptionKind::Value,
         [o](std::string_view v) {
             const auto x = v.find('x');
             int w = 0, h = 0;
             if (x == std::string_view::npos ||
                 engine::ParseInteger(v.substr(0, x), w, 1) != engine::ParseStatus::Ok ||
                 engine::ParseInteger(v.substr(x + 1), h, 1) != engine::ParseStatus::Ok)
                 return std::string("--size wants WIDTHxHEIGHT, e.g. 540x960");
             o->width = w;
             o->height = h;
             return std::string();
         }},
    };
    if (clockOptions) {
        table.push_back({"--fps", OptionKind::Value, [o](std::string_view v) {
                             std::string problem = ReadWholeNumber("--fps", v, o->fps);
                             if (problem.empty()) o->fps = std::max(0, o->fps);
                             return problem;
                         }});
        table.push_back(engine::FlagOption("--real-clock", o->realClock));
    }
    // The demos' own syntax: "--name VALUE" only, and the value is the next argument whatever
    // it looks like.
    engine::OptionSyntax syntax;
    syntax.equalsForm = false;
    syntax.optionAsValue = true;
    syntax.emptyIsMissing = false;
    const engine::OptionError e = engine::ParseOptions(args, table, syntax);
    if (e.ok()) return true;
    if (e.problem == engine::OptionProblem::Refused) {
        std::fprintf(stderr, "%s: %s\n", name, e.message.c_str());
    } else {
        std::fprintf(stderr,
                     "usage: %s [--frames N] [--screenshot out.png] [--render-scale 0.25..1] "
                     "[--size WxH]%s\n",
                     name, clockOptions ? " [--real-clock] [--fps N]" : "");
    }
    return false;
}

} // namespace demo
