#pragma once
// The runtime's sounds through SDL's audio device.
//
// Clips are WAV or Ogg Vorbis files under the assets folder, read by the engine's own reader
// (sound_file.h, the same checks as `assets check`), converted to the device's rate and channels on
// their first play and kept. Each play starts a new voice in the mixer (audio_mixer.h), which sums
// the one-shots and loops under its limiter. Mixing runs on SDL's audio thread; the calls here only
// change the mixer's voices under the device lock, so they never wait on I/O after a clip's first
// play. A clip that cannot be read is logged once and then stays silent.
//
// Install it on a runtime with
//   runtime.Service<engine::AudioOutput>().SetBackend(engine::SdlAudioBackend::Open(root, &e));
// (a null backend, when no audio device opens, keeps the silent one).

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_output.h"
#include "engine/io/asset_path.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class SdlAudioBackend final : public AudioBackend {
public:
    /// Opens the default audio device (stereo float at 48 kHz, or what the device offers).
    /// Returns null and sets `error` when there is no audio device.
    static std::unique_ptr<SdlAudioBackend> Open(std::filesystem::path assetsRoot,
                                                 std::string* error);
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    /// Starts `clip` once at `volume` (0..1).
    void PlayOneShot(const AudioClip& clip, float volume) override;
    /// Starts `clip` looping under `id`.
    void StartLoop(AudioLoopId id, const AudioClip& clip, float volume) override;
    /// Changes loop `id`'s volume.
    void SetLoopVolume(AudioLoopId id, float volume) override;
    /// Ends loop `id`.
    void StopLoop(AudioLoopId id) override;
    /// Silences the device's output (the voices play on).
    void SetMuted(bool muted) override;

private:
    explicit SdlAudioBackend(std::filesystem::path assetsRoot);
    std::shared_ptr<const SampleBuffer> Load(const std::string& asset);
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    AssetRoot assets_;
    std::uint32_t device_ = 0;
    int channels_ = 2;
    int frequency_ = 48000;
    std::map<std::string, std::shared_ptr<const SampleBuffer>> clips_; // null: unreadable
    std::optional<AudioMixer> mixer_; // shared with the audio thread under the device lock
};

} // namespace engine
