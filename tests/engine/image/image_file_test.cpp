// Image files by extension: BMP images decode (the shipped sprites among them), files that
// claim more pixels than the limits are refused from their header, naming the file and the
// limit, and a file is read only as the format its name says.

#include "engine/image/image_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A 24-bit bottom-up BMP (the commonest kind), rows padded to 4 bytes; `pixels` RGB, top row
// first. The header's size fields are written as the dimensions claim.
std::vector<std::uint8_t> Bmp24(std::int32_t w, std::int32_t h,
                                const std::vector<std::uint8_t>& pixels) {
    const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<std::uint32_t>(w));
    Put32(b, 22, static_cast<std::uint32_t>(h));
    b[26] = 1;
    b[28] = 24;
    for (std::int32_t y = h - 1; y >= 0 && !pixels.empty(); --y) {
        for (std::int32_t x = 0; x < w; ++x) {
            const std::size_t p = (static_cast<std::size_t>(y) * w + x) * 3;
            b.insert(b.end(), {pixels[p + 2], pixels[p + 1], pixels[p]}); // stored BGR
        }
        b.resize(b.size() + stride - static_cast<std::size_t>(w) * 3, 0);
    }
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    return b;
}

fs::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path path = fs::path(::testing::TempDir()) / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

TEST(ImageFile, DecodesBmpImages) {
    const std::vector<std::uint8_t> rgb = {255, 0,  0,  0,  255, 0,  0,  0,  255, // top row
                                           10,  20, 30, 40, 50,  60, 70, 80, 90};
    ImageRgba8 out;
    std::string error;
    ASSERT_TRUE(DecodeBmp(Bmp24(3, 2, rgb), &out, &error)) << error;
    ASSERT_EQ(out.width, 3);
    ASSERT_EQ(out.height, 2);
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE("pixel " + std::to_string(i));
        EXPECT_EQ(out.pixels[i * 4], rgb[i * 3]);
        EXPECT_EQ(out.pixels[i * 4 + 1], rgb[i * 3 + 1]);
        EXPECT_EQ(out.pixels[i * 4 + 2], rgb[i * 3 + 2]);
        EXPECT_EQ(out.pixels[i * 4 + 3], 255);
    }
    // The sprites the game ships (32-bit with an alpha mask).
    for (const char* sprite :
         {"sprites/ui/checkpoint_full.bmp", "sprites/ui/checkpoint_empty.bmp"}) {
        SCOPED_TRACE(sprite);
        ASSERT_TRUE(LoadImageFile(fs::path(NB_ASSETS_DIR) / sprite, &out, &error)) << error;
        EXPECT_EQ(out.width, 96);
        EXPECT_EQ(out.height, 96);
        EXPECT_EQ(out.pixels.size(), 96u * 96u * 4u);
    }
}

// Headers a few dozen bytes long that claim billions of pixels: refused before any pixel is
// allocated, with the file and the limit named.
TEST(ImageFile, RefusesBmpDimensionsOverTheLimit) {
    const struct {
        std::int32_t w, h;
    } cases[] = {{60000, 60000},
                 {static_cast<std::int32_t>(kMaxImageSide) + 1, 1},
                 {1, -static_cast<std::int32_t>(kMaxImageSide) - 1},
                 {16, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        std::vector<std::uint8_t> bytes = Bmp24(c.w, c.h, {});
        bytes.resize(70, 0); // a few bytes of pixels, far fewer than claimed
        const fs::path path = Write("huge.bmp", bytes);
        ImageRgba8 out;
        std::string error;
        EXPECT_FALSE(LoadImageFile(path, &out, &error));
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        EXPECT_TRUE(c.h == 0 || error.find("limit of 4096 pixels a side") != std::string::npos)
            << error;
    }
}

TEST(ImageFile, ReadsOnlyWhatTheNameSays) {
    const std::vector<std::uint8_t> png = EncodePng({1, 1, {1, 2, 3, 4}});
    const std::vector<std::uint8_t> bmp = Bmp24(1, 1, {1, 2, 3});
    const struct {
        const char* name;
        const std::vector<std::uint8_t>* bytes;
        bool reads;
    } cases[] = {{"a.png", &png, true},    {"a.bmp", &bmp, true},  {"png.bmp", &png, false},
                 {"bmp.png", &bmp, false}, {"a.jpg", &png, false}, {"a", &bmp, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = Write(c.name, *c.bytes);
        ImageRgba8 out;
        std::string error;
        EXPECT_EQ(LoadImageFile(path, &out, &error), c.reads) << error;
        const std::string ext = path.extension().string();
        EXPECT_EQ(IsImageFile(path), ext == ".png" || ext == ".bmp");
    }
    ImageRgba8 out;
    std::string error;
    EXPECT_FALSE(LoadImageFile(fs::path(::testing::TempDir()) / "missing.png", &out, &error));
    EXPECT_NE(error.find("missing.png"), std::string::npos) << error;
}

} // namespace
} // namespace engine
