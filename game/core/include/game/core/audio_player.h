#pragma once
// AudioPlayer: a small one-shot sound player, on the first child of the game manager's object
// and published as GameManager::audioPlayer(). It plays through the AudioSource on its own
// object, found on creation (and added then, at its default volume, when the object has none);
// each play overlaps whatever is sounding. Volume scales are 0..1 multipliers of the source's
// volume.

#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/io/field_table_fwd.h"

class AudioPlayer : public engine::Component {
    NB_COMPONENT(AudioPlayer, engine::Component)
    NB_FIELDS_FRIEND(AudioPlayer)
public:
    /// Plays `audioClip` once at the source's volume.
    void Play(const engine::AudioClip& audioClip);
    /// Plays `audioClip` once at the source's volume times `volume`.
    void Play(const engine::AudioClip& audioClip, float volume);
    /// Plays one clip of `audioClips`, picked uniformly from the shared random sequence. An
    /// empty list is a content error: it is logged and nothing plays.
    void PlayRandom(const std::vector<engine::AudioClip>& audioClips);
    /// As PlayRandom, at the source's volume times `volume`.
    void PlayRandom(const std::vector<engine::AudioClip>& audioClips, float volume);

    /// The audio source it plays through (null until created).
    engine::AudioSource* source() const { return audioSource.Get(); }

protected:
    void OnCreate() override;

private:
    engine::Ref<engine::AudioSource> audioSource;
};

NB_DECLARE_FIELDS(AudioPlayer)
