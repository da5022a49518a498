#pragma once
// WAV files built byte by byte for sound tests: a header with any format fields, then the
// chunks given, so a test can make both good files and every kind of broken one.

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

/// Little-endian bytes of `value`, `bytes` long.
inline std::string LittleEndian(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

/// One RIFF chunk: id, length and body, padded to an even length.
inline std::string Chunk(const std::string& id, const std::string& body) {
    std::string out = id + LittleEndian(body.size(), 4) + body;
    if (body.size() % 2) out += '\0';
    return out;
}

/// A 16-byte format chunk body.
inline std::string FormatBody(int tag, int channels, int rate, int bits) {
    const int block = channels * ((bits + 7) / 8);
    return LittleEndian(tag, 2) + LittleEndian(channels, 2) + LittleEndian(rate, 4) +
           LittleEndian(std::uint64_t(rate) * block, 4) + LittleEndian(block, 2) +
           LittleEndian(bits, 2);
}

/// A RIFF WAVE file of `chunks` (already made with Chunk).
inline std::string Riff(const std::string& chunks) {
    return "RIFF" + LittleEndian(4 + chunks.size(), 4) + "WAVE" + chunks;
}

/// A plain 16-bit PCM WAV of `samples` (interleaved, -1..1).
inline std::string Wav16(const std::vector<float>& samples, int channels = 1, int rate = 22050) {
    std::string data;
    for (float s : samples) {
        const float c = s < -1 ? -1 : s > 1 ? 1 : s;
        data += LittleEndian(static_cast<std::uint16_t>(static_cast<std::int16_t>(c * 32767)), 2);
    }
    return Riff(Chunk("fmt ", FormatBody(1, channels, rate, 16)) + Chunk("data", data));
}

} // namespace testing_support
