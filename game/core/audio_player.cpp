/*
 * Plays one-shot clips through the AudioSource found on its own object at creation. The overloads
 * without a volume pass 1, and the random ones end in Play.
 */
#include "game/core/audio_player.h"

#include "engine/core/game_object.h"
#include "engine/io/app_services.h"
#include "engine/io/log.h"

NB_DEFINE_COMPONENT(AudioPlayer)

NB_FIELDS(AudioPlayer, NB_STATE(audioSource))

void AudioPlayer::OnCreate() {
    audioSource = gameObject().GetComponent<engine::AudioSource>();
    // A missing source only warns; Play then does nothing.
    if (!audioSource)
        engine::Log::Warning("AudioPlayer on \"" + gameObject().name() +
                             "\" has no AudioSource on its object: add one, or its sounds stay "
                             "silent");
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
    // Returns before the draw, since an empty list has no valid index.
    if (audioClips.empty()) {
        engine::Log::Error("AudioPlayer.PlayRandom on \"" + gameObject().name() +
                           "\" was given no clips: give it at least one");
        return;
    }
    // Relies on the upper bound being excluded: three clips must give 0, 1 or 2.
    const int index = engine::App().RandomRange(0, static_cast<int>(audioClips.size()));
    Play(audioClips[static_cast<std::size_t>(index)], volume);
}
