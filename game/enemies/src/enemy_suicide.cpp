/*
 * Steers a ship straight at the player's gun and blows both up on contact. The base class does the
 * sailing and detects shooting range; from then on OnUpdate compares the distance between shield
 * and gun with the boom distance and calls Boom. The ship can also end early, when its child
 * shield loses its hit points and raises its destruction event.
 */
#include "game/enemies/enemy_suicide.h"

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/io/fields.h"
#include "game/combat/gun.h"
#include "game/data/game_config.h"
#include "game/data/level_data.h"
#include "game/enemies/enemy_shield.h"

NB_DEFINE_COMPONENT(EnemySuicide)
NB_FIELDS(EnemySuicide, NB_FIELD(shield),
          NB_STATE_AS(additionalBoomDistance_, "additionalBoomDistance"))

void EnemySuicide::OnCreate() {
    Enemy::OnCreate();
    if (EnemyShield* s = shield.Get()) {
        s->OnDestroyShieldEvent.AddListener(*this, [this] { DestroyThis(); });
        thisTransform_ = &s->transform();
    }
    minSpeed_ = gameConfig->enemySuicideMinSpeed;
    speedDecreasingMult = gameConfig->enemySuicideSpeedDecreasingMult;
}

void EnemySuicide::ActivateShip(engine::Transform* targetPoint, const ShipSettings& settings) {
    Enemy::ActivateShip(targetPoint, settings);
    // Must follow the base call, which has just looked up the gun. Without a gun the target stays
    // empty and the ship does not move.
    targetPoint_ = targetGunTransform_; // it sails at the gun, not at the lane's point
    if (EnemyShield* s = shield.Get()) {
        s->AddUnits(settings.HP);
        s->SetGunPlacement(settings.gunPlacement);
    }
    SetAdditionalDistance(settings.gunPlacement);
}

void EnemySuicide::SetAdditionalDistance(GunPlacement gunPlacement) {
    if (!gameConfig) return;
    // The center lane leaves the extra distance as it is.
    if (gunPlacement == GunPlacement::left || gunPlacement == GunPlacement::right)
        additionalBoomDistance_ = gameConfig->enemySuicideSideAdditionalDistance;
}

void EnemySuicide::SetStartRotation(GunPlacement gunPlacement) {
    (void)gunPlacement; // every lane heads straight at its gun
    engine::Transform& node = transform();
    if (engine::Transform* gun = targetGunTransform_.Get())
        if (engine::Distance(gun->position(), node.position()) > 0)
            node.SetRotation(engine::LookRotation(gun->position() - node.position()));
    StartShipWaterShaking();
}

void EnemySuicide::OnUpdate() {
    // The base update can set isTargetInRadius_ during this very call, so a ship may come into
    // range and ram in the same frame.
    Enemy::OnUpdate();
    // The gun gone means the target point is gone too: nothing to ram.
    if (!targetPoint_ || !isTargetInRadius_ || !gameConfig) return;
    engine::Transform* gun = targetGunTransform_.Get();
    engine::Transform* measuring = thisTransform_.Get();
    if (!gun || !measuring) return;
    // On a side lane, a base distance of 4 and an extra of 1.5 make the ship blow up when nearer
    // than 5.5.
    const float boom = gameConfig->enemySuicideBoomDistance + additionalBoomDistance_;
    if (engine::Distance(measuring->position(), gun->position()) < boom) Boom();
}

void EnemySuicide::Boom() {
    if (gameObject().IsDestroyRequested()) return;
    // The damage is one more than the gun's remaining units, so a gun with 7 units takes 8.
    if (engine::Transform* gunNode = targetGunTransform_.Get())
        if (Gun* gun = gunNode->gameObject().GetComponent<Gun>())
            gun->MinusHP(gun->unitNumber() + 1);
    // Marks the shield dead, so bullets that reach it while the ship's removal is pending have no
    // effect.
    if (EnemyShield* s = shield.Get()) s->Retire();
    // Destroys the object directly rather than through DestroyThis, so explosionPSPrefab is not
    // created on this path.
    scene().Destroy(gameObject());
}
