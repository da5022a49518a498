/*
 * Sums the playing voices into an interleaved float buffer and holds the result under a ceiling
 * with a gain that is kept from one Mix call to the next. One-shots and loops share one list: loop
 * id 0 marks a one-shot, and another id names a loop. Voices enter through Play or StartLoop,
 * which admit only samples that pass Playable, and the mixing code relies on that check. While
 * muted, Mix outputs silence but still moves the voices on.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The release factor applies once per frame: after kReleaseSeconds of frames the gap between gain
// and target has shrunk to 1/e, about 37%. Both arguments are raised to at least 1 because Mix
// divides by the channel count and this formula by the rate.
AudioMixer::AudioMixer(int channels, int sampleRate)
    : channels_(std::max(1, channels)),
      release_(static_cast<float>(std::exp(-1.0 / (kReleaseSeconds * std::max(1, sampleRate))))) {}

// An empty clip must stay out: Advance takes a remainder by the clip's length, and a loop without
// frames would keep Mix from ever finishing. Mono fits any output; other layouts must match it,
// since Mix copies them sample for sample.
bool AudioMixer::Playable(const std::shared_ptr<const SampleBuffer>& samples) const {
    return samples && samples->Frames() > 0 &&
           (samples->channels == 1 || samples->channels == channels_);
}

void AudioMixer::Play(std::shared_ptr<const SampleBuffer> samples, float volume) {
    // The negated comparison turns away NaN as well as zero and negative volumes.
    if (!Playable(samples) || !(volume > 0.0f)) return;
    const auto oneShots = std::count_if(voices_.begin(), voices_.end(),
                                        [](const AudioVoice& v) { return v.loop == 0; });
    // New voices go to the back, so the first one-shot found is the oldest and makes room. Loops
    // neither count towards the limit nor get dropped by it.
    if (static_cast<std::size_t>(oneShots) >= kMaxOneShots)
        voices_.erase(std::find_if(voices_.begin(), voices_.end(),
                                   [](const AudioVoice& v) { return v.loop == 0; }));
    voices_.push_back({std::move(samples), 0, std::min(volume, 1.0f), 0});
}

void AudioMixer::StartLoop(std::uint64_t id, std::shared_ptr<const SampleBuffer> samples,
                           float volume) {
    // The old voice goes before the checks, so starting an id again with unplayable samples leaves
    // that id silent.
    StopLoop(id);
    if (id == 0 || !Playable(samples)) return;
    voices_.push_back({std::move(samples), 0, ClampVolume(volume), id});
}

void AudioMixer::SetLoopVolume(std::uint64_t id, float volume) {
    // Without the test for 0, an id of 0 would change the volume of the one-shots.
    for (AudioVoice& v : voices_)
        if (v.loop == id && id != 0) v.volume = ClampVolume(volume);
}

void AudioMixer::StopLoop(std::uint64_t id) {
    if (id != 0) std::erase_if(voices_, [id](const AudioVoice& v) { return v.loop == id; });
}

void AudioMixer::DropEndedOneShots() {
    std::erase_if(voices_, [](const AudioVoice& v) {
        return v.loop == 0 && v.position >= v.samples->Frames();
    });
}

// Muted, the voices move on as Mix would move them, without a sample being summed: a loop
// wraps (a position at its end starts over first), a one-shot stops at its end.
void AudioMixer::Advance(std::size_t frames) {
    // With no frames to move, the subtraction of 1 below could wrap around at position 0.
    if (frames == 0) return;
    for (AudioVoice& v : voices_) {
        const std::size_t clipFrames = v.samples->Frames();
        if (v.loop == 0) {
            v.position = std::min(v.position + frames, clipFrames);
        } else {
            const std::size_t from = v.position >= clipFrames ? 0 : v.position;
            // Taking 1 off before the remainder and adding it back leaves a loop that ends exactly
            // on its last frame at clipFrames, as Mix does, not at 0. With a 10-frame clip at
            // position 8, 5 frames give 12 % 10 + 1 = 3, and 2 frames give 10.
            v.position = (from + frames - 1) % clipFrames + 1;
        }
    }
    DropEndedOneShots();
}

void AudioMixer::Mix(std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.0f);
    const auto channels = static_cast<std::size_t>(channels_);
    const std::size_t frames = out.size() / channels;
    if (muted_) {
        Advance(frames);
        return;
    }
    for (AudioVoice& v : voices_) {
        const std::vector<float>& s = v.samples->samples;
        const std::size_t clipFrames = v.samples->Frames();
        const bool mono = v.samples->channels == 1;
        for (std::size_t done = 0; done < frames;) {
            if (v.position >= clipFrames) {
                if (v.loop == 0) break;
                v.position = 0; // a loop starts over
            }
            // Each run ends at the end of the buffer or of the clip, whichever is nearer, so a
            // short loop can wrap several times within one call.
            const std::size_t n = std::min(frames - done, clipFrames - v.position);
            float* to = out.data() + done * channels;
            if (mono) {
                for (std::size_t i = 0; i < n; ++i)
                    for (std::size_t c = 0; c < channels; ++c)
                        to[i * channels + c] += s[v.position + i] * v.volume;
            } else {
                const float* from = s.data() + v.position * channels;
                for (std::size_t i = 0; i < n * channels; ++i)
                    to[i] += from[i] * v.volume;
            }
            v.position += n;
            done += n;
        }
    }
    DropEndedOneShots();
    for (std::size_t f = 0; f + channels <= out.size(); f += channels) {
        float peak = 0;
        for (std::size_t c = 0; c < channels; ++c)
            peak = std::max(peak, std::fabs(out[f + c]));
        // A peak at twice the ceiling gives a target of 0.5. Recovering from 0.5 towards 1 with a
        // release factor of 0.9, the next gain is 1 - 0.5 * 0.9 = 0.55.
        const float target = peak > kCeiling ? kCeiling / peak : 1.0f;
        // Down at once (this very frame stays under the ceiling), back up smoothly; while
        // recovering the gain stays below this frame's target, so the frame is under it too.
        gain_ = target < gain_ ? target : target + (gain_ - target) * release_;
        // One gain for the whole frame keeps the balance between channels; the clamp catches
        // rounding past the ceiling.
        for (std::size_t c = 0; c < channels; ++c)
            out[f + c] = std::clamp(out[f + c] * gain_, -kCeiling, kCeiling);
    }
}

} // namespace engine
