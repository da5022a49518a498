/*
 * Stands between the sources and a replaceable backend: each request has its volume clamped, is
 * logged when it starts a sound, and is then passed on. Running loops are also recorded here, so
 * that a new backend can take them over. A NullAudioBackend fills in when none is given, so calls
 * need no null check.
 */
#include "engine/audio/audio_output.h"

#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioOutput::AudioOutput(Runtime& runtime)
    : runtime_(&runtime), backend_(std::make_unique<NullAudioBackend>()) {}

void AudioOutput::SetBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
    backend_->SetMuted(muted_);
    // Loops keep their ids, so those held by callers stay valid. One-shots already under way are
    // not handed over.
    for (const auto& [id, loop] : loops_)
        backend_->StartLoop(id, loop.clip, loop.volume);
}

void AudioOutput::PlayOneShot(const AudioClip& clip, float volume, const std::string& sourceName) {
    volume = ClampVolume(volume);
    Log(clip, volume, sourceName, false);
    // A muted one-shot is logged but dropped, so unmuting does not bring it back; a loop is
    // started even while muted.
    if (!muted_) backend_->PlayOneShot(clip, volume);
}

AudioLoopId AudioOutput::StartLoop(const AudioClip& clip, float volume,
                                   const std::string& sourceName) {
    volume = ClampVolume(volume);
    Log(clip, volume, sourceName, true);
    const AudioLoopId id = ++lastLoop_;
    loops_[id] = {clip, volume, sourceName};
    backend_->StartLoop(id, clip, volume);
    return id;
}

void AudioOutput::SetLoopVolume(AudioLoopId id, float volume) {
    auto it = loops_.find(id);
    if (it == loops_.end()) return;
    it->second.volume = ClampVolume(volume);
    backend_->SetLoopVolume(id, it->second.volume);
}

void AudioOutput::StopLoop(AudioLoopId id) {
    // An unknown or already stopped id does nothing.
    if (loops_.erase(id) > 0) backend_->StopLoop(id);
}

void AudioOutput::SetMuted(bool muted) {
    muted_ = muted;
    backend_->SetMuted(muted);
}

void AudioOutput::Log(const AudioClip& clip, float volume, const std::string& sourceName,
                      bool loop) {
    // The oldest entry makes room, while playCount_ goes on counting the dropped ones.
    if (played_.size() == kLogCapacity) played_.pop_front();
    played_.push_back({clip, volume, runtime_->time().unscaledTime, sourceName, loop});
    ++playCount_;
}

} // namespace engine
