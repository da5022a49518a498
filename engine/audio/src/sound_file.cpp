#include "engine/audio/sound_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

// The decoder is Debian's libstb natively and compiled with the program in the browser build
// (web/stb_vorbis.cpp); here only its declarations.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine {
namespace {

ContentError Bad(const std::string& file, std::string message) {
    return ContentError{file, 0, 0, "", std::move(message)};
}

std::uint32_t U32(std::string_view b, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(std::string_view b, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// What a file that is not a RIFF WAVE file is, from its first bytes, or empty when unknown.
std::string OtherContainer(std::string_view b) {
    auto starts = [&](std::string_view magic) { return b.substr(0, magic.size()) == magic; };
    if (starts("fLaC")) return "a FLAC file";
    if (starts("OggS")) return "an Ogg file";
    if (starts("ID3") || (b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFF &&
                          (static_cast<unsigned char>(b[1]) & 0xE0) == 0xE0))
        return "an MP3 file";
    if (starts("RF64")) return "a 64-bit RIFF (RF64) file";
    if (starts("FORM")) return "an AIFF file";
    if (starts("RIFF") && b.size() >= 12) return "a RIFF file of type " + Quoted(b.substr(8, 4));
    return {};
}

// The name of a compressed WAV encoding, for the message that refuses it.
std::string EncodingName(std::uint16_t tag) {
    switch (tag) {
    case 0x0002:
        return "Microsoft ADPCM";
    case 0x0006:
        return "A-law";
    case 0x0007:
        return "mu-law";
    case 0x0011:
        return "IMA ADPCM";
    case 0x0050:
        return "MPEG";
    case 0x0055:
        return "MP3";
    default: {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%04X", unsigned(tag));
        return std::string("format tag ") + hex;
    }
    }
}

constexpr std::uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

ContentError TooLong(const std::string& name, double seconds) {
    char length[32];
    std::snprintf(length, sizeof length, "%.1f", seconds);
    return Bad(name, std::string("is ") + length + " s long, more than the " +
                         std::to_string(int(kMaxSoundSeconds)) + " s a sound may last");
}

ContentError BadRate(const std::string& name, std::uint32_t rate) {
    return Bad(name, "has a sample rate of " + std::to_string(rate) + " Hz; the game plays " +
                         std::to_string(kMinSoundRate) + " to " + std::to_string(kMaxSoundRate) +
                         " Hz");
}

ContentError BadChannels(const std::string& name, int channels) {
    return Bad(name, "has " + std::to_string(channels) +
                         " channels; the game plays mono or stereo sounds");
}

// The checksum of an Ogg page: CRC-32 with the polynomial 0x04C11DB7, most significant bit
// first, no reflection, starting from zero, over the page with its checksum field zeroed.
struct OggCrcTable {
    std::uint32_t entry[256];
    constexpr OggCrcTable() : entry() {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k)
                r = r & 0x80000000u ? (r << 1) ^ 0x04C11DB7u : r << 1;
            entry[i] = r;
        }
    }
};
constexpr OggCrcTable kOggCrc;

// What an Ogg stream holds when it is not Vorbis, from its first packet.
std::string OggCodec(std::string_view packet) {
    auto starts = [&](std::string_view magic) { return packet.substr(0, magic.size()) == magic; };
    if (starts("OpusHead")) return "Opus";
    if (starts("\x7F"
               "FLAC"))
        return "FLAC";
    if (starts("Speex   ")) return "Speex";
    if (starts("\x80theora")) return "Theora video";
    if (starts("fishead")) return "a Skeleton index";
    return "an unknown codec";
}

// What is wrong with a Vorbis stream's identification and comment headers, or empty. Checked
// here, whole, so that no length in them can steer the decoder outside its packet.
std::string VorbisHeadersError(std::string_view id, std::string_view comments,
                               std::string_view setup) {
    if (id.size() < 30) return "identification header (too short)";
    const int blocks = static_cast<unsigned char>(id[28]);
    const int small = blocks & 15, large = blocks >> 4;
    if (U32(id, 7) != 0 || small < 6 || large > 13 || small > large || !(id[29] & 1))
        return "identification header";
    if (comments.substr(0, 7) != "\x03vorbis") return "comment header";
    std::size_t at = 7;
    auto skipString = [&] {
        if (comments.size() - at < 4) return false;
        const std::size_t length = U32(comments, at);
        at += 4;
        if (comments.size() - at < length) return false;
        at += length;
        return true;
    };
    if (!skipString() || comments.size() - at < 4) return "comment header";
    const std::size_t count = U32(comments, at);
    at += 4;
    // Each comment takes at least its four length bytes, so a count the packet cannot hold is
    // refused before it is walked.
    if (count > (comments.size() - at) / 4) return "comment header";
    for (std::size_t i = 0; i < count; ++i)
        if (!skipString()) return "comment header";
    if (setup.substr(0, 7) != "\x05vorbis") return "setup header";
    return {};
}

// The largest arena the Vorbis decoder may use for its tables and its work space. A stream's
// setup header sizes them; the game's loops need well under a megabyte.
constexpr int kVorbisArenaBytes = 4 << 20;

} // namespace

Result<SoundData> DecodeWav(std::string_view b, const std::string& name) {
    const std::string reason = "save it as a 16-bit PCM WAV file";
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") {
        std::string other = OtherContainer(b);
        if (other.empty()) other = b.size() < 12 ? "too short" : "of an unknown kind";
        return Bad(name, "is not a WAV file (it is " + other + "); " + reason);
    }
    std::string_view fmt, data;
    bool haveFmt = false, haveData = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string_view id = b.substr(at, 4);
        const std::size_t size = U32(b, at + 4), body = at + 8, left = b.size() - body;
        if (size > left) {
            if (id == "data")
                return Bad(name, "is cut short: its data chunk claims " + std::to_string(size) +
                                     " bytes but only " + std::to_string(left) + " follow");
            if (!haveData)
                return Bad(name, "is cut short: its " + Quoted(id) +
                                     " chunk runs past the end of the file");
            break; // a torn chunk after the samples costs nothing
        }
        if (id == "fmt " && !haveFmt) fmt = b.substr(body, size), haveFmt = true;
        if (id == "data" && !haveData) data = b.substr(body, size), haveData = true;
        at = body + size + (size & 1); // chunks are padded to an even length
    }
    if (!haveFmt) return Bad(name, "has no format (\"fmt \") chunk; " + reason);
    if (!haveData) return Bad(name, "has no data chunk; " + reason);
    if (fmt.size() < 16) return Bad(name, "has a format chunk too short to read; " + reason);

    std::uint16_t tag = U16(fmt, 0);
    const int channels = U16(fmt, 2);
    const std::uint32_t rate = U32(fmt, 4);
    const std::size_t blockAlign = U16(fmt, 12);
    const int bits = U16(fmt, 14);
    if (tag == kExtensible) {
        if (fmt.size() < 40) return Bad(name, "has an extensible format chunk too short to read");
        tag = U16(fmt, 24); // the sub-format GUID starts with the plain format tag
    }
    if (tag != kPcm && tag != kFloat)
        return Bad(name, "holds compressed samples (" + EncodingName(tag) + "), which the game " +
                             "cannot play; " + reason);
    if (channels < 1 || channels > 2) return BadChannels(name, channels);
    if (rate < kMinSoundRate || rate > kMaxSoundRate) return BadRate(name, rate);
    // The container size of a sample (an extensible file may use fewer valid bits in it).
    const std::size_t width = channels > 0 ? blockAlign / channels : 0;
    const bool pcmWidth = tag == kPcm && (width == 1 || width == 2 || width == 3 || width == 4);
    const bool floatWidth = tag == kFloat && (width == 4 || width == 8);
    if (blockAlign != width * channels || !(pcmWidth || floatWidth) || bits > int(width * 8))
        return Bad(name, "has " + std::to_string(bits) + "-bit " +
                             (tag == kPcm ? "integer" : "float") + " samples in " +
                             std::to_string(blockAlign) + "-byte frames, which the game cannot " +
                             "read; " + reason);
    const std::size_t frames = data.size() / blockAlign;
    if (frames == 0) return Bad(name, "holds no samples: its data chunk is empty");
    const double seconds = double(frames) / rate;
    if (seconds > kMaxSoundSeconds) return TooLong(name, seconds);

    SoundData sound;
    sound.sampleRate = static_cast<int>(rate);
    sound.channels = channels;
    sound.samples.resize(frames * channels);
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    for (std::size_t i = 0; i < sound.samples.size(); ++i, p += width) {
        float v = 0;
        if (tag == kFloat) {
            double d;
            if (width == 4) {
                float f;
                std::memcpy(&f, p, 4);
                d = f;
            } else {
                std::memcpy(&d, p, 8);
            }
            if (!std::isfinite(d))
                return Bad(name, "holds a sample that is not a finite number; " + reason);
            v = static_cast<float>(std::fmax(-1.0, std::fmin(1.0, d)));
        } else if (width == 1) {
            v = (int(p[0]) - 128) / 128.0f; // 8-bit WAV samples are unsigned
        } else {
            // Little-endian signed integers, read into the top of 32 bits.
            std::uint32_t u = 0;
            for (std::size_t k = 0; k < width; ++k)
                u |= std::uint32_t(p[k]) << (8 * (4 - width + k));
            v = static_cast<float>(static_cast<std::int32_t>(u) / 2147483648.0);
        }
        sound.samples[i] = v;
    }
    return sound;
}

std::uint32_t OggPageChecksum(std::string_view page) {
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < page.size(); ++i) {
        const auto byte = i >= 22 && i < 26 ? 0u : static_cast<unsigned char>(page[i]);
        crc = (crc << 8) ^ kOggCrc.entry[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

Result<SoundData> DecodeOggVorbis(std::string_view b, const std::string& name) {
    const std::string reason = "encode it again as Ogg Vorbis, or save it as a 16-bit PCM WAV file";
    if (b.substr(0, 4) != "OggS") {
        std::string other = OtherContainer(b);
        if (other.empty()) other = b.size() < 4 ? "too short" : "of an unknown kind";
        if (b.substr(0, 4) == "RIFF" && b.size() >= 12 && b.substr(8, 4) == "WAVE")
            other = "a WAV file";
        return Bad(name, "is not an Ogg file (it is " + other + "); " + reason);
    }
    // Walk the pages: whole, intact, one stream, ending with its end-of-stream page. On the way
    // the three header packets (identification, comments, setup) are put together from their
    // segments, which may cross pages.
    std::vector<std::string> headers(1);
    std::uint32_t serial = 0;
    std::int64_t granule = -1;
    bool ended = false;
    int pages = 0;
    std::size_t at = 0;
    while (at < b.size() && !ended) {
        const std::string page = "page " + std::to_string(pages + 1);
        if (b.size() - at < 27)
            return Bad(name, "is cut short: its " + page + " is missing its header");
        if (b.substr(at, 4) != "OggS")
            return Bad(name, "is damaged: no Ogg page starts at byte " + std::to_string(at));
        if (b[at + 4] != 0) return Bad(name, "has an Ogg page of an unknown version; " + reason);
        const auto flags = static_cast<unsigned char>(b[at + 5]);
        const std::size_t segments = static_cast<unsigned char>(b[at + 26]);
        std::size_t size = 27 + segments;
        if (b.size() - at < size)
            return Bad(name, "is cut short: its " + page + " is missing its header");
        for (std::size_t i = 0; i < segments; ++i)
            size += static_cast<unsigned char>(b[at + 27 + i]);
        if (b.size() - at < size)
            return Bad(name, "is cut short: its " + page + " runs past the end of the file");
        const std::string_view whole = b.substr(at, size);
        if (OggPageChecksum(whole) != U32(whole, 22))
            return Bad(name, "is damaged: the checksum of its " + page + " does not match");
        const std::uint32_t pageSerial = U32(whole, 14);
        if (pages == 0) {
            if (!(flags & 0x02)) return Bad(name, "does not start with the first page of a stream");
            serial = pageSerial;
        } else if (pageSerial != serial) {
            return Bad(name,
                       "holds more than one Ogg stream, which the game cannot play; " + reason);
        }
        for (std::size_t i = 0, body = 27 + segments; i < segments && headers.size() <= 3; ++i) {
            const std::size_t lacing = static_cast<unsigned char>(whole[27 + i]);
            headers.back().append(whole.substr(body, lacing));
            body += lacing;
            if (lacing < 255) headers.emplace_back(); // a segment under 255 bytes ends a packet
        }
        granule = static_cast<std::int64_t>(U32(whole, 6) | std::uint64_t(U32(whole, 10)) << 32);
        ended = flags & 0x04;
        at += size;
        ++pages;
    }
    if (!ended) return Bad(name, "is cut short: its last page does not end the stream");
    if (at != b.size())
        return Bad(name, "has " + std::to_string(b.size() - at) +
                             " bytes after the end of its stream; " + reason);
    const std::string_view id = headers[0];
    if (id.substr(0, 7) != "\x01vorbis")
        return Bad(name, "holds " + OggCodec(id) + ", not Vorbis; " + reason);
    if (headers.size() < 4) return Bad(name, "ends before its three Vorbis headers; " + reason);
    if (std::string error = VorbisHeadersError(id, headers[1], headers[2]); !error.empty())
        return Bad(name, "has a damaged Vorbis " + error + "; " + reason);
    const int channels = static_cast<unsigned char>(id[11]);
    const std::uint32_t rate = U32(id, 12);
    if (channels < 1 || channels > 2) return BadChannels(name, channels);
    if (rate < kMinSoundRate || rate > kMaxSoundRate) return BadRate(name, rate);
    // The last page's granule position is the number of frames in the stream.
    if (granule <= 0) return Bad(name, "holds no samples: its last page gives no length");
    const double seconds = double(granule) / rate;
    if (seconds > kMaxSoundSeconds) return TooLong(name, seconds);
    const auto frames = static_cast<std::size_t>(granule);

    const std::unique_ptr<char[]> arena(new char[kVorbisArenaBytes]);
    const stb_vorbis_alloc alloc{arena.get(), kVorbisArenaBytes};
    int error = 0;
    stb_vorbis* decoder = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(b.data()),
                                                 static_cast<int>(b.size()), &error, &alloc);
    if (!decoder)
        return Bad(name, error == VORBIS_outofmem
                             ? "needs more decoder memory than the game allows; " + reason
                             : "has Vorbis headers the decoder cannot read (error " +
                                   std::to_string(error) + "); " + reason);
    const stb_vorbis_info info = stb_vorbis_get_info(decoder);
    if (info.channels != channels || info.sample_rate != rate) {
        stb_vorbis_close(decoder);
        return Bad(name, "has Vorbis headers that disagree about its format; " + reason);
    }
    SoundData sound;
    sound.sampleRate = static_cast<int>(rate);
    sound.channels = channels;
    sound.samples.reserve(frames * channels);
    // Frame by frame up to the declared length: anything the decoder gives past it is the
    // padding of the last block, which the end page's granule position cuts off.
    std::size_t decoded = 0;
    while (decoded < frames) {
        float** out = nullptr;
        int got = stb_vorbis_get_frame_float(decoder, nullptr, &out);
        if (got <= 0) break;
        const std::size_t take = std::min(frames - decoded, static_cast<std::size_t>(got));
        for (std::size_t i = 0; i < take; ++i)
            for (int c = 0; c < channels; ++c) {
                const float v = out[c][i];
                // Decoded Vorbis overshoots full scale a little where the source touched it.
                sound.samples.push_back(std::isfinite(v) ? std::fmax(-1.0f, std::fmin(1.0f, v))
                                                         : 0.0f);
            }
        decoded += take;
    }
    stb_vorbis_close(decoder);
    if (decoded < frames)
        return Bad(name, "is damaged: it decodes to " + std::to_string(decoded) + " of the " +
                             std::to_string(frames) + " frames its last page declares");
    return sound;
}

Result<SoundData> ReadSound(const AssetRoot& root, std::string_view reference) {
    Result<std::filesystem::path> path = root.Resolve(reference);
    if (!path) return path.error();
    const std::string name = root.DisplayName(reference);
    const std::filesystem::path extension = path.value().extension();
    if (extension != ".wav" && extension != ".ogg")
        return Bad(name, "only .wav and .ogg (Vorbis) sounds can be played; save it as WAV");
    Result<std::string> bytes = ReadTextFile(path.value(), name, kMaxSoundFileBytes);
    if (!bytes) return bytes.error();
    return extension == ".ogg" ? DecodeOggVorbis(bytes.value(), name)
                               : DecodeWav(bytes.value(), name);
}

} // namespace engine
