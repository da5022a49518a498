#pragma once
// Image files the game reads (sprites; screenshots in tests): PNG through libpng, BMP through
// stb_image. One reader for the window, which turns them into textures, and for the asset check,
// which runs without a window: what the check accepts is what the game shows.
//
// Every image is held to limits before its pixels are allocated, so a small damaged or hostile
// file cannot ask for gigabytes: its file size and the dimensions its header claims.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image/png_image.h"

namespace engine {

/// Pixels a side an image may have (twice what every OpenGL ES 3.0 device can hold as a texture;
/// 64 MB of RGBA at the most).
inline constexpr std::uint32_t kMaxImageSide = 4096;
/// Bytes an image file may have.
inline constexpr std::uintmax_t kMaxImageFileBytes = 64u << 20;

/// True if `path` ends in an extension the engine reads images from (".png", ".bmp").
bool IsImageFile(const std::filesystem::path& path);

/// One line naming the limit a `width` x `height` image breaks, or empty if it keeps to them.
std::string CheckImageSize(std::uint64_t width, std::uint64_t height);

/// Decodes a BMP file held in memory into RGBA. Returns false and sets `error` (without a path)
/// if the bytes are not a BMP image that can be read, or break the size limits.
bool DecodeBmp(const std::vector<std::uint8_t>& bytes, ImageRgba8* image, std::string* error);

/// Reads the PNG or BMP file at `path` (chosen by its extension) into RGBA; false, with one line
/// in `error` naming the path and what is wrong (a limit: which one), if it cannot.
bool LoadImageFile(const std::filesystem::path& path, ImageRgba8* image, std::string* error);

} // namespace engine
