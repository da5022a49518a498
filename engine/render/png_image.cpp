/*
 * Converts between RGBA pixel arrays and PNG data through libpng's simplified png_image interface,
 * in memory first, with thin file wrappers around that. Writing checks the picture, encodes it to
 * bytes and puts them in a file. Reading loads the whole file, decodes it and hands the picture
 * over only on success, so a failed read leaves the caller's image as it was.
 */
#include "engine/render/png_image.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace engine {
namespace {

// Bigger pictures than any screen or sprite we make: a damaged file cannot ask for gigabytes.
constexpr png_uint_32 kMaxSide = 16384;

bool Valid(const ImageRgba8& image) {
    // The factors are widened before multiplying: 30000 x 30000 x 4 is 3.6 billion, more than an
    // int holds.
    return image.width > 0 && image.height > 0 &&
           image.pixels.size() ==
               static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
}

} // namespace

std::vector<std::uint8_t> EncodePng(const ImageRgba8& image) {
    if (!Valid(image)) return {};
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // Given no buffer, libpng sets `size` to the bytes needed. The second call takes it as the
    // capacity and sets it to the bytes written.
    png_alloc_size_t size = 0;
    // First pass asks for the size, second writes.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr))
        return {};
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr))
        return {};
    bytes.resize(size);
    return bytes;
}

bool WritePngFile(const std::string& path, const ImageRgba8& image, std::string* error) {
    const std::vector<std::uint8_t> bytes = EncodePng(image);
    if (bytes.empty()) {
        if (error) *error = path + ": the image is empty or its pixels do not match its size";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closed even after a short write, and checked because buffered bytes may fail to reach the
    // disk only here.
    const bool closed = f && std::fclose(f) == 0;
    if (!ok || !closed) {
        if (error) *error = path + ": cannot write the PNG file";
        return false;
    }
    return true;
}

bool DecodePng(const std::vector<std::uint8_t>& bytes, ImageRgba8* image, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        *error = std::string("not a PNG image (") + png.message + ")";
        return false;
    }
    // No pixels are allocated yet, so the limit caps the buffer below at 16384 x 16384 x 4 bytes,
    // 1 GiB. Leaving here must free what the begin call allocated.
    if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide) {
        png_image_free(&png);
        *error = "a PNG image must be between 1 and " + std::to_string(kMaxSide) + " pixels a side";
        return false;
    }
    // Set before PNG_IMAGE_SIZE, which works from it; libpng converts other colour types and
    // depths to this one.
    png.format = PNG_FORMAT_RGBA;
    ImageRgba8 out;
    out.width = static_cast<int>(png.width);
    out.height = static_cast<int>(png.height);
    out.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, out.pixels.data(), 0, nullptr)) {
        *error = std::string("a damaged PNG image (") + png.message + ")";
        png_image_free(&png);
        return false;
    }
    *image = std::move(out);
    return true;
}

bool LoadPngFile(const std::string& path, ImageRgba8* image, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot open the file";
        return false;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    if (!DecodePng(bytes, image, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

} // namespace engine
