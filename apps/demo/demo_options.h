#pragma once
// The command line the two window demos share: how many frames, a screenshot, the render scale
// and the window size, plus the clock and frame-rate options that only the scene demo offers.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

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

/// Reads the options of demo `name`; `clockOptions` also accepts --real-clock and --fps. Prints
/// the usage and returns false on anything it does not know.
inline bool ParseDemoOptions(int argc, char** argv, const char* name, bool clockOptions,
                             DemoOptions* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--frames" && hasValue) {
            o->frames = std::atoi(argv[++i]);
        } else if (arg == "--screenshot" && hasValue) {
            o->screenshot = argv[++i];
        } else if (arg == "--render-scale" && hasValue) {
            o->renderScale = static_cast<float>(std::atof(argv[++i]));
        } else if (clockOptions && arg == "--fps" && hasValue) {
            o->fps = std::max(0, std::atoi(argv[++i]));
        } else if (clockOptions && arg == "--real-clock") {
            o->realClock = true;
        } else if (arg == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &o->width, &o->height) != 2 || o->width <= 0 ||
                o->height <= 0) {
                std::fprintf(stderr, "%s: --size wants WIDTHxHEIGHT, e.g. 540x960\n", name);
                return false;
            }
        } else {
            std::fprintf(stderr,
                         "usage: %s [--frames N] [--screenshot out.png] [--render-scale 0.25..1] "
                         "[--size WxH]%s\n",
                         name, clockOptions ? " [--real-clock] [--fps N]" : "");
            return false;
        }
    }
    return true;
}

} // namespace demo
