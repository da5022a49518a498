/*
 * Plays clips through an SDL audio device. A play call loads its clip on the calling thread,
 * converting it to the device's format on first use, then hands the shared samples to the mixer
 * under the device lock. SDL's audio thread pulls the mix through Callback. Open must fix the rate
 * and channel count before any clip loads, because cached samples are never converted again.
 */
#include "engine/platform/sdl/audio_backend_sdl.h"

#include "engine/audio/sound_file.h"
#include "engine/io/log.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace engine {

SdlAudioBackend::SdlAudioBackend(std::filesystem::path assetsRoot)
    : assets_(std::move(assetsRoot)) {}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::filesystem::path assetsRoot,
                                                       std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("cannot start SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend(std::move(assetsRoot)));
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioBackend::Callback;
    // The callback receives this raw pointer, so the backend must stay at one address until the
    // device is closed.
    want.userdata = b.get();
    // SDL converts to the hardware's format itself; only the rate and channels may change.
    b->device_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (b->device_ == 0) {
        if (error) *error = std::string("cannot open an audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    b->channels_ = have.channels;
    b->frequency_ = have.freq;
    // The device opens paused, and Callback dereferences the mixer without a check, so the mixer
    // has to exist before playback is unpaused.
    b->mixer_.emplace(have.channels, have.freq);
    SDL_PauseAudioDevice(b->device_, 0);
    return b;
}

SdlAudioBackend::~SdlAudioBackend() {
    // Closing the device ends the callbacks before the members they use, the mixer above all, are
    // destroyed.
    if (device_) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Runs on the audio thread, with the device lock held by SDL. The size arrives in bytes: 1024
// stereo frames are 8192 bytes, or 2048 floats.
void SdlAudioBackend::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* b = static_cast<SdlAudioBackend*>(self);
    b->mixer_->Mix(
        {reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float)});
}

// Returns the cached samples, or null for a clip that failed before, so a bad file is neither read
// nor logged twice. The cache is used outside the device lock, which works because the callback
// never touches it; callers must not run this concurrently.
std::shared_ptr<const SampleBuffer> SdlAudioBackend::Load(const std::string& asset) {
    if (auto it = clips_.find(asset); it != clips_.end()) return it->second;
    std::shared_ptr<SampleBuffer> samples;
    Result<SoundData> sound = ReadSound(assets_, asset);
    if (!sound) {
        ContentError e = sound.error();
        e.message = "not played: " + e.message;
        LogContentError(e);
    } else {
        const auto fail = [&] {
            Log::Error("sound " + assets_.DisplayName(asset) +
                       " not played: cannot convert it for the audio device: " + SDL_GetError());
        };
        const SoundData& in = sound.value();
        // A mono clip stays mono (the mixer plays it on every channel): half the memory.
        const int channels = in.channels == 1 ? 1 : channels_;
        SDL_AudioCVT cvt;
        // A negative result is an error, 0 means the formats already match, and a positive one
        // means SDL_ConvertAudio has to run.
        const int built =
            SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, static_cast<Uint8>(in.channels), in.sampleRate,
                              AUDIO_F32SYS, static_cast<Uint8>(channels), frequency_);
        if (built < 0) {
            fail();
        } else {
            // The reader caps a sound's length, so these sizes stay far below the int range
            // that SDL's converter counts in.
            const std::size_t bytes = in.samples.size() * sizeof(float);
            // SDL converts in place and may need more room than the input, so the buffer is
            // len_mult times as large. The floor of 1 keeps space for the copy.
            std::vector<float> buffer(in.samples.size() *
                                      static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
            std::memcpy(buffer.data(), in.samples.data(), bytes);
            cvt.buf = reinterpret_cast<Uint8*>(buffer.data());
            cvt.len = static_cast<int>(bytes);
            if (built > 0 && SDL_ConvertAudio(&cvt) != 0) {
                fail();
            } else {
                // len_cvt is the converted size in bytes. A mono clip of 1000 samples at 24 kHz
                // becomes about 2000 at 48 kHz. Without a conversion the input count stands.
                const std::size_t converted =
                    built > 0 ? static_cast<std::size_t>(cvt.len_cvt) / sizeof(float)
                              : in.samples.size();
                buffer.resize(converted);
                buffer.shrink_to_fit(); // the converter's room is no longer needed
                samples = std::make_shared<SampleBuffer>(SampleBuffer{std::move(buffer), channels});
            }
        }
    }
    clips_.emplace(asset, samples); // reported once; an unreadable clip stays silent
    return samples;
}

void SdlAudioBackend::PlayOneShot(const AudioClip& clip, float volume) {
    // Loading comes before the lock, because reading and converting a file while holding it would
    // stall the audio thread.
    std::shared_ptr<const SampleBuffer> samples = Load(clip.asset);
    if (!samples) return;
    SDL_LockAudioDevice(device_);
    mixer_->Play(std::move(samples), volume); // the mixer takes 0..1 and drops a silent one
    SDL_UnlockAudioDevice(device_);
}

void SdlAudioBackend::StartLoop(AudioLoopId id, const AudioClip& clip, float volume) {
    // Null is passed on rather than returned early, so that a loop already running under this id
    // still ends.
    std::shared_ptr<const SampleBuffer> samples = Load(clip.asset);
    SDL_LockAudioDevice(device_);
    mixer_->StartLoop(id, std::move(samples), volume); // an unplayable clip only stops the loop
    SDL_UnlockAudioDevice(device_);
}

void SdlAudioBackend::SetLoopVolume(AudioLoopId id, float volume) {
    // The lock keeps the callback from mixing while the voices change; the other mixer calls here
    // take it for the same reason.
    SDL_LockAudioDevice(device_);
    mixer_->SetLoopVolume(id, volume);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudioBackend::StopLoop(AudioLoopId id) {
    SDL_LockAudioDevice(device_);
    mixer_->StopLoop(id);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudioBackend::SetMuted(bool muted) {
    SDL_LockAudioDevice(device_);
    mixer_->SetMuted(muted);
    SDL_UnlockAudioDevice(device_);
}

} // namespace engine
