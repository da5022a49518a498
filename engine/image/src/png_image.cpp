#include "engine/image/png_image.h"

#include "engine/image/image_file.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace engine {
namespace {

bool Valid(const ImageRgba8& image) {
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
    const bool closed = f && std::fclose(f) == 0;
    if (!ok || !closed) {
        if (error) *error = path + ": cannot write the PNG file";
        return false;
    }
    return true;
}

namespace {

// libpng reports through these: errors jump back to the setjmp in ReadPng, warnings (an
// unknown ancillary chunk, a bad CRC in one) are not worth a line.
struct Decoding {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
    std::string error;
    ImageRgba8 out;
    std::vector<png_bytep> rows;
};

void ReadBytes(png_structp png, png_bytep into, png_size_t n) {
    auto* d = static_cast<Decoding*>(png_get_io_ptr(png));
    if (n > d->size - d->at) png_error(png, "the file ends early");
    std::memcpy(into, d->data + d->at, n);
    d->at += n;
}

void OnError(png_structp png, png_const_charp message) {
    static_cast<Decoding*>(png_get_error_ptr(png))->error =
        std::string("a damaged PNG image (") + message + ")";
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The read itself. Every C++ object it touches lives in `d`, outside this frame, so a jump
// back from libpng's error handler skips no destructor. libpng's full reading API, not its
// simplified one: that one scrambles interlaced 16-bit images and takes 16-bit samples
// without colour information to be linear light (much too bright once converted).
bool ReadPng(png_structp png, png_infop info, Decoding* d) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, d, ReadBytes);
    // Our own limit below, with our own message; libpng's default would refuse first.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
    // Straight into `d`: a string of this frame's own would need a destructor here, which
    // WebAssembly's exceptions do not allow beside a setjmp.
    d->error = CheckImageSize(width, height);
    if (!d->error.empty()) return false;
    // To 8-bit RGBA: palette to RGB, gray below 8 bits to 8, tRNS to alpha, 16 bits scaled
    // (rounded) to 8, gray to RGB, opaque alpha where the image has none.
    png_set_expand(png);
    if (depth == 16) png_set_scale_16(png);
    if (!(colour & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // A gAMA, cHRM or sRGB chunk is honoured toward an sRGB screen; without one the samples
    // are taken as they are (sRGB), whatever their depth.
    png_set_gamma(png, PNG_DEFAULT_sRGB, PNG_DEFAULT_sRGB);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected row layout");
    d->out.width = static_cast<int>(width);
    d->out.height = static_cast<int>(height);
    d->out.pixels.resize(stride * height);
    d->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        d->rows[y] = d->out.pixels.data() + stride * y;
    png_read_image(png, d->rows.data());
    png_read_end(png, nullptr);
    return true;
}

} // namespace

bool DecodePng(const std::vector<std::uint8_t>& bytes, ImageRgba8* image, std::string* error) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        *error = "not a PNG image (no PNG signature)";
        return false;
    }
    Decoding d;
    d.data = bytes.data();
    d.size = bytes.size();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *error = "out of memory for a PNG reader";
        return false;
    }
    const bool ok = ReadPng(png, info, &d);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        *error = d.error;
        return false;
    }
    *image = std::move(d.out);
    return true;
}

} // namespace engine
