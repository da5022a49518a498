// Fuzzes the sound reader on arbitrary bytes: as WAV, and as Ogg Vorbis with every whole page's
// checksum put right first (a mutation rarely keeps a checksum, and a wrong one stops a file
// before the Vorbis headers and the decoder, where the damage is meant to land). Besides the
// sanitizers, the oracle aborts when a file it accepts breaks what the mixer relies on: one or
// two channels, a rate and a length within the limits, whole frames, and every sample a finite
// number in -1..1.

#include "engine/audio/sound_file.h"
#include "oracle.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The bytes with the checksum of each whole page that starts where the last one ended rewritten.
std::string Sealed(std::string_view bytes) {
    std::string out(bytes);
    for (std::size_t at = 0; out.size() - at >= 27 && out.compare(at, 4, "OggS") == 0;) {
        const std::size_t segments = static_cast<unsigned char>(out[at + 26]);
        std::size_t size = 27 + segments;
        if (out.size() - at < size) break;
        for (std::size_t i = 0; i < segments; ++i)
            size += static_cast<unsigned char>(out[at + 27 + i]);
        if (out.size() - at < size) break;
        const std::uint32_t crc = engine::OggPageChecksum(std::string_view(out).substr(at, size));
        for (int k = 0; k < 4; ++k)
            out[at + 22 + k] = static_cast<char>(crc >> (8 * k));
        at += size;
    }
    return out;
}

void Check(const engine::Result<engine::SoundData>& sound) {
    using nb_fuzz::Fail;
    if (!sound) {
        if (sound.error().message.empty()) Fail("a refused file has no reason");
        return;
    }
    const engine::SoundData& s = sound.value();
    if (s.channels < 1 || s.channels > 2) Fail("channels", std::to_string(s.channels));
    if (s.sampleRate < engine::kMinSoundRate || s.sampleRate > engine::kMaxSoundRate)
        Fail("sample rate", std::to_string(s.sampleRate));
    if (s.Frames() == 0 || s.samples.size() != s.Frames() * s.channels) Fail("not whole frames");
    if (s.Seconds() > engine::kMaxSoundSeconds) Fail("longer than the limit");
    for (float v : s.samples)
        if (!(v >= -1.0f && v <= 1.0f)) Fail("a sample outside -1..1", std::to_string(v));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Check(engine::DecodeWav(bytes, "fuzz.wav"));
    const std::string sealed = Sealed(bytes);
    Check(engine::DecodeOggVorbis(sealed, "fuzz.ogg"));
    return 0;
}
