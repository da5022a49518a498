#pragma once
// A small PNG encoder for screenshots: 8-bit RGBA, no filtering, and zlib data made of stored
// (uncompressed) deflate blocks, so it needs no compression library. Files are larger than a
// compressed PNG but open in every viewer.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// An 8-bit RGBA image, rows top to bottom, 4 bytes a pixel, no row padding.
struct ImageRgba8 {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; ///< width * height * 4 bytes
};

/// CRC-32 (the PNG / zlib polynomial) of `data`, continuing from a previous `crc` (0 to start).
std::uint32_t Crc32(std::span<const std::uint8_t> data, std::uint32_t crc = 0);
/// Adler-32 checksum of `data`, continuing from a previous value (1 to start).
std::uint32_t Adler32(std::span<const std::uint8_t> data, std::uint32_t adler = 1);

/// Encodes an image as a complete PNG file in memory. The image must be non-empty and its pixel
/// array exactly width * height * 4 bytes.
std::vector<std::uint8_t> EncodePng(const ImageRgba8& image);

/// Writes an image as a PNG file, replacing it. Returns false (and sets `error` to one line naming
/// the path) if the file cannot be written.
bool WritePngFile(const std::string& path, const ImageRgba8& image, std::string* error = nullptr);

} // namespace engine
