#pragma once
// SoundEffect: plays one clip through the game's audio player when its object comes into play,
// so sounds are data on the templates that make them: a bullet's shot when the bullet is
// created, an explosion's bang with the explosion, a result panel's fanfare when it shows.
// `playOn` chooses the moment: Create (once, with the object's creation step), Enable (each
// time the component or its object is switched on, the first time included) or Call (only when
// Play is called, for feedback that code raises). Without an audio
// player (a template shown outside a battle) it stays silent.

#include "engine/audio/audio_output.h"
#include "engine/core/component.h"
#include "engine/io/field_table_fwd.h"
#include "engine/io/json_document.h"

class SoundEffect : public engine::Component {
    NB_COMPONENT(SoundEffect, engine::Component)
public:
    /// When the clip plays.
    enum class Moment : std::int32_t { Create = 0, Enable = 1, Call = 2 };

    engine::AudioClip clip; ///< the sound (a WAV file under assets/)
    float volume = 1;       ///< 0..1, times the audio player's own volume
    Moment playOn = Moment::Create;

    /// Plays the clip now through the game's audio player (nothing without one).
    void Play();

    /// The volume must lie in 0..1 and the clip must name a file.
    static engine::Result<void> ValidateData(const SoundEffect& effect,
                                             const engine::JsonReader& fields);

protected:
    void OnCreate() override;
    void OnEnabled() override;
};

NB_ENUM(SoundEffect::Moment, Create, Enable, Call)
NB_DECLARE_FIELDS(SoundEffect)
