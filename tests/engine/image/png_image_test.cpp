// PNG images through libpng: what is written reads back pixel for pixel, it is compressed,
// files that are not PNG images are refused with a reason, and write failures name the path.
// Every colour type, depth and interlacing a PNG file may use reads as its samples say: the
// fixtures are written here with libpng itself.

#include "engine/image/image_file.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace engine {
namespace {

// Every channel follows its own formula, so swapped channels, rows or columns would show up in a
// comparison. The casts keep the low 8 bits: at x = 199, y = 89 red is 1482, stored as 202. Alpha
// varies too, so a decoder that dropped it or multiplied it into the colours would fail.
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
    // Covers a single pixel, a width that is not a multiple of four, and a column one pixel wide.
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
        // A row is 540 * 4 = 2160 bytes, so i / 2160 is the row number. Blue runs from 160 to 199
        // down the picture and starts again every 40 rows, which leaves each row in one colour.
        frame.pixels[i + 2] = static_cast<std::uint8_t>(160 + (i / (540 * 4)) % 40);
        frame.pixels[i + 3] = 255;
    }
    const std::vector<std::uint8_t> png = EncodePng(frame);
    ASSERT_FALSE(png.empty());
    // The frame is 2073600 bytes raw, so the file has to stay under 103680 bytes, a twentieth of
    // that.
    EXPECT_LT(png.size() * 20, frame.pixels.size());
}

TEST(PngImage, RefusesWhatIsNotAnImage) {
    ImageRgba8 out;
    std::string error;
    // Nine bytes are enough to hold the eight-byte PNG signature, so this is refused for what the
    // bytes are and not for being too short.
    const std::vector<std::uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    EXPECT_FALSE(DecodePng(text, &out, &error));
    EXPECT_FALSE(error.empty());
    std::vector<std::uint8_t> cut = EncodePng(Pattern(20, 20));
    // Half a file still begins with a valid signature, so the decoder gets past the start and has
    // to notice that the rest is missing.
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(DecodePng(cut, &out, &error));
    // The encoder has no error text: an empty result is its only sign of failure, given here for
    // an image without pixels.
    EXPECT_TRUE(EncodePng(ImageRgba8{}).empty());
    ImageRgba8 wrong = Pattern(4, 4);
    // A 4 by 4 image needs 64 bytes and now has 63. The encoder must compare the buffer with the
    // dimensions before it reads any rows.
    wrong.pixels.pop_back();
    EXPECT_TRUE(EncodePng(wrong).empty());
}

TEST(PngImage, WritesAndLoadsFilesAndNamesThePathOnFailure) {
    const std::string path = ::testing::TempDir() + "png_image_test.png";
    const ImageRgba8 in = Pattern(5, 4);
    std::string error;
    ASSERT_TRUE(WritePngFile(path, in, &error)) << error;
    ImageRgba8 out;
    ASSERT_TRUE(LoadImageFile(path, &out, &error)) << error;
    EXPECT_EQ(out.pixels, in.pixels);
    std::remove(path.c_str());

    // The folder does not exist, so the file can be neither created nor opened, and both
    // directions have to name the path.
    const std::string bad = ::testing::TempDir() + "no-such-folder/shot.png";
    EXPECT_FALSE(WritePngFile(bad, in, &error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;
    EXPECT_FALSE(LoadImageFile(bad, &out, &error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;
}

// ---- fixtures of every kind, written with libpng ----

struct Fixture {
    const char* name;
    int colour; // PNG_COLOR_TYPE_*
    // Bits per sample as stored in the file; for a palette image, bits per index.
    int depth;
    bool interlaced;
    bool transparentKey = false; // a tRNS chunk (a palette's alphas, or a gray / RGB key)
};

// Samples stored for each pixel. A palette image has one, because the file holds an index there
// and the colours are kept apart in the palette. The default case is RGBA.
int Channels(int colour) {
    switch (colour) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

constexpr int kW = 13, kH = 11; // odd sizes: the interlace passes come out uneven
// Four entries are as many as the 2-bit palette fixture can index.
constexpr int kPaletteSize = 4;

// The sample of channel `c` at (x, y): spread over the whole range of the depth.
unsigned Sample(const Fixture& f, int x, int y, int c) {
    // Palette indices stop at 3 whatever the depth, since an 8-bit index could otherwise point
    // past the palette. Other samples go up to 2^depth - 1: 1 for one bit, 65535 for sixteen.
    const unsigned top =
        f.colour == PNG_COLOR_TYPE_PALETTE ? kPaletteSize - 1 : (1u << f.depth) - 1;
    // A fixed hash of the position and channel: the unsigned product wraps, the shift drops its
    // low bits and the remainder brings it into 0..top. WriteFixture and Expected both call this,
    // so they agree on every sample without sharing a buffer.
    return (static_cast<unsigned>(x * 7919 + y * 104729 + c * 31337) * 2654435761u >> 7) %
           (top + 1);
}

// Indices 0 to 3 stay within a byte in each channel: entry 3 is (123, 105, 180). No two entries
// share a value in any channel, so a wrong index always shows.
png_color PaletteEntry(int i) {
    return {static_cast<png_byte>(40 * i + 3), static_cast<png_byte>(255 - 50 * i),
            static_cast<png_byte>(i * i * 20)};
}

// The gray or RGB key colour the tRNS chunk names (the sample at the origin, so it occurs).
std::vector<unsigned> Key(const Fixture& f) {
    // Holds one value for gray and three for RGB, at the file's own depth. WriteFixture tells the
    // two kinds apart by this size.
    std::vector<unsigned> key;
    for (int c = 0; c < Channels(f.colour); ++c)
        key.push_back(Sample(f, 0, 0, c));
    return key;
}

// Encodes the fixture in memory in the order libpng requires: the header, then the palette or
// transparency, then the rows, then the end. On an error it reports a test failure and returns no
// bytes, which the caller's decode then refuses.
std::vector<std::uint8_t> WriteFixture(const Fixture& f) {
    std::vector<std::uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, so it has to be set before the calls
    // that can fail. Without it, an error would end the whole test program.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the fixture";
        return {};
    }
    // Sends libpng's output to the vector instead of a file. The address of bytes is handed over
    // as the I/O pointer and fetched again in the callback. There is nothing to flush in memory,
    // so that callback is null.
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + n);
        },
        nullptr);
    // Has to come first, because libpng judges the palette and the transparency by the colour type
    // and depth set here.
    png_set_IHDR(png, info, kW, kH, f.depth, f.colour,
                 f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[kPaletteSize];
    png_byte alphas[kPaletteSize] = {0, 90, 255, 200};
    if (f.colour == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < kPaletteSize; ++i)
            palette[i] = PaletteEntry(i);
        png_set_PLTE(png, info, palette, kPaletteSize);
        // For a palette, tRNS is a list with one alpha for each entry, so entry 0 becomes fully
        // transparent and entry 2 stays opaque.
        if (f.transparentKey) png_set_tRNS(png, info, alphas, kPaletteSize, nullptr);
    } else if (f.transparentKey) {
        const std::vector<unsigned> key = Key(f);
        png_color_16 colour{};
        colour.gray = static_cast<png_uint_16>(key[0]);
        // Gray images are matched by the gray field and RGB images by the other three, so filling
        // in gray for both does no harm.
        if (key.size() == 3) {
            colour.red = static_cast<png_uint_16>(key[0]);
            colour.green = static_cast<png_uint_16>(key[1]);
            colour.blue = static_cast<png_uint_16>(key[2]);
        }
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);
    // Rows packed as the file holds them: big-endian 16-bit samples, small ones MSB first.
    const int channels = Channels(f.colour);
    // Owns the packed bytes, while pointers only refers to them, so rows must live until
    // png_write_image returns.
    std::vector<std::vector<png_byte>> rows(kH);
    std::vector<png_bytep> pointers;
    for (int y = 0; y < kH; ++y) {
        std::vector<png_byte>& row = rows[y];
        // Rounds the bits up to whole bytes: 13 one-bit samples take 2 bytes, and 13 RGB pixels of
        // 16 bits take 78. The zeros matter, because small samples are combined into the bytes
        // with OR.
        row.assign((kW * channels * f.depth + 7) / 8, 0);
        int bit = 0;
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < channels; ++c, bit += f.depth) {
                const unsigned v = Sample(f, x, y, c);
                if (f.depth == 16) {
                    row[bit / 8] = static_cast<png_byte>(v >> 8);
                    row[bit / 8 + 1] = static_cast<png_byte>(v);
                } else {
                    // Moves the sample to its place counted from the top bit. At depth 2 the third
                    // sample starts at bit 4, so it shifts left by 8 - 2 - 4 = 2. At depth 8 the
                    // shift is always 0.
                    row[bit / 8] |= static_cast<png_byte>(v << (8 - f.depth - bit % 8));
                }
            }
        pointers.push_back(row.data());
    }
    // Takes complete rows even for an interlaced image; libpng picks the pixels of each pass from
    // them itself.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// What the pixel at (x, y) must read as in 8-bit RGBA.
std::array<int, 4> Expected(const Fixture& f, int x, int y) {
    // Sixteen bits are rounded to the nearest value by adding half the divisor: 200 becomes 1,
    // where plain division would give 0. Smaller depths need no rounding, since 255 divides evenly
    // by 1, 3, 15 and 255: a 2-bit sample of 2 becomes 170.
    const auto to8 = [&](unsigned v) {
        return f.depth == 16 ? static_cast<int>((v * 255 + 32767) / 65535)
                             : static_cast<int>(v * 255 / ((1u << f.depth) - 1));
    };
    const int channels = Channels(f.colour);
    std::vector<unsigned> s;
    for (int c = 0; c < channels; ++c)
        s.push_back(Sample(f, x, y, c));
    if (f.colour == PNG_COLOR_TYPE_PALETTE) {
        const png_color e = PaletteEntry(static_cast<int>(s[0]));
        // Must match the alphas in WriteFixture. Without a tRNS chunk every entry is opaque.
        const int alphas[kPaletteSize] = {0, 90, 255, 200};
        return {e.red, e.green, e.blue, f.transparentKey ? alphas[s[0]] : 255};
    }
    // Compared before scaling and in all channels. Two 16-bit colours can become the same 8-bit
    // colour, yet only the one that equals the key exactly is transparent.
    const bool keyed = f.transparentKey && s == Key(f);
    switch (f.colour) {
    case PNG_COLOR_TYPE_GRAY:
        return {to8(s[0]), to8(s[0]), to8(s[0]), keyed ? 0 : 255};
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return {to8(s[0]), to8(s[0]), to8(s[0]), to8(s[1])};
    case PNG_COLOR_TYPE_RGB:
        return {to8(s[0]), to8(s[1]), to8(s[2]), keyed ? 0 : 255};
    default:
        return {to8(s[0]), to8(s[1]), to8(s[2]), to8(s[3])};
    }
}

TEST(PngImage, ReadsEveryColourTypeDepthAndInterlacing) {
    // The last value may be left out, which means no tRNS chunk. Depths below 8 appear only with
    // gray and palette images, as PNG allows them for no other type.
    const Fixture fixtures[] = {
        {"rgb 16", PNG_COLOR_TYPE_RGB, 16, false},
        {"rgb 16 interlaced", PNG_COLOR_TYPE_RGB, 16, true},
        {"rgba 16 interlaced", PNG_COLOR_TYPE_RGBA, 16, true},
        {"gray 16", PNG_COLOR_TYPE_GRAY, 16, false},
        {"gray 16 interlaced, keyed", PNG_COLOR_TYPE_GRAY, 16, true, true},
        {"gray+alpha 16 interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true},
        {"rgb 16, keyed", PNG_COLOR_TYPE_RGB, 16, false, true},
        {"rgb 8 interlaced", PNG_COLOR_TYPE_RGB, 8, true},
        {"rgb 8, keyed", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"rgba 8", PNG_COLOR_TYPE_RGBA, 8, false},
        {"gray 8", PNG_COLOR_TYPE_GRAY, 8, false},
        {"gray 1", PNG_COLOR_TYPE_GRAY, 1, false},
        {"gray 2 interlaced", PNG_COLOR_TYPE_GRAY, 2, true},
        {"gray 4, keyed", PNG_COLOR_TYPE_GRAY, 4, false, true},
        {"gray+alpha 8 interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 8, true},
        {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, false},
        {"palette 8 interlaced, with alphas", PNG_COLOR_TYPE_PALETTE, 8, true, true},
        {"palette 2, with alphas", PNG_COLOR_TYPE_PALETTE, 2, false, true},
        {"palette 4 interlaced", PNG_COLOR_TYPE_PALETTE, 4, true},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        const std::vector<std::uint8_t> bytes = WriteFixture(f);
        ImageRgba8 out;
        std::string error;
        ASSERT_TRUE(DecodePng(bytes, &out, &error)) << error;
        ASSERT_EQ(out.width, kW);
        ASSERT_EQ(out.height, kH);
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const std::array<int, 4> want = Expected(f, x, y);
                for (int c = 0; c < 4; ++c) {
                    const int got = out.pixels[(static_cast<std::size_t>(y) * kW + x) * 4 + c];
                    // The count goes up for each mismatch, but only the first three are printed,
                    // so a badly decoded image does not flood the log. The check after the loops
                    // still sees the full count.
                    if (std::abs(got - want[c]) > 0 && wrong++ < 3)
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << c << ": "
                                      << got << ", want " << want[c];
                }
            }
        EXPECT_EQ(wrong, 0);
    }
}

// A chunk as the file holds it: length, type, data, CRC.
void AppendChunk(std::vector<std::uint8_t>& out, const char* type,
                 const std::vector<std::uint8_t>& data) {
    // PNG stores its integers with the highest byte first, so a length of 13 is written as 0, 0,
    // 0, 13.
    const auto be32 = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(static_cast<std::uint8_t>(v >> s));
    };
    be32(static_cast<std::uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so those two are joined here
    // before it is computed.
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    be32(static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A few dozen bytes that claim a huge picture are refused from their header, naming the limit,
// before any pixel is allocated.
TEST(PngImage, RefusesHugeDimensionsFromTheHeader) {
    // Both sides too large, then each side one past the limit on its own, then the largest width
    // the format can express.
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {
        {60000, 60000}, {kMaxImageSide + 1, 1}, {1, kMaxImageSide + 1}, {0x7fffffff, 2}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        std::vector<std::uint8_t> ihdr;
        for (std::uint32_t v : {w, h})
            for (int s = 24; s >= 0; s -= 8)
                ihdr.push_back(static_cast<std::uint8_t>(v >> s));
        // Completes the 13 header bytes with valid values: depth 8, RGBA, and the standard
        // compression and filter without interlacing. With correct checksums as well, the size is
        // what is left to refuse.
        ihdr.insert(ihdr.end(), {8, PNG_COLOR_TYPE_RGBA, 0, 0, 0});
        AppendChunk(bytes, "IHDR", ihdr);
        // The first row's worth of compressed data, as a small hostile file has.
        std::vector<std::uint8_t> row(64, 0), packed(128);
        // Holds the room available before the call and the length used after it, which is why
        // packed is cut down to it below.
        uLongf packedSize = packed.size();
        ASSERT_EQ(compress(packed.data(), &packedSize, row.data(), row.size()), Z_OK);
        packed.resize(packedSize);
        AppendChunk(bytes, "IDAT", packed);
        AppendChunk(bytes, "IEND", {});
        ImageRgba8 out;
        std::string error;
        EXPECT_FALSE(DecodePng(bytes, &out, &error));
        EXPECT_NE(error.find("limit of " + std::to_string(kMaxImageSide) + " pixels a side"),
                  std::string::npos)
            << error;
    }
}

} // namespace
} // namespace engine
