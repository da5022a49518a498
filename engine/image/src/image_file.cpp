/*
 * Turns an image file into RGBA pixels in stages, each of which can stop with one line of error
 * text. LoadImageFile picks the decoder by extension, reads the file under a byte cap and hands
 * the bytes to DecodePng or DecodeBmp. Both decoders pass the header's dimensions through
 * CheckImageSize before allocating pixels, and replace the caller's image only once decoding has
 * succeeded.
 */
#include "engine/image/image_file.h"

#include <stb_image.h>

#include <algorithm>
#include <memory>

#include "engine/io/file_read.h"

namespace engine {

// The comparison is case-sensitive, so "a.PNG" is refused. A file named just ".png" has no
// extension and is refused too.
bool IsImageFile(const std::filesystem::path& path) {
    const std::filesystem::path ext = path.extension();
    return ext == ".png" || ext == ".bmp";
}

std::string CheckImageSize(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0)
        return "the image claims " + std::to_string(width) + "x" + std::to_string(height) +
               " pixels: it has no pixels";
    // The limit is inclusive and applies to each side: 4096x4096 passes, 4097x1 does not.
    if (width > kMaxImageSide || height > kMaxImageSide)
        return "the image claims " + std::to_string(width) + "x" + std::to_string(height) +
               " pixels, over the limit of " + std::to_string(kMaxImageSide) + " pixels a side";
    return {};
}

bool DecodeBmp(const std::vector<std::uint8_t>& bytes, ImageRgba8* image, std::string* error) {
    // stb_image guesses the format from the bytes; a .bmp file must be a BMP image.
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
        *error = "not a BMP image (it does not start with \"BM\")";
        return false;
    }
    // stb_image takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        *error = "the file is too large to be a BMP image";
        return false;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    // The header alone first: its claimed size is checked before any pixel is allocated.
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &w, &h, &channels)) {
        *error = std::string("not a BMP image that can be read (") + stbi_failure_reason() + ")";
        return false;
    }
    // A negative height is a picture stored top row first; the header reader passes it on.
    const std::int64_t rows = h < 0 ? -static_cast<std::int64_t>(h) : h;
    // A negative width becomes 0 and is reported as having no pixels, instead of wrapping to a
    // huge unsigned value.
    if (std::string limit = CheckImageSize(static_cast<std::uint64_t>(std::max(w, 0)),
                                           static_cast<std::uint64_t>(rows));
        !limit.empty()) {
        *error = limit;
        return false;
    }
    // The final 4 makes stb_image deliver RGBA whatever the file's own channel count, which the
    // copy below relies on.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(data, length, &w, &h, &channels, 4), stbi_image_free);
    if (!pixels) {
        *error = std::string("a damaged BMP image (") + stbi_failure_reason() + ")";
        return false;
    }
    ImageRgba8 out;
    out.width = w;
    out.height = h;
    out.pixels.assign(pixels.get(),
                      pixels.get() + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    *image = std::move(out);
    return true;
}

bool LoadImageFile(const std::filesystem::path& path, ImageRgba8* image, std::string* error) {
    const bool png = path.extension() == ".png";
    if (!IsImageFile(path)) {
        *error = path.string() + ": images are read from .png or .bmp files";
        return false;
    }
    FileRead read = ReadRegularFile(path, kMaxImageFileBytes);
    if (read.error) {
        *error = path.string() + ": " + read.problem; // a size over the limit names the limit
        return false;
    }
    const std::vector<std::uint8_t> bytes(read.text.begin(), read.text.end());
    // Drops the first copy of the file before decoding allocates the pixels.
    read.text = {};
    // The decoders' messages carry no path, so it is put in front here.
    if (!(png ? DecodePng(bytes, image, error) : DecodeBmp(bytes, image, error))) {
        *error = path.string() + ": " + *error;
        return false;
    }
    return true;
}

} // namespace engine
