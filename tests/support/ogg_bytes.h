#pragma once
// Ogg pages built and taken apart byte by byte for sound tests: a page around one packet, a file
// split into its pages, and a page sealed again with its checksum after a test has changed it,
// so a change reaches the decoder instead of stopping at the checksum.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/sound_file.h"
#include "support/wav_bytes.h"

namespace testing_support {

/// Writes the checksum of `page` into it.
inline std::string Sealed(std::string page) {
    page.replace(22, 4, LittleEndian(engine::OggPageChecksum(page), 4));
    return page;
}

/// Ogg page flags.
inline constexpr int kOggFirst = 0x02, kOggLast = 0x04;

/// One sealed Ogg page holding `packet` whole.
inline std::string OggPage(int flags, std::int64_t granule, std::uint32_t serial,
                           std::uint32_t sequence, const std::string& packet) {
    std::string lacing;
    std::size_t left = packet.size();
    for (; left >= 255; left -= 255)
        lacing += '\xFF';
    lacing += static_cast<char>(left);
    return Sealed("OggS" + std::string(1, '\0') + static_cast<char>(flags) +
                  LittleEndian(static_cast<std::uint64_t>(granule), 8) + LittleEndian(serial, 4) +
                  LittleEndian(sequence, 4) + std::string(4, '\0') +
                  static_cast<char>(lacing.size()) + lacing + packet);
}

/// A Vorbis identification header.
inline std::string VorbisIdHeader(int channels, int rate) {
    return "\x01vorbis" + LittleEndian(0, 4) + static_cast<char>(channels) +
           LittleEndian(rate, 4) + std::string(12, '\0') + "\xB8\x01";
}

/// The pages of a well-formed Ogg file, in order.
inline std::vector<std::string> OggPages(const std::string& file) {
    std::vector<std::string> pages;
    for (std::size_t at = 0; at + 27 <= file.size();) {
        const std::size_t segments = static_cast<unsigned char>(file[at + 26]);
        std::size_t size = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i)
            size += static_cast<unsigned char>(file[at + 27 + i]);
        pages.push_back(file.substr(at, size));
        at += size;
    }
    return pages;
}

} // namespace testing_support
