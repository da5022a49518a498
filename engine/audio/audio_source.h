#pragma once
// A sound emitter on a scene object. One-shots overlap: each play starts a new voice that runs
// for the clip's duration whatever else is playing. Volumes are 0..1; the effective volume of
// a one-shot is the source's volume times the call's volume scale, clamped to 0..1. Sounds are
// not positioned in space. A disabled source, or one on an inactive object, plays nothing.

#include <string>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/core/component.h"
#include "engine/io/field_table_fwd.h"
#include "engine/io/json_document.h"

namespace engine {

class AudioSource : public Component {
    NB_COMPONENT(AudioSource, Component)
public:
    float volume = 1; ///< 0..1

    /// Plays `clip` once, overlapping what is playing, at `volume` x `volumeScale`. A clip
    /// without an asset is a content error: it is logged and nothing plays.
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1);
    /// Number of this source's one-shots still sounding (by their clips' durations, unscaled
    /// time).
    int PlayingCount();
    /// True while any of its one-shots sounds.
    bool isPlaying() { return PlayingCount() > 0; }

    /// The volume must lie in 0..1.
    static Result<void> ValidateData(const AudioSource& source, const JsonReader& fields);

private:
    std::vector<double> voiceEnds_; // unscaled end times of the voices started
};

} // namespace engine

NB_DECLARE_FIELDS(engine::AudioSource)
