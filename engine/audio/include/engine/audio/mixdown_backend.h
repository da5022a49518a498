#pragma once
// A backend that mixes the runtime's sounds into memory instead of a device, in step with the
// game's own clock: a headless run (or a test) hears exactly what the window would mix, sample
// for sample at the frame it happens, however fast the frames run.
//
// The driver calls MixUntil with the run's time after each frame; plays are placed at the time
// of the last call. Clips are read as the window reads them (sound_file.h) and brought to the
// mix's rate by linear interpolation and to its channels by averaging (mono stays mono, as the
// mixer plays it on every channel); that is enough to judge a mix's levels, not meant to be
// listened to at length. The mixed frames go into a buffer shared with the caller, who may keep it
// past the backend's life.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/sound_file.h"
#include "engine/io/asset_path.h"

namespace engine {

class MixdownAudioBackend final : public AudioBackend {
public:
    /// Mixes `channels` channels at `sampleRate` Hz from the clips under `assetsRoot`, appending
    /// the frames to `*out`.
    MixdownAudioBackend(std::filesystem::path assetsRoot, int channels, int sampleRate,
                        std::shared_ptr<std::vector<float>> out);

    /// Mixes the frames up to `seconds` since the run began (nothing if that has passed).
    void MixUntil(double seconds);

    void PlayOneShot(const AudioClip& clip, float volume) override;
    void StartLoop(AudioLoopId id, const AudioClip& clip, float volume) override;
    void SetLoopVolume(AudioLoopId id, float volume) override;
    void StopLoop(AudioLoopId id) override;
    void SetMuted(bool muted) override;

    /// The clips that could not be read (their display names), each once.
    const std::vector<std::string>& unreadable() const { return unreadable_; }

private:
    std::shared_ptr<const SampleBuffer> Load(const std::string& asset);

    AssetRoot assets_;
    int channels_;
    int rate_;
    AudioMixer mixer_;
    std::shared_ptr<std::vector<float>> out_;
    std::uint64_t frames_ = 0;                                         // frames mixed so far
    std::map<std::string, std::shared_ptr<const SampleBuffer>> clips_; // null: unreadable
    std::vector<std::string> unreadable_;
};

/// `sound` at `sampleRate` Hz and `channels` channels: linear interpolation between frames,
/// mono copied to every channel, stereo averaged to mono.
std::vector<float> ConvertLinear(const SoundData& sound, int channels, int sampleRate);

} // namespace engine
