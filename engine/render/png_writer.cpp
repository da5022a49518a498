/*
 * Builds a PNG byte stream by hand from RGBA pixels and writes it to disk. Rows get a filter byte
 * each, the result is wrapped in a zlib stream of uncompressed blocks, and that goes into an IDAT
 * chunk between IHDR and IEND. Two checksums guard different layers: Adler-32 covers the raw rows
 * inside the zlib stream, CRC-32 covers each chunk around it.
 */
#include "engine/render/png_writer.h"

#include "engine/core/assert.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

constexpr std::size_t kMaxStoredBlock = 65535; // a stored deflate block's length is 16 bits

// Entry n is the CRC remainder of the single byte n, worked out lowest bit first. For n = 128
// seven shifts leave 1, and the eighth step gives 0xEDB88320. Built on the first call and kept.
const std::array<std::uint32_t, 256>& CrcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Big-endian, as PNG fields and the zlib trailer need: 13 becomes 00 00 00 0D.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                           static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

void PutChunk(std::vector<std::uint8_t>& out, const char type[4],
              std::span<const std::uint8_t> data) {
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    // An index, not an iterator: the inserts below may move the buffer.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data, not the length.
    PutU32(out, Crc32(std::span(out).subspan(typeAt)));
}

} // namespace

// The inversion on entry undoes the one on exit, so passing a previous result resumes the sum as
// if the two spans were one.
std::uint32_t Crc32(std::span<const std::uint8_t> data, std::uint32_t crc) {
    const auto& table = CrcTable();
    crc = ~crc;
    for (std::uint8_t byte : data)
        crc = table[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t Adler32(std::span<const std::uint8_t> data, std::uint32_t adler) {
    constexpr std::uint32_t kMod = 65521;
    std::uint32_t a = adler & 0xFFFFu, b = adler >> 16;
    // 5552 bytes is the longest run whose sums cannot overflow 32 bits before the modulo.
    for (std::size_t i = 0; i < data.size();) {
        const std::size_t end = std::min(data.size(), i + 5552);
        for (; i < end; ++i) {
            a += data[i];
            b += a;
        }
        a %= kMod;
        b %= kMod;
    }
    return (b << 16) | a;
}

std::vector<std::uint8_t> EncodePng(const ImageRgba8& image) {
    NB_ASSERT(image.width > 0 && image.height > 0, "PNG image must not be empty");
    const auto width = static_cast<std::size_t>(image.width);
    const auto height = static_cast<std::size_t>(image.height);
    NB_ASSERT(image.pixels.size() == width * height * 4, "PNG pixel array size must be w*h*4");

    // Raw scanlines: a filter byte (0 = none) before each row.
    const std::size_t rowBytes = width * 4;
    std::vector<std::uint8_t> raw;
    raw.reserve(height * (rowBytes + 1));
    for (std::size_t y = 0; y < height; ++y) {
        raw.push_back(0);
        const auto row = image.pixels.begin() + static_cast<std::ptrdiff_t>(y * rowBytes);
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
    }

    // zlib stream: header (deflate, 32K window, no dictionary, check bits), stored blocks, Adler.
    std::vector<std::uint8_t> z;
    // Each full block adds 5 bytes; the spare 16 cover a last partial block's 5, the 2 header
    // bytes and the 4 checksum bytes.
    z.reserve(raw.size() + raw.size() / kMaxStoredBlock * 5 + 16);
    z.push_back(0x78);
    z.push_back(0x01);
    std::size_t at = 0;
    do {
        const std::size_t len = std::min(kMaxStoredBlock, raw.size() - at);
        // 100000 raw bytes make a block of 65535 that is not last, then one of 34465 that is.
        const bool last = at + len == raw.size();
        z.push_back(last ? 1 : 0); // BFINAL, BTYPE = 00 (stored)
        const auto len16 = static_cast<std::uint16_t>(len);
        const auto nlen16 = static_cast<std::uint16_t>(~len16);
        // The length and its complement, low byte first unlike PutU32: a length of 9 gives 09 00
        // F6 FF.
        z.insert(z.end(),
                 {static_cast<std::uint8_t>(len16), static_cast<std::uint8_t>(len16 >> 8),
                  static_cast<std::uint8_t>(nlen16), static_cast<std::uint8_t>(nlen16 >> 8)});
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + len));
        at += len;
    } while (at < raw.size());
    PutU32(z, Adler32(raw));

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    PutU32(ihdr, static_cast<std::uint32_t>(image.width));
    PutU32(ihdr, static_cast<std::uint32_t>(image.height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter set, no interlace
    PutChunk(png, "IHDR", ihdr);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    return png;
}

bool WritePngFile(const std::string& path, const ImageRgba8& image, std::string* error) {
    const std::vector<std::uint8_t> png = EncodePng(image);
    auto fail = [&](const char* what) {
        if (error)
            *error = "cannot " + std::string(what) + " '" + path + "': " + std::strerror(errno);
        return false;
    };
    // Opening truncates an existing file, so a failed write does not leave the old picture in
    // place.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return fail("create");
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Kept apart from the write test so that the file is closed after a short write too.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) return fail("write");
    return true;
}

} // namespace engine
