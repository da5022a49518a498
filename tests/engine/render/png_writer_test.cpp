/*
 * Checks the PNG encoder against a second, independent reading of the format. Patterned images are
 * encoded, taken apart again by Decode, which verifies the chunks, the zlib stream and the row
 * filters in that order, and compared with the input. The checksum functions are held against
 * known values and a plain loop, and a written file must hold exactly the bytes the encoder
 * returns.
 */
#include "engine/render/png_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads four bytes, most significant first, as PNG stores its numbers: 00 00 01 2C gives 300. Each
// byte is widened before the shift, since a byte of 0x80 or more shifted by 24 would not fit a
// signed int. The caller checks that at + 4 is within the buffer.
std::uint32_t ReadU32(const Bytes& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}

// Bit-by-bit CRC-32, independent of the encoder's table.
std::uint32_t SlowCrc(const std::uint8_t* data, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= data[i];
        // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

struct Chunk {
    std::string type;
    Bytes data;
};

// A decoder for exactly what a PNG reader would see: signature, chunks with CRCs, a zlib stream
// of stored blocks, filter bytes. Fails the test on anything malformed.
void Decode(const Bytes& png, ImageRgba8* out) {
    // A failed ASSERT returns from Decode alone. The calling test carries on and compares whatever
    // out holds by then, so the first failure reported is the one to look at.
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GE(png.size(), 8u);
    ASSERT_EQ(std::memcmp(png.data(), signature, 8), 0);
    std::vector<Chunk> chunks;
    for (std::size_t at = 8; at < png.size();) {
        // Twelve bytes are the smallest chunk: length, type and CRC of four bytes each. This must
        // hold before the length can be read.
        ASSERT_LE(at + 12, png.size());
        const std::uint32_t length = ReadU32(png, at);
        ASSERT_LE(at + 12 + length, png.size());
        const std::uint32_t crc = ReadU32(png, at + 8 + length);
        // The CRC covers the type and the data but not the length field, hence the start at + 4
        // and the size 4 + length.
        ASSERT_EQ(crc, SlowCrc(&png[at + 4], 4 + length)) << "chunk CRC at byte " << at;
        chunks.push_back({std::string(png.begin() + static_cast<long>(at + 4),
                                      png.begin() + static_cast<long>(at + 8)),
                          Bytes(png.begin() + static_cast<long>(at + 8),
                                png.begin() + static_cast<long>(at + 8 + length))});
        at += 12 + length;
    }
    // Exactly one IDAT is accepted, so the zlib stream never has to be joined from several chunks.
    ASSERT_EQ(chunks.size(), 3u);
    ASSERT_EQ(chunks[0].type, "IHDR");
    ASSERT_EQ(chunks[1].type, "IDAT");
    ASSERT_EQ(chunks[2].type, "IEND");
    EXPECT_TRUE(chunks[2].data.empty());

    const Bytes& h = chunks[0].data;
    ASSERT_EQ(h.size(), 13u);
    out->width = static_cast<int>(ReadU32(h, 0));
    out->height = static_cast<int>(ReadU32(h, 4));
    EXPECT_EQ(h[8], 8);  // bit depth
    EXPECT_EQ(h[9], 6);  // RGBA
    EXPECT_EQ(h[10], 0); // deflate
    EXPECT_EQ(h[11], 0); // adaptive filtering
    EXPECT_EQ(h[12], 0); // not interlaced

    const Bytes& z = chunks[1].data;
    ASSERT_GE(z.size(), 6u);
    EXPECT_EQ(z[0] & 0x0F, 8) << "deflate method";
    // The first two bytes, read as one big-endian number, must be a multiple of 31; 78 01 is 30721
    // = 31 * 991.
    EXPECT_EQ((z[0] * 256 + z[1]) % 31, 0) << "zlib header check bits";
    EXPECT_EQ(z[1] & 0x20, 0) << "no preset dictionary";
    Bytes raw;
    std::size_t at = 2;
    bool final = false;
    while (!final) {
        // A stored block has a five-byte header: one byte of flags, then the length and its
        // complement. Stored data ends on a byte boundary, so the next header starts at a whole
        // byte.
        ASSERT_LT(at + 5, z.size());
        final = (z[at] & 1) != 0;
        ASSERT_EQ((z[at] >> 1) & 3, 0) << "only stored blocks expected";
        // Block lengths have the low byte first, unlike the chunk fields that ReadU32 reads.
        const unsigned len = z[at + 1] | (z[at + 2] << 8);
        const unsigned nlen = z[at + 3] | (z[at + 4] << 8);
        ASSERT_EQ(len ^ 0xFFFFu, nlen);
        ASSERT_LE(at + 5 + len, z.size());
        raw.insert(raw.end(), z.begin() + static_cast<long>(at + 5),
                   z.begin() + static_cast<long>(at + 5 + len));
        at += 5 + len;
    }
    ASSERT_EQ(at + 4, z.size()) << "Adler-32 must end the stream";
    // The reference Adler-32 reduces both sums after each byte, so neither can overflow.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(ReadU32(z, at), (b << 16) | a);

    const std::size_t row = static_cast<std::size_t>(out->width) * 4;
    // Each row carries one filter byte ahead of its pixels: a 3 x 2 image has 2 * (12 + 1) = 26
    // raw bytes.
    ASSERT_EQ(raw.size(), static_cast<std::size_t>(out->height) * (row + 1));
    out->pixels.clear();
    for (int y = 0; y < out->height; ++y) {
        const std::size_t start = static_cast<std::size_t>(y) * (row + 1);
        // Filter 0 leaves the row unchanged, so its bytes can be copied straight out as pixels.
        ASSERT_EQ(raw[start], 0) << "filter byte of row " << y;
        out->pixels.insert(out->pixels.end(), raw.begin() + static_cast<long>(start + 1),
                           raw.begin() + static_cast<long>(start + 1 + row));
    }
}

ImageRgba8 Pattern(int w, int h) {
    ImageRgba8 img{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.pixels.insert(img.pixels.end(),
                              {static_cast<std::uint8_t>(x * 7 + y),
                               static_cast<std::uint8_t>(y * 13), static_cast<std::uint8_t>(x ^ y),
                               static_cast<std::uint8_t>(255 - x)});
    return img;
}

TEST(PngWriter, RoundTripsThroughADecoder) {
    // 200 x 90 RGBA is over 65535 raw bytes, so the data must span several stored blocks.
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 2}, {200, 90}, {1, 300}};
    // At 200 x 90 the raw data is 90 * 801 = 72090 bytes, while a block's 16-bit length stops at
    // 65535.
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const ImageRgba8 in = Pattern(w, h);
        ImageRgba8 out;
        Decode(EncodePng(in), &out);
        EXPECT_EQ(out.width, w);
        EXPECT_EQ(out.height, h);
        EXPECT_EQ(out.pixels, in.pixels);
    }
}

TEST(PngWriter, ChecksumsMatchPublishedValues) {
    const std::string digits = "123456789";
    const std::string word = "Wikipedia";
    auto span = [](const std::string& s) {
        return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    EXPECT_EQ(Crc32(span(digits)), 0xCBF43926u);
    EXPECT_EQ(Adler32(span(word)), 0x11E60398u);
    // Continuing a checksum over two halves equals one pass.
    EXPECT_EQ(Crc32(span(digits).subspan(4), Crc32(span(digits).first(4))), 0xCBF43926u);
    // Long runs of 0xFF stress the deferred modulo of Adler-32.
    const Bytes ones(100000, 0xFF);
    // Without any reduction the second sum would pass 10^12 for this input, far beyond 32 bits, so
    // an encoder that defers the modulo must still apply it at intervals.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : ones) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(Adler32(ones), (b << 16) | a);
}

TEST(PngWriter, WritesAFileAndReportsAnUnwritablePath) {
    const std::string path = ::testing::TempDir() + "png_writer_test.png";
    const ImageRgba8 in = Pattern(5, 4);
    std::string error;
    ASSERT_TRUE(WritePngFile(path, in, &error)) << error;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    Bytes bytes;
    // fgetc returns an int so that a 0xFF byte stays distinct from EOF.
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f))
        bytes.push_back(static_cast<std::uint8_t>(c));
    std::fclose(f);
    std::remove(path.c_str());
    EXPECT_EQ(bytes, EncodePng(in));

    const std::string bad = ::testing::TempDir() + "no-such-folder/shot.png";
    EXPECT_FALSE(WritePngFile(bad, in, &error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;
}

} // namespace
} // namespace engine
