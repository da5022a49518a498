/*
 * Brings each one-shot's volume into range, records the play in a bounded log, then forwards it to
 * a backend that is never null.
 */
#include "engine/audio/audio_output.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioOutput::AudioOutput(Runtime& runtime)
    : runtime_(&runtime), backend_(std::make_unique<NullAudioBackend>()) {}

void AudioOutput::SetBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}

void AudioOutput::PlayOneShot(const AudioClip& clip, float volume, const std::string& sourceName) {
    // NaN is tested first because std::clamp would return it unchanged, as every comparison with
    // it is false.
    volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (played_.size() == kLogCapacity) played_.pop_front();
    played_.push_back({clip, volume, runtime_->time().unscaledTime, sourceName});
    ++playCount_;
    if (!muted_) backend_->PlayOneShot(clip, volume);
}

} // namespace engine
