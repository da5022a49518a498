/*
 * Plays one-shots for a scene object and remembers each voice only as an end time on the unscaled
 * clock; the backend is never asked what still sounds. Counting voices also removes the finished
 * ones.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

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
    // A negative duration counts as 0. A 2.5 s clip started at 10 ends at 12.5 and is dropped once
    // the clock reaches 12.5.
    voiceEnds_.push_back(time().unscaledTime + std::max(0.0, clip.duration));
    runtime().Service<AudioOutput>().PlayOneShot(clip, volume * volumeScale, gameObject().name());
}

int AudioSource::PlayingCount() {
    const double now = time().unscaledTime;
    std::erase_if(voiceEnds_, [now](double end) { return end <= now; });
    return static_cast<int>(voiceEnds_.size());
}

Result<void> AudioSource::ValidateData(const AudioSource& source, const JsonReader& fields) {
    // Negating the range test also rejects NaN, which fails both comparisons.
    if (!(source.volume >= 0.0f && source.volume <= 1.0f))
        return fields.Field("volume").Error("volume goes from 0 to 1, found " +
                                            FormatFloat(source.volume));
    return {};
}

} // namespace engine
