/*
 * Plays one clip at a set volume, either when a caller invokes Play or by itself at the lifecycle
 * moment chosen in playOn.
 */
#include "game/world/sound_effect.h"

#include "engine/io/fields.h"
#include "game/core/audio_player.h"
#include "game/core/game_manager.h"

NB_DEFINE_COMPONENT(SoundEffect, NB_METHOD(SoundEffect, Play))
NB_FIELDS(SoundEffect, NB_FIELD(clip), NB_FIELD(volume), NB_FIELD(playOn))

void SoundEffect::Play() {
    // Without an audio player the call does nothing, so a missing player is no error here.
    if (AudioPlayer* player = GameManager::audioPlayer()) player->Play(clip, volume);
}

void SoundEffect::OnCreate() {
    if (playOn == Moment::Create) Play();
}

void SoundEffect::OnEnabled() {
    if (playOn == Moment::Enable) Play();
}

engine::Result<void> SoundEffect::ValidateData(const SoundEffect& effect,
                                               const engine::JsonReader& fields) {
    // Written as a negated range check so that NaN, which fails both comparisons, is rejected too;
    // 0 and 1 themselves pass.
    if (!(effect.volume >= 0.0f && effect.volume <= 1.0f))
        return fields.Field("volume").Error("volume goes from 0 to 1, found " +
                                            engine::FormatFloat(effect.volume));
    if (effect.clip.asset.empty())
        return fields.Field("clip").Error(
            "the sound effect names no clip; give it {\"asset\": \"sounds/NAME.wav\", "
            "\"duration\": SECONDS}");
    return {};
}
