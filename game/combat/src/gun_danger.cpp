/*
 * Warns the player that a gun is about to lose its lane's fight. Every frame OnUpdate compares the
 * gun with the enemy registered for its lane, calls SetDanger only when the answer changes, and
 * while danger lasts pulses the ring and the unit label together. OnStart has to run first, since
 * it finds the gun and registry and remembers the label's normal colour.
 */
#include "game/combat/gun_danger.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/io/fields.h"
#include "engine/ui/text_label.h"
#include "game/combat/player_gun.h"
#include "game/core/game_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/data/game_config.h"

NB_DEFINE_COMPONENT(GunDanger)
NB_FIELDS(GunDanger, NB_FIELD(ring), NB_FIELD(pulseColor), NB_FIELD(pulsePeriod))

bool IsGunInDanger(const PlayerGun& gun, const WarObject* opponent, float shotDistance) {
    // Both comparisons are strict: 12 units against 12 is no danger, 13 against 12 is. Without an
    // opponent the answer is false.
    return opponent && opponent->unitNumber() > gun.unitNumber() &&
           engine::Distance(opponent->transform().position(), gun.transform().position()) <
               shotDistance;
}

void GunDanger::OnStart() {
    gun_ = gameObject().GetComponent<PlayerGun>();
    progress_ = GameManager::stageProgressManager();
    if (const GameConfig* config = GameManager::GameConfig()) shotDistance_ = config->shotDistance;
    if (PlayerGun* gun = gun_.Get())
        if (engine::TextLabel* label = gun->unitNumberText.Get()) labelColor_ = label->color;
    if (engine::MeshRenderer* r = ring.Get()) r->gameObject().SetActive(false);
}

void GunDanger::OnUpdate() {
    const PlayerGun* gun = gun_.Get();
    const StageProgressManager* progress = progress_.Get();
    const bool danger =
        gun && progress &&
        IsGunInDanger(*gun, progress->GetWarObject(gun->playerGunPlacement), shotDistance_);
    if (danger != inDanger_) SetDanger(danger);
    if (!inDanger_) return;
    phase_ += time().deltaTime;
    // 0 at the start of each pulse, 1 at its middle: a smooth throb, not a blink.
    const float period = pulsePeriod > 0 ? pulsePeriod : 1.0f;
    // With a period of 1 second, a phase of 0.25 gives 0.5 and a phase of 0.5 gives 1.
    const float beat = 0.5f - 0.5f * std::cos(phase_ / period * 2.0f * 3.14159265f);
    if (engine::MeshRenderer* r = ring.Get()) {
        engine::Color c = pulseColor;
        // The ring's alpha swings between a quarter and the whole of pulseColor's alpha, so it
        // never fades out completely.
        c.a *= 0.25f + 0.75f * beat;
        r->material().SetBaseColor(c);
    }
    // gun needs no null check: inDanger_ now equals this frame's danger, which requires a gun.
    if (engine::TextLabel* label = gun->unitNumberText.Get())
        label->color = engine::Lerp(labelColor_, pulseColor, beat);
}

void GunDanger::SetDanger(bool on) {
    inDanger_ = on;
    phase_ = 0;
    if (engine::MeshRenderer* r = ring.Get()) r->gameObject().SetActive(on);
    if (!on)
        if (PlayerGun* gun = gun_.Get())
            if (engine::TextLabel* label = gun->unitNumberText.Get()) label->color = labelColor_;
}
