// A label's layers baked into one image: each layer lands in its channel at its place relative
// to the fill, a fractional shadow offset is resampled as a bilinear fetch of the moved quad
// would sample it, the image is cropped to what is covered, and blank text bakes to nothing.

#include "text_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

namespace engine {
namespace {

CoverageImage Image(int w, int h, std::initializer_list<std::uint8_t> pixels) {
    CoverageImage image;
    image.size = {w, h};
    image.pixels = pixels;
    return image;
}

// Channel `c` of the baked pixel at (x, y) in fill coordinates; 0 outside the image.
int At(const TextLayers& layers, int x, int y, int c) {
    const glm::ivec2 p = glm::ivec2(x, y) - layers.offset;
    if (p.x < 0 || p.y < 0 || p.x >= layers.size.x || p.y >= layers.size.y) return 0;
    return layers.rgba[static_cast<std::size_t>((p.y * layers.size.x + p.x) * 4 + c)];
}

TEST(TextLayers, EachLayerLandsInItsChannelAndPlace) {
    const CoverageImage fill = Image(2, 1, {200, 100});
    const CoverageImage outline = Image(4, 3, {0, 10, 20, 0, 30, 255, 255, 0, 0, 50, 60, 0});
    const TextLayers layers = ComposeTextLayers(fill, outline, 1, {0.0f, 2.0f});

    for (int x = 0; x < 2; ++x) // fill: red, at its own place
        EXPECT_EQ(At(layers, x, 0, 0), fill.pixels[static_cast<std::size_t>(x)]);
    for (int y = 0; y < 3; ++y) // outline: green, one pixel up and left of the fill
        for (int x = 0; x < 4; ++x) {
            const int value = outline.pixels[static_cast<std::size_t>(y * 4 + x)];
            EXPECT_EQ(At(layers, x - 1, y - 1, 1), value) << x << "," << y;
            // shadow: blue, the outline moved two pixels down
            EXPECT_EQ(At(layers, x - 1, y + 1, 2), value) << x << "," << y;
        }
    // Cropped: the outline's right column is blank, in the outline and in its shadow.
    EXPECT_EQ(layers.offset, glm::ivec2(-1, -1));
    EXPECT_EQ(layers.size, glm::ivec2(3, 5));
    for (std::size_t i = 3; i < layers.rgba.size(); i += 4)
        EXPECT_EQ(layers.rgba[i], 255);
}

TEST(TextLayers, FractionalShadowIsResampledWithoutOutline) {
    // No outline: the shadow is the fill, moved a quarter pixel right.
    const CoverageImage fill = Image(3, 1, {0, 200, 100});
    const TextLayers layers = ComposeTextLayers(fill, {}, 0, {0.25f, 0.0f});
    struct Case {
        int x;
        int red;
        int blue;
    };
    // The moved quad (x = 0.25 .. 3.25) covers the centres of pixels 0 to 2; each samples a
    // quarter texel left of a texel centre, the left edge clamped.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 200, 150}, Case{2, 100, 125}, Case{3, 0, 0}}) {
        EXPECT_EQ(At(layers, c.x, 0, 0), c.red) << c.x;
        EXPECT_EQ(At(layers, c.x, 0, 1), 0) << c.x;
        EXPECT_EQ(At(layers, c.x, 0, 2), c.blue) << c.x;
    }
    EXPECT_EQ(layers.offset, glm::ivec2(1, 0));
    EXPECT_EQ(layers.size, glm::ivec2(2, 1));
}

TEST(TextLayers, BlankTextBakesToNothing) {
    const TextLayers layers =
        ComposeTextLayers(Image(3, 2, {0, 0, 0, 0, 0, 0}), {}, 0, {0.0f, 1.0f});
    EXPECT_EQ(layers.size, glm::ivec2(0));
    EXPECT_TRUE(layers.rgba.empty());
}

} // namespace
} // namespace engine
