/*
 * Plays one-shot clips by mixing voices inside SDL's audio callback. Open must succeed first: it
 * fixes the rate and channel count that Load converts clips to, then starts the device.
 * PlayOneShot loads or reuses a clip and appends a voice, and the callback then advances that
 * voice through MixVoices until it is spent. The voice list is shared between the two threads,
 * while the clip map is touched only on the playing side.
 */
#include "engine/render/audio_backend_sdl.h"

#include "engine/io/log.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace engine {

void MixVoices(std::span<float> out, std::vector<AudioVoice>& voices) {
    std::fill(out.begin(), out.end(), 0.0f);
    for (AudioVoice& v : voices) {
        const SampleBuffer& s = *v.samples;
        // The inner min keeps the unsigned subtraction from wrapping if a position is past the
        // end. With 1000 samples, position 900 and room for 2048, n is 100; the voice then stands
        // at 1000 and is removed below.
        const std::size_t n = std::min(out.size(), s.size() - std::min(v.position, s.size()));
        for (std::size_t i = 0; i < n; ++i)
            out[i] += s[v.position + i] * v.volume;
        v.position += n;
    }
    // Clamping waits until all voices are summed, so a loud voice can still be cancelled out by an
    // opposite one.
    for (float& x : out)
        x = std::clamp(x, -1.0f, 1.0f);
    std::erase_if(voices, [](const AudioVoice& v) { return v.position >= v.samples->size(); });
}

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
    // SDL keeps this raw pointer for the callback, so the object must stay at its address while
    // the device is open.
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
    // These are the values the device really uses, and Load converts to them. They are set while
    // the device is still paused, as SDL opens it.
    b->channels_ = have.channels;
    b->frequency_ = have.freq;
    SDL_PauseAudioDevice(b->device_, 0);
    return b;
}

SdlAudioBackend::~SdlAudioBackend() {
    // Closing the device ends the callback before the voices it reads are destroyed.
    if (device_) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* b = static_cast<SdlAudioBackend*>(self);
    MixVoices({reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float)},
              b->voices_);
}

std::shared_ptr<const SampleBuffer> SdlAudioBackend::Load(const std::string& asset) {
    // A null entry is a remembered failure, so it returns here without another read or log line.
    if (auto it = clips_.find(asset); it != clips_.end()) return it->second;
    std::shared_ptr<SampleBuffer> samples;
    auto fail = [&](const std::string& why) {
        Log::Error("sound " + assets_.DisplayName(asset) + " not played: " + why);
    };
    Result<std::filesystem::path> path = assets_.Resolve(asset);
    if (!path) {
        LogContentError(path.error());
    } else if (path.value().extension() != ".wav") {
        fail("only .wav sounds can be played; save it as WAV");
    } else {
        SDL_AudioSpec recipe{};
        Uint8* data = nullptr;
        Uint32 length = 0;
        if (!SDL_LoadWAV(path.value().string().c_str(), &recipe, &data, &length)) {
            fail(SDL_GetError());
        } else {
            SDL_AudioCVT cvt;
            if (SDL_BuildAudioCVT(&cvt, recipe.format, recipe.channels, recipe.freq, AUDIO_F32SYS,
                                  static_cast<Uint8>(channels_), frequency_) < 0) {
                fail(SDL_GetError());
            } else {
                // SDL converts in place, so the buffer needs room for the largest intermediate
                // size. At an unchanged rate, 1000 bytes of 16-bit mono are 500 samples and become
                // 4000 bytes of stereo float; len_cvt then holds 4000 and the clip gets 1000
                // floats.
                std::vector<Uint8> buffer(static_cast<std::size_t>(length) *
                                          static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
                std::memcpy(buffer.data(), data, length);
                cvt.buf = buffer.data();
                cvt.len = static_cast<int>(length);
                if (SDL_ConvertAudio(&cvt) != 0) {
                    fail(SDL_GetError());
                } else {
                    samples = std::make_shared<SampleBuffer>(static_cast<std::size_t>(cvt.len_cvt) /
                                                             sizeof(float));
                    std::memcpy(samples->data(), buffer.data(), samples->size() * sizeof(float));
                }
            }
            SDL_FreeWAV(data);
        }
    }
    clips_.emplace(asset, samples); // reported once; an unreadable clip stays silent
    return samples;
}

void SdlAudioBackend::PlayOneShot(const AudioClip& clip, float volume) {
    // Loading comes before the lock, so the callback is not held up by file reading or conversion.
    std::shared_ptr<const SampleBuffer> samples = Load(clip.asset);
    if (!samples || samples->empty() || volume <= 0.0f) return;
    SDL_LockAudioDevice(device_);
    // New voices go to the back and removal keeps the order, so the front is the oldest.
    if (voices_.size() >= kMaxVoices) voices_.erase(voices_.begin());
    voices_.push_back({std::move(samples), 0, std::clamp(volume, 0.0f, 1.0f)});
    SDL_UnlockAudioDevice(device_);
}

} // namespace engine
