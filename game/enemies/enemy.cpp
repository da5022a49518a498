#include "game/enemies/enemy.h"

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "game/combat/player_gun.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/level/level_data.h"

NB_DEFINE_COMPONENT(Enemy, NB_METHOD(Enemy, EnableMovingDelayed))

void Enemy::OnCreate() {
    // Null outside a battle (a template opened by a tool or shown alone): the ship stays inert.
    gameConfig = GameManager::GameConfig();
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
    SetStartRotation(settings.gunPlacement);
    CallLater("EnableMovingDelayed", settings.startDelay);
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
        const float candidate = speed_ - speed_ * speedDecreasingMult * dt;
        speed_ = candidate <= minSpeed_ ? minSpeed_ : candidate;
        return;
    }
    engine::Transform* gun = targetGunTransform_.Get();
    engine::Transform* measuring = thisTransform_.Get();
    if (!gun || !measuring) return;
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
    engine::Transform& node = transform();
    // The tilt puts the ship at one end of each swing, so the swings below rock it between its
    // rest pose and the tilt rather than around the rest pose.
    node.SetRotation(node.rotation() *
                     engine::EulerToQuat({-w.enemyXMaxRotation, 0, -w.enemyZMaxRotation}));

    rollSequence_.Kill();
    rollSequence_ = engine::MakeSequence(node);
    rollSequence_
        .Append(engine::LocalRotateBy(node, {0, 0, w.enemyZMaxRotation}, w.enemyZRotationDuration))
        .Append(engine::LocalRotateBy(node, {0, 0, -w.enemyZMaxRotation}, w.enemyZRotationDuration))
        .SetLoops(engine::kEndlessLoops);

    pitchSequence_.Kill();
    pitchSequence_ = engine::MakeSequence(node);
    pitchSequence_
        .Append(engine::LocalRotateBy(node, {w.enemyXMaxRotation, 0, 0}, w.enemyXRotationDuration))
        .Append(engine::LocalRotateBy(node, {-w.enemyXMaxRotation, 0, 0}, w.enemyXRotationDuration))
        .SetLoops(engine::kEndlessLoops);
}

void Enemy::DestroyThis() {
    if (gameObject().IsDestroyRequested()) return;
    if (explosionPSPrefab)
        scene().Instantiate(*explosionPSPrefab, transform().position(), engine::Identity(),
                            nullptr);
    scene().Destroy(gameObject());
}
