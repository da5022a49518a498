/*
 * Renders the sound into a shared vector of interleaved samples as time is moved forward. Clips
 * are read, converted to the output's rate and cached on first use, then handed to the mixer.
 * MixUntil appends the frames up to a given time, so a sound started between two calls begins at
 * the frame where the earlier call ended.
 */
#include "engine/audio/mixdown_backend.h"

#include <algorithm>
#include <cmath>

#include "engine/io/log.h"

namespace engine {

std::vector<float> ConvertLinear(const SoundData& sound, int channels, int sampleRate) {
    const std::size_t inFrames = sound.Frames();
    if (inFrames == 0 || channels < 1 || sampleRate < 1) return {};
    // Input frames per output frame: 22050 Hz to 44100 Hz gives 0.5, so 3 frames become 6. The
    // last one reads position 2.5, halfway between frame 2 and a frame 3 that does not exist,
    // which is why the lookup holds the last frame.
    const double step = double(sound.sampleRate) / sampleRate;
    const auto outFrames = static_cast<std::size_t>(std::ceil(inFrames / step));
    const auto in = [&](std::size_t frame, int c) {
        const std::size_t f = std::min(frame, inFrames - 1);
        if (sound.channels == channels) return sound.samples[f * channels + c];
        if (sound.channels == 1) return sound.samples[f];
        float sum = 0; // more channels in than out: their average
        for (int k = 0; k < sound.channels; ++k)
            sum += sound.samples[f * sound.channels + k];
        return sum / sound.channels;
    };
    std::vector<float> out(outFrames * channels);
    for (std::size_t f = 0; f < outFrames; ++f) {
        const double at = f * step;
        const auto i = static_cast<std::size_t>(at);
        const auto t = static_cast<float>(at - i);
        for (int c = 0; c < channels; ++c)
            out[f * channels + c] = in(i, c) * (1 - t) + in(i + 1, c) * t;
    }
    return out;
}

// The mixer is built from the corrected channels_ and rate_, so both members must be declared
// before it.
MixdownAudioBackend::MixdownAudioBackend(std::filesystem::path assetsRoot, int channels,
                                         int sampleRate, std::shared_ptr<std::vector<float>> out)
    : assets_(std::move(assetsRoot)), channels_(std::max(1, channels)),
      rate_(std::max(1, sampleRate)), mixer_(channels_, rate_), out_(std::move(out)) {}

void MixdownAudioBackend::MixUntil(double seconds) {
    // Counting from the absolute time keeps rounding from adding up over calls. At 48000 Hz, 0.5 s
    // and then 0.75 s give 24000 and 36000, so the second call appends 12000 frames. A time not
    // past the last one appends nothing.
    const auto until = static_cast<std::uint64_t>(std::max(0.0, seconds) * rate_);
    if (until <= frames_) return;
    const std::size_t start = out_->size();
    out_->resize(start + (until - frames_) * channels_);
    // The pointer is taken after the resize, which may move the storage.
    mixer_.Mix({out_->data() + start, out_->size() - start});
    frames_ = until;
}

std::shared_ptr<const SampleBuffer> MixdownAudioBackend::Load(const std::string& asset) {
    if (auto it = clips_.find(asset); it != clips_.end()) return it->second;
    std::shared_ptr<const SampleBuffer> samples;
    if (Result<SoundData> sound = ReadSound(assets_, asset); sound) {
        const int channels = sound.value().channels == 1 ? 1 : channels_; // mono stays mono
        samples = std::make_shared<const SampleBuffer>(
            SampleBuffer{ConvertLinear(sound.value(), channels, rate_), channels});
    } else {
        LogContentError(sound.error());
        unreadable_.push_back(assets_.DisplayName(asset));
    }
    // A failed load is cached as null, so its error is reported once per asset; the mixer ignores
    // null samples.
    clips_.emplace(asset, samples);
    return samples;
}

void MixdownAudioBackend::PlayOneShot(const AudioClip& clip, float volume) {
    mixer_.Play(Load(clip.asset), volume);
}

void MixdownAudioBackend::StartLoop(AudioLoopId id, const AudioClip& clip, float volume) {
    mixer_.StartLoop(id, Load(clip.asset), volume);
}

void MixdownAudioBackend::SetLoopVolume(AudioLoopId id, float volume) {
    mixer_.SetLoopVolume(id, volume);
}

void MixdownAudioBackend::StopLoop(AudioLoopId id) {
    mixer_.StopLoop(id);
}

void MixdownAudioBackend::SetMuted(bool muted) {
    mixer_.SetMuted(muted);
}

} // namespace engine
