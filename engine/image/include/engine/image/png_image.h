#pragma once
// PNG images through libpng: screenshots written compressed, and sprite images read from PNG
// files (image_file.h reads files of either kind). 8-bit RGBA, rows top to bottom.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// An 8-bit RGBA image, rows top to bottom, 4 bytes a pixel, no row padding.
struct ImageRgba8 {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; ///< width * height * 4 bytes
};

/// Encodes an image as a complete, compressed PNG file in memory; empty if the image is empty or
/// its pixel array is not exactly width * height * 4 bytes.
std::vector<std::uint8_t> EncodePng(const ImageRgba8& image);

/// Writes an image as a PNG file, replacing it. Returns false (and sets `error` to one line naming
/// the path) if the file cannot be written.
bool WritePngFile(const std::string& path, const ImageRgba8& image, std::string* error = nullptr);

/// Decodes a PNG file held in memory (any colour type, depth and interlacing) into RGBA, 16-bit
/// samples rounded to 8. Returns false and sets `error` (without a path) if the bytes are not a
/// PNG image libpng can read or its size breaks the limits of image_file.h.
bool DecodePng(const std::vector<std::uint8_t>& bytes, ImageRgba8* image, std::string* error);

} // namespace engine
