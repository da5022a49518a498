/*
 * Moves an enemy ship toward its target point and slows it once the player's gun is in shooting
 * range. ActivateShip looks up the lane's gun and schedules the end of the start delay. OnUpdate
 * then steps the ship and measures the distance to the gun until OnTargetInRadius sets the flag,
 * after which it brakes instead. The derived ships supply targetPoint_, thisTransform_ and the
 * braking values; without a target point the update does nothing. DestroyThis removes the ship
 * with its explosion.
 */
#include "game/enemies/enemy.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/io/fields.h"
#include "engine/io/log.h"
#include "game/combat/player_gun.h"
#include "game/core/game_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/data/game_config.h"
#include "game/data/level_data.h"
#include "game/world/water_rocking.h"

NB_DEFINE_COMPONENT(Enemy, NB_METHOD(Enemy, EnableMovingDelayed))
NB_FIELDS(Enemy, NB_FIELD(explosionPSPrefab), NB_STATE_AS(speed_, "speed"),
          NB_STATE_AS(minSpeed_, "minSpeed"), NB_STATE(speedDecreasingMult),
          NB_STATE_AS(isTargetInRadius_, "isTargetInRadius"),
          NB_STATE_AS(targetPoint_, "targetPoint"),
          NB_STATE_AS(targetGunTransform_, "targetGunTransform"),
          NB_STATE_AS(thisTransform_, "thisTransform"))

void Enemy::OnCreate() {
    gameConfig = &GameManager::ConfigFor(*this);
}

void Enemy::OnStart() {
    // A freshly spawned ship neither moves nor measures until its start delay has passed.
    SetEnabled(false);
}

void Enemy::ActivateShip(engine::Transform* targetPoint, const ShipSettings& settings) {
    (void)targetPoint; // each variant decides what it sails toward
    speed_ = settings.movementSpeed;
    targetGunTransform_.Reset();
    if (StageProgressManager* progress = GameManager::stageProgressManager())
        if (PlayerGun* gun = progress->GetPlayerGun(settings.gunPlacement))
            targetGunTransform_ = &gun->transform();
    // Comes after the gun lookup because the variants' rotation reads targetGunTransform_, which
    // stays empty when the lane has no gun.
    SetStartRotation(settings.gunPlacement);
    CallLater<&Enemy::EnableMovingDelayed>(settings.startDelay);
}

void Enemy::EnableMovingDelayed() {
    SetEnabled(true);
}

void Enemy::OnUpdate() {
    engine::Transform* target = targetPoint_.Get();
    if (!target || !gameConfig) return;
    engine::Transform& node = transform();
    const float dt = time().deltaTime;
    node.SetPosition(engine::MoveTowards(node.position(), target->position(), speed_ * dt));

    if (isTargetInRadius_) {
        // The loss is proportional to the current speed: at speed 10, multiplier 0.5 and a 0.1 s
        // frame the result is 10 - 10 * 0.5 * 0.1 = 9.5. The floor keeps braking from going below
        // minSpeed_.
        const float candidate = speed_ - speed_ * speedDecreasingMult * dt;
        speed_ = candidate <= minSpeed_ ? minSpeed_ : candidate;
        return;
    }
    engine::Transform* gun = targetGunTransform_.Get();
    engine::Transform* measuring = thisTransform_.Get();
    if (!gun || !measuring) return;
    // The ship must be strictly nearer than shotDistance, measured from the variant's gun or
    // shield rather than from the ship's root. The flag set by the call ends the measuring, so
    // braking starts with the next update.
    if (engine::Distance(measuring->position(), gun->position()) < gameConfig->shotDistance)
        OnTargetInRadius();
}

void Enemy::OnTargetInRadius() {
    OnTargetInRadiusEvent.Invoke();
    isTargetInRadius_ = true;
}

void Enemy::SetStartRotation(GunPlacement gunPlacement) {
    (void)gunPlacement;
    StartShipWaterShaking();
}

void Enemy::StartShipWaterShaking() {
    if (!gameConfig) return;
    const WiggleAnimationProperties& w = gameConfig->wiggleAnimationProperties;
    // Said once for the whole configuration, not once per ship.
    static bool warned[2] = {false, false};
    RockOnTheWater(transform(),
                   {w.enemyXMaxRotation, w.enemyXRotationDuration, w.enemyZMaxRotation,
                    w.enemyZRotationDuration},
                   rollSequence_, pitchSequence_, [](char axis) {
                       // Slot 0 is for 'x' and slot 1 for the other axis, so each axis warns once;
                       // the arithmetic below turns 'x' into 'X' to spell the field's name.
                       bool& once = warned[axis == 'x' ? 0 : 1];
                       if (once) return;
                       once = true;
                       engine::Log::Warning(
                           std::string("GameConfig.wiggleAnimationProperties.enemy") +
                           static_cast<char>(axis - 'a' + 'A') +
                           "RotationDuration must be above 0 for enemy ships to "
                           "rock on that axis; the axis stays still");
                   });
}

void Enemy::DestroyThis() {
    // A ship already marked for removal must not spawn a second explosion.
    if (gameObject().IsDestroyRequested()) return;
    if (explosionPSPrefab)
        scene().Instantiate(*explosionPSPrefab, transform().position(), engine::Identity(),
                            nullptr);
    scene().Destroy(gameObject());
}
