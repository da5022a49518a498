/*
 * A component that plays clips through the runtime's AudioOutput, as one-shots or as a single loop
 * of its own. A nonzero loopId_ means that loop is running; Stop resets it, so disabling,
 * destruction and the destructor can each call Stop without harm. One-shots are tracked only by
 * their expected end times, and Stop does not cut them off.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/io/log.h"

#include "engine/io/json_out.h"

namespace engine {

NB_DEFINE_COMPONENT(AudioSource)

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
    if (!IsActiveAndEnabled()) return;
    if (clip.asset.empty()) {
        Log::Warning("AudioSource on '" + gameObject().name() +
                     "': PlayOneShot got a clip with no asset; assign the clip's sound file");
        return;
    }
    PlayingCount(); // drops finished voices
    // The end is an estimate from the clip's stated duration on the unscaled clock: started at 10
    // s with 1.5 s to play, the voice stops counting at 11.5 s.
    voiceEnds_.push_back(time().unscaledTime + std::max(0.0, clip.duration));
    // AudioOutput clamps the product, not the two factors.
    runtime().Service<AudioOutput>().PlayOneShot(clip, volume * volumeScale, gameObject().name());
}

AudioSource::~AudioSource() {
    Stop();
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) return;
    if (!loop) {
        PlayOneShot(clip);
        return;
    }
    if (clip.asset.empty()) {
        Log::Warning("AudioSource on '" + gameObject().name() +
                     "': Play has no clip to loop; give the source a clip");
        return;
    }
    // Starting again without this would overwrite the old id, and the earlier loop could no longer
    // be stopped from here.
    Stop();
    // The output is remembered so that Stop needs no service lookup, even from the destructor.
    loopOutput_ = &runtime().Service<AudioOutput>();
    loopId_ = loopOutput_->StartLoop(clip, volume, gameObject().name());
}

void AudioSource::Stop() {
    if (loopId_ != 0 && loopOutput_) loopOutput_->StopLoop(loopId_);
    loopId_ = 0;
}

void AudioSource::SetVolume(float newVolume) {
    volume = ClampVolume(newVolume);
    if (loopId_ != 0 && loopOutput_) loopOutput_->SetLoopVolume(loopId_, volume);
}

void AudioSource::OnEnabled() {
    if (playOnEnable && !IsDestroyRequested() && !gameObject().IsDestroyRequested()) Play();
}

void AudioSource::OnDisabled() {
    Stop();
}

void AudioSource::OnDestroyed() {
    Stop();
}

int AudioSource::PlayingCount() {
    const double now = time().unscaledTime;
    std::erase_if(voiceEnds_, [now](double end) { return end <= now; });
    return static_cast<int>(voiceEnds_.size());
}

Result<void> AudioSource::ValidateData(const AudioSource& source, const JsonReader& fields) {
    // Written as a negated range so that NaN is refused too.
    if (!(source.volume >= 0.0f && source.volume <= 1.0f))
        return fields.Field("volume").Error("volume goes from 0 to 1, found " +
                                            FormatFloat(source.volume));
    // A source with neither flag may lack a clip, since code can hand one to PlayOneShot.
    if ((source.loop || source.playOnEnable) && source.clip.asset.empty())
        return fields.Field("clip").Error(
            std::string(source.loop ? "a looping" : "a play-on-enable") +
            " source needs a clip; give it {\"asset\": \"sounds/NAME.wav\", \"duration\": "
            "SECONDS}");
    return {};
}

} // namespace engine
