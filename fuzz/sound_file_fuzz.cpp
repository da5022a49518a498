// Fuzzes the WAV reader on arbitrary bytes. Besides the sanitizers, the oracle aborts when a
// file it accepts breaks what the mixer relies on: one or two channels, a rate and a length
// within the limits, whole frames, and every sample a finite number in -1..1.

#include "engine/audio/sound_file.h"
#include "fuzz/oracle.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using nb_fuzz::Fail;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const engine::Result<engine::SoundData> sound = engine::DecodeWav(bytes, "fuzz.wav");
    if (!sound) {
        if (sound.error().message.empty()) Fail("a refused file has no reason");
        return 0;
    }
    const engine::SoundData& s = sound.value();
    if (s.channels < 1 || s.channels > 2) Fail("channels", std::to_string(s.channels));
    if (s.sampleRate < engine::kMinSoundRate || s.sampleRate > engine::kMaxSoundRate)
        Fail("sample rate", std::to_string(s.sampleRate));
    if (s.Frames() == 0 || s.samples.size() != s.Frames() * s.channels) Fail("not whole frames");
    if (s.Seconds() > engine::kMaxSoundSeconds) Fail("longer than the limit");
    for (float v : s.samples)
        if (!(v >= -1.0f && v <= 1.0f)) Fail("a sample outside -1..1", std::to_string(v));
    return 0;
}
