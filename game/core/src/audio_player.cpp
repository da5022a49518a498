#include "game/core/audio_player.h"

#include "engine/core/game_object.h"
#include "engine/io/app_services.h"
#include "engine/io/fields.h"
#include "engine/io/log.h"

NB_DEFINE_COMPONENT(AudioPlayer)

NB_FIELDS(AudioPlayer, NB_STATE(audioSource))

void AudioPlayer::OnCreate() {
    // The player needs a source on its object; one is added when the scene gives none, at the
    // default volume, so the player always has something to play through.
    engine::AudioSource* source = gameObject().GetComponent<engine::AudioSource>();
    if (!source) source = &gameObject().AddComponent<engine::AudioSource>();
    audioSource = source;
}

void AudioPlayer::Play(const engine::AudioClip& audioClip) {
    Play(audioClip, 1.0f);
}

void AudioPlayer::Play(const engine::AudioClip& audioClip, float volume) {
    if (engine::AudioSource* s = audioSource.Get()) s->PlayOneShot(audioClip, volume);
}

void AudioPlayer::PlayRandom(const std::vector<engine::AudioClip>& audioClips) {
    PlayRandom(audioClips, 1.0f);
}

void AudioPlayer::PlayRandom(const std::vector<engine::AudioClip>& audioClips, float volume) {
    if (audioClips.empty()) {
        engine::Log::Error("AudioPlayer.PlayRandom on \"" + gameObject().name() +
                           "\" was given no clips: give it at least one");
        return;
    }
    const int index = engine::App().RandomRange(0, static_cast<int>(audioClips.size()));
    Play(audioClips[static_cast<std::size_t>(index)], volume);
}
