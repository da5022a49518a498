#pragma once
// A sound emitter on a scene object. One-shots overlap: each play starts a new voice that runs
// for the clip's duration whatever else is playing. Volumes are 0..1; the effective volume of
// a one-shot is the source's volume times the call's volume scale, clamped to 0..1. Sounds are
// not positioned in space. A disabled source, or one on an inactive object, plays nothing.
//
// A source can also carry its own `clip`: Play starts it, once or, with `loop`, repeating
// until Stop, until the source is switched off or until it is destroyed (a source holds at most
// one loop). With `playOnEnable` the clip starts each time the source is switched on, so an
// ambience or a music track is data on a scene object; an object already on its way out (its
// destruction requested in the frame it was made) starts nothing.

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
    float volume = 1;          ///< 0..1
    AudioClip clip;            ///< the source's own clip, for Play (none: only one-shots)
    bool loop = false;         ///< Play repeats the clip until stopped
    bool playOnEnable = false; ///< Play runs each time the source is switched on

    ~AudioSource() override;

    /// Starts the source's own clip: a one-shot, or with `loop` the source's loop (replacing
    /// the one it plays). A source without a clip logs a content error and plays nothing.
    void Play();
    /// Ends the source's loop, if it plays one.
    void Stop();
    /// Sets `volume` (clamped to 0..1), the playing loop's included.
    void SetVolume(float newVolume);

    /// Plays `clip` once, overlapping what is playing, at `volume` x `volumeScale`. A clip
    /// without an asset is a content error: it is logged and nothing plays.
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1);
    /// Number of this source's one-shots still sounding (by their clips' durations, unscaled
    /// time).
    int PlayingCount();
    /// True while any of its one-shots sounds or its loop plays.
    bool isPlaying() { return loopId_ != 0 || PlayingCount() > 0; }

    /// The volume must lie in 0..1; a loop or a play on enable needs a clip.
    static Result<void> ValidateData(const AudioSource& source, const JsonReader& fields);

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    std::vector<double> voiceEnds_; // unscaled end times of the voices started
    AudioLoopId loopId_ = 0;        // the loop it plays, 0 for none
    // The output the loop plays on: a runtime's services outlive its scene, so the loop can
    // still be ended when the scene is torn down.
    AudioOutput* loopOutput_ = nullptr;
};

} // namespace engine

NB_DECLARE_FIELDS(engine::AudioSource)
