#pragma once
// One-shot sounds through SDL's audio device.
//
// Clips are WAV files under the assets folder, read and converted to the device's format on
// their first play and kept. Each play starts a new voice mixed over the others; at most
// kMaxVoices sound at once (a new play then replaces the oldest). Mixing runs on SDL's audio
// thread; PlayOneShot only queues the voice under the device lock, so it never waits on I/O
// after a clip's first play. A clip that cannot be read is logged once and then stays silent.
//
// Install it on a runtime with
//   runtime.Service<engine::AudioOutput>().SetBackend(engine::SdlAudioBackend::Open(root, &e));
// (a null backend, when no audio device opens, keeps the silent one).

#include "engine/audio/audio_output.h"
#include "engine/io/asset_path.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// Samples of one clip, interleaved in the device's channel layout, 32-bit float.
using SampleBuffer = std::vector<float>;

/// One sounding play: a clip, how far it has played (in samples) and its volume (0..1).
struct AudioVoice {
    std::shared_ptr<const SampleBuffer> samples;
    std::size_t position = 0;
    float volume = 1;
};

/// Adds every voice into `out` (which it first clears), advancing them, clamps the sum to
/// -1..1 and removes the voices that have finished.
void MixVoices(std::span<float> out, std::vector<AudioVoice>& voices);

class SdlAudioBackend final : public AudioBackend {
public:
    /// Voices that may sound at once.
    static constexpr std::size_t kMaxVoices = 24;

    /// Opens the default audio device (stereo float at 48 kHz, or what the device offers).
    /// Returns null and sets `error` when there is no audio device.
    static std::unique_ptr<SdlAudioBackend> Open(std::filesystem::path assetsRoot,
                                                 std::string* error);
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    /// Starts `clip` once at `volume` (0..1).
    void PlayOneShot(const AudioClip& clip, float volume) override;

private:
    explicit SdlAudioBackend(std::filesystem::path assetsRoot);
    std::shared_ptr<const SampleBuffer> Load(const std::string& asset);
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    AssetRoot assets_;
    std::uint32_t device_ = 0;
    int channels_ = 2;
    int frequency_ = 48000;
    std::map<std::string, std::shared_ptr<const SampleBuffer>> clips_; // null: unreadable
    std::vector<AudioVoice> voices_; // shared with the audio thread under the device lock
};

} // namespace engine
