/*
 * Runs a table of pointer positions through the conversion from window units to drawable pixels
 * and compares each axis with the expected result. Where the window or the drawable has no size,
 * the point must come back unchanged.
 */
#include "engine/platform/sdl/window_platform.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct PointerCase {
    const char* name;
    Vec2 point;  // window units, origin top left
    Vec2 window; // window size in window units
    Vec2 screen; // drawable pixels
    Vec2 expected;
};

// The unequal case scales each axis by its own ratio: x is 100 * 300 / 200 = 150, y is 100 * 400 /
// 400 = 100.
const PointerCase kPointerCases[] = {
    {"drawable equals the window", {123, 456}, {540, 960}, {540, 960}, {123, 456}},
    {"high-density drawable", {270, 480}, {540, 960}, {1080, 1920}, {540, 960}},
    {"bottom-right corner", {540, 960}, {540, 960}, {1080, 1920}, {1080, 1920}},
    {"unequal axes", {100, 100}, {200, 400}, {300, 400}, {150, 100}},
    {"minimised window", {10, 20}, {0, 0}, {1080, 1920}, {10, 20}},
    {"no drawable yet", {10, 20}, {540, 960}, {0, 0}, {10, 20}},
};

TEST(WindowPointer, WindowUnitsToScreenPixels) {
    for (const PointerCase& c : kPointerCases) {
        SCOPED_TRACE(c.name);
        const Vec2 p = ScalePointerPosition(c.point, c.window, c.screen);
        EXPECT_FLOAT_EQ(p.x, c.expected.x);
        EXPECT_FLOAT_EQ(p.y, c.expected.y);
    }
}

} // namespace
