// PNG images through libpng: what is written reads back pixel for pixel, it is compressed,
// files that are not PNG images are refused with a reason, and write failures name the path.

#include "engine/render/png_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace engine {
namespace {

// Each channel follows its own formula, so swapped rows, columns or channels would show in a
// comparison, and alpha varies instead of staying at 255. The casts wrap values to a byte; pixel
// (2, 1) is 15, 13, 3, 253.
ImageRgba8 Pattern(int w, int h) {
    ImageRgba8 img;
    img.width = w;
    img.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.pixels.insert(img.pixels.end(),
                              {static_cast<std::uint8_t>(x * 7 + y),
                               static_cast<std::uint8_t>(y * 13), static_cast<std::uint8_t>(x ^ y),
                               static_cast<std::uint8_t>(255 - x)});
    return img;
}

TEST(PngImage, RoundTripsPixelForPixel) {
    // The sizes run from a single pixel to a height of 300, which does not fit in one byte of the
    // header.
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 2}, {200, 90}, {1, 300}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const ImageRgba8 in = Pattern(w, h);
        ImageRgba8 out;
        std::string error;
        ASSERT_TRUE(DecodePng(EncodePng(in), &out, &error)) << error;
        EXPECT_EQ(out.width, w);
        EXPECT_EQ(out.height, h);
        EXPECT_EQ(out.pixels, in.pixels);
    }
}

TEST(PngImage, ScreenshotsAreCompressed) {
    // A frame of sea: large areas of one colour, as a screenshot has.
    ImageRgba8 frame;
    frame.width = 540;
    frame.height = 960;
    frame.pixels.resize(540 * 960 * 4);
    for (std::size_t i = 0; i < frame.pixels.size(); i += 4) {
        frame.pixels[i] = 40;
        frame.pixels[i + 1] = 110;
        // i / (540 * 4) is the row, so blue climbs from 160 to 199 and starts again every 40 rows;
        // row 41 gets 161.
        frame.pixels[i + 2] = static_cast<std::uint8_t>(160 + (i / (540 * 4)) % 40);
        frame.pixels[i + 3] = 255;
    }
    const std::vector<std::uint8_t> png = EncodePng(frame);
    ASSERT_FALSE(png.empty());
    // The raw frame is 540 * 960 * 4 = 2073600 bytes, so the PNG must stay below 103680, a
    // twentieth of it.
    EXPECT_LT(png.size() * 20, frame.pixels.size());
}

TEST(PngImage, RefusesWhatIsNotAnImage) {
    ImageRgba8 out;
    std::string error;
    const std::vector<std::uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    EXPECT_FALSE(DecodePng(text, &out, &error));
    EXPECT_FALSE(error.empty());
    std::vector<std::uint8_t> cut = EncodePng(Pattern(20, 20));
    // Half of the file still begins with the PNG signature, so the refusal has to come from the
    // data that is cut off.
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(DecodePng(cut, &out, &error));
    // EncodePng takes no error string; an image it cannot encode comes back as an empty vector.
    EXPECT_TRUE(EncodePng(ImageRgba8{}).empty());
    ImageRgba8 wrong = Pattern(4, 4);
    // A 4 x 4 image needs 64 bytes, so 63 no longer match its size.
    wrong.pixels.pop_back();
    EXPECT_TRUE(EncodePng(wrong).empty());
}

TEST(PngImage, WritesAndLoadsFilesAndNamesThePathOnFailure) {
    const std::string path = ::testing::TempDir() + "png_image_test.png";
    const ImageRgba8 in = Pattern(5, 4);
    std::string error;
    ASSERT_TRUE(WritePngFile(path, in, &error)) << error;
    ImageRgba8 out;
    ASSERT_TRUE(LoadPngFile(path, &out, &error)) << error;
    EXPECT_EQ(out.pixels, in.pixels);
    std::remove(path.c_str());

    const std::string bad = ::testing::TempDir() + "no-such-folder/shot.png";
    EXPECT_FALSE(WritePngFile(bad, in, &error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;
    EXPECT_FALSE(LoadPngFile(bad, &out, &error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;
}

} // namespace
} // namespace engine
