#pragma once
// The sum of the sounds playing: one-shot voices and loops, mixed into interleaved float
// frames of the output's channel count.
//
// Clips come already at the output's rate, in the output's channels or in mono (which plays on
// every channel, so a mono clip takes half the memory on a stereo device); the mixer adds them
// at their volumes and passes the sum through a peak limiter, so overlapping sounds never clip: a
// frame louder than kCeiling lowers the gain at once to bring it to the ceiling, and the gain comes
// back over a fraction of a second (kReleaseSeconds), which keeps single sounds at their own
// level and lets a pile-up of explosions duck briefly instead of crackling. Muted, the voices
// run on in silence, so a loop picks up where it would be. Not thread-safe: the owner locks.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

/// A volume as everything that plays sound takes it: 0 to 1, with NaN as 0 (silent).
inline float ClampVolume(float volume) {
    return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

/// Samples of one clip at the output's rate: interleaved frames of `channels` floats in -1..1,
/// `channels` being 1 or the output's own count.
struct SampleBuffer {
    std::vector<float> samples;
    int channels = 1;

    /// Number of frames (one sample per channel).
    std::size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

/// One sounding clip: how far it has played (in frames), its volume (0..1) and, for a loop,
/// its id (0 for a one-shot).
struct AudioVoice {
    std::shared_ptr<const SampleBuffer> samples;
    std::size_t position = 0;
    float volume = 1;
    std::uint64_t loop = 0;
};

class AudioMixer {
public:
    /// One-shots that may sound at once (a new one then replaces the oldest one-shot).
    static constexpr std::size_t kMaxOneShots = 24;
    /// The loudest sample the mix reaches: -1 dB below full scale.
    static constexpr float kCeiling = 0.89f;
    /// Time for the limiter's gain to recover most of the way (1/e of the reduction left).
    static constexpr double kReleaseSeconds = 0.15;

    /// A mixer for `channels` interleaved channels at `sampleRate` frames a second.
    AudioMixer(int channels, int sampleRate);

    /// Starts `samples` once at `volume` (0..1); an empty clip, one in another channel layout
    /// or a silent volume plays nothing.
    void Play(std::shared_ptr<const SampleBuffer> samples, float volume);
    /// Starts `samples` looping at `volume` under `id` (not 0), replacing a loop of that id.
    void StartLoop(std::uint64_t id, std::shared_ptr<const SampleBuffer> samples, float volume);
    /// Changes the volume of loop `id` (nothing when it does not play).
    void SetLoopVolume(std::uint64_t id, float volume);
    /// Ends loop `id`.
    void StopLoop(std::uint64_t id);
    /// Muted, the mix is silence while every voice goes on playing.
    void SetMuted(bool muted) { muted_ = muted; }

    /// Fills `out` (a whole number of frames) with the next frames of the mix, advancing every
    /// voice and dropping the one-shots that have ended.
    void Mix(std::span<float> out);

    /// Voices sounding (loops included).
    const std::vector<AudioVoice>& voices() const { return voices_; }
    /// The limiter's gain now (1 when the mix is below the ceiling).
    float gain() const { return gain_; }

private:
    bool Playable(const std::shared_ptr<const SampleBuffer>& samples) const;
    /// Moves every voice on by `frames` as a mix would, summing nothing (muted).
    void Advance(std::size_t frames);
    /// Removes the one-shots that have played to their end.
    void DropEndedOneShots();

    int channels_;
    float release_; // per-frame factor of the gain's distance to its target
    float gain_ = 1;
    bool muted_ = false;
    std::vector<AudioVoice> voices_;
};

} // namespace engine
