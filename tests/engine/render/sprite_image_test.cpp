// The window reads BMP sprites with the engine's image reader, which the asset check shares;
// SDL's own BMP reader, which the window used before, sees the same pixels in every shipped one.

#include "engine/image/image_file.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(SpriteImage, ShippedBmpsReadAsSdlReadsThem) {
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(NB_ASSETS_DIR))) {
        if (entry.path().extension() != ".bmp") continue;
        SCOPED_TRACE(entry.path().string());
        ++checked;
        ImageRgba8 ours;
        std::string error;
        ASSERT_TRUE(LoadImageFile(entry.path(), &ours, &error)) << error;
        SDL_Surface* loaded = SDL_LoadBMP(entry.path().string().c_str());
        ASSERT_NE(loaded, nullptr) << SDL_GetError();
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(rgba, nullptr) << SDL_GetError();
        ASSERT_EQ(ours.width, rgba->w);
        ASSERT_EQ(ours.height, rgba->h);
        int differing = 0;
        for (int y = 0; y < rgba->h; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
            for (int i = 0; i < rgba->w * 4; ++i)
                differing += row[i] != ours.pixels[static_cast<std::size_t>(y * rgba->w * 4 + i)];
        }
        SDL_FreeSurface(rgba);
        EXPECT_EQ(differing, 0);
    }
    EXPECT_GT(checked, 0);
}

} // namespace
} // namespace engine
