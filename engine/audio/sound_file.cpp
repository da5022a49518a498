/*
 * Turns the bytes of a WAV file into interleaved floats, or into an error that says why the file
 * is refused. ReadSound resolves the reference, checks the extension, loads the bytes and passes
 * them to DecodeWav, which walks the chunks, validates the format fields and only then allocates
 * and converts samples. The order of the checks matters: later divisions, casts and reads rely on
 * the limits tested before them. The functions share no mutable state, so each call stands alone.
 */
#include "engine/audio/sound_file.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

ContentError Bad(const std::string& file, std::string message) {
    return ContentError{file, 0, 0, "", std::move(message)};
}

// Assembles a little-endian value byte by byte, so neither alignment nor the host's byte order
// matters. There is no bounds check: the caller must know that four bytes exist at `at`.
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
    // `substr` shortens its count at the end of the input, so a file shorter than the magic
    // compares unequal instead of being read past its end.
    auto starts = [&](std::string_view magic) { return b.substr(0, magic.size()) == magic; };
    if (starts("fLaC")) return "a FLAC file";
    if (starts("OggS")) return "an Ogg file";
    // An MP3 without an ID3 tag is recognised by its frame sync, eleven set bits: a first byte of
    // 0xFF and the top three bits of the second.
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
        // Six characters and the terminator fit, since a 16-bit tag never needs more than four hex
        // digits.
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%04X", unsigned(tag));
        return std::string("format tag ") + hex;
    }
    }
}

constexpr std::uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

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
    // The condition guarantees a whole 8-byte chunk header, so both reads stay inside the file and
    // `left` cannot wrap below zero.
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
        // The first chunk of each kind wins; later duplicates are skipped. The views point into
        // the caller's bytes, so nothing is copied here.
        if (id == "fmt " && !haveFmt) fmt = b.substr(body, size), haveFmt = true;
        if (id == "data" && !haveData) data = b.substr(body, size), haveData = true;
        // A chunk of 5 bytes whose body starts at 20 puts the next header at 26, not 25.
        at = body + size + (size & 1); // chunks are padded to an even length
    }
    if (!haveFmt) return Bad(name, "has no format (\"fmt \") chunk; " + reason);
    if (!haveData) return Bad(name, "has no data chunk; " + reason);
    // The fields read below end at byte 16, the last being the bit depth at offset 14.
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
    // Also keeps the division by `channels` below away from zero.
    if (channels < 1 || channels > 2)
        return Bad(name, "has " + std::to_string(channels) +
                             " channels; the game plays mono or stereo sounds");
    // Past this check the rate is nonzero and fits an int, which the length calculation and the
    // later cast depend on.
    if (rate < kMinSoundRate || rate > kMaxSoundRate)
        return Bad(name, "has a sample rate of " + std::to_string(rate) + " Hz; the game plays " +
                             std::to_string(kMinSoundRate) + " to " +
                             std::to_string(kMaxSoundRate) + " Hz");
    // The container size of a sample (an extensible file may use fewer valid bits in it).
    const std::size_t width = channels > 0 ? blockAlign / channels : 0;
    const bool pcmWidth = tag == kPcm && (width == 1 || width == 2 || width == 3 || width == 4);
    const bool floatWidth = tag == kFloat && (width == 4 || width == 8);
    // Multiplying back catches a frame size that does not divide evenly: 5 bytes in stereo give a
    // width of 2, and 2 x 2 is not 5. A zero `blockAlign` gives width 0 and is refused too, so the
    // next division is defined. 24 valid bits in a 4-byte container pass.
    if (blockAlign != width * channels || !(pcmWidth || floatWidth) || bits > int(width * 8))
        return Bad(name, "has " + std::to_string(bits) + "-bit " +
                             (tag == kPcm ? "integer" : "float") + " samples in " +
                             std::to_string(blockAlign) + "-byte frames, which the game cannot " +
                             "read; " + reason);
    // Rounds down, so an incomplete last frame is dropped: 10 bytes of 4-byte frames give 2
    // frames.
    const std::size_t frames = data.size() / blockAlign;
    if (frames == 0) return Bad(name, "holds no samples: its data chunk is empty");
    const double seconds = double(frames) / rate;
    // Tested before the resize, so the limits on length, rate and channels bound the allocation.
    if (seconds > kMaxSoundSeconds) {
        char length[32];
        std::snprintf(length, sizeof length, "%.1f", seconds);
        return Bad(name, std::string("is ") + length + " s long, more than the " +
                             std::to_string(int(kMaxSoundSeconds)) + " s a sound may last");
    }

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
            // Must come before the clamp: `fmin` and `fmax` ignore a NaN operand, so a NaN would
            // come out as 1.0, a full-scale sample.
            if (!std::isfinite(d))
                return Bad(name, "holds a sample that is not a finite number; " + reason);
            v = static_cast<float>(std::fmax(-1.0, std::fmin(1.0, d)));
        } else if (width == 1) {
            // Silence is 128: byte 0 becomes -1, 128 becomes 0 and 255 about 0.992.
            v = (int(p[0]) - 128) / 128.0f; // 8-bit WAV samples are unsigned
        } else {
            // Little-endian signed integers, read into the top of 32 bits.
            std::uint32_t u = 0;
            // Placing the last byte at bits 24 to 31 puts the sign bit where int32 has it, so one
            // divisor serves 16, 24 and 32 bits. The 16-bit value 0x4000 becomes 0x40000000, which
            // gives 0.5.
            for (std::size_t k = 0; k < width; ++k)
                u |= std::uint32_t(p[k]) << (8 * (4 - width + k));
            v = static_cast<float>(static_cast<std::int32_t>(u) / 2147483648.0);
        }
        sound.samples[i] = v;
    }
    return sound;
}

// Each failing step returns its own error at once. Errors from reading and decoding carry the
// display name rather than the resolved path.
Result<SoundData> ReadSound(const AssetRoot& root, std::string_view reference) {
    Result<std::filesystem::path> path = root.Resolve(reference);
    if (!path) return path.error();
    const std::string name = root.DisplayName(reference);
    if (path.value().extension() != ".wav")
        return Bad(name, "only .wav sounds can be played; save it as WAV");
    Result<std::string> bytes = ReadTextFile(path.value(), name, kMaxSoundFileBytes);
    if (!bytes) return bytes.error();
    return DecodeWav(bytes.value(), name);
}

} // namespace engine
