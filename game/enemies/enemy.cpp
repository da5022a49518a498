#include "game/enemies/enemy.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/io/log.h"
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
    // Cleared first, so a lane without a player gun leaves no target from an earlier activation.
    targetGunTransform_.Reset();
    if (StageProgressManager* progress = GameManager::stageProgressManager())
        if (PlayerGun* gun = progress->GetPlayerGun(settings.gunPlacement))
            targetGunTransform_ = &gun->transform();
    // Must follow the gun lookup, because an override may turn the ship toward
    // targetGunTransform_.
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
        // At speed 10, a multiplier of 0.5 and a 0.1 s frame, the loss is 0.5 and the speed
        // becomes 9.5. The loss shrinks along with the speed. A ship already below the floor is
        // lifted to it.
        const float candidate = speed_ - speed_ * speedDecreasingMult * dt;
        speed_ = candidate <= minSpeed_ ? minSpeed_ : candidate;
        // An engaged ship skips the measuring below, which is what keeps the event from being
        // raised again.
        return;
    }
    engine::Transform* gun = targetGunTransform_.Get();
    engine::Transform* measuring = thisTransform_.Get();
    // If the player's gun is gone, the ship keeps sailing at full speed and never engages, as the
    // gun is looked up only on activation.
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
    // An override that does not call this version must start the rocking itself.
    StartShipWaterShaking();
}

namespace {

// One endless swing about one axis: +swing, then back. A loop of no length cannot repeat, so
// an axis whose duration is not positive stays on its tilt instead of stalling the frame; the
// configuration is told once, not once per ship.
engine::Sequence SwingLoop(engine::Transform& node, const engine::Vec3& swing, float duration,
                           const char* field, bool& warned) {
    if (!(duration > 0)) {
        if (!warned && (swing.x != 0 || swing.z != 0)) {
            warned = true;
            engine::Log::Warning(std::string("GameConfig.wiggleAnimationProperties.") + field +
                                 " must be above 0 for enemy ships to rock on that axis; the "
                                 "axis stays still");
        }
        return {};
    }
    engine::Sequence loop = engine::MakeSequence(node);
    loop.Append(engine::LocalRotateBy(node, swing, duration))
        .Append(engine::LocalRotateBy(node, -swing, duration))
        .SetLoops(engine::kEndlessLoops);
    return loop;
}

} // namespace

void Enemy::StartShipWaterShaking() {
    if (!gameConfig) return;
    const WiggleAnimationProperties& w = gameConfig->wiggleAnimationProperties;
    engine::Transform& node = transform();
    // The tilt puts the ship at one end of each swing, so the swings below rock it between its
    // rest pose and the tilt rather than around the rest pose.
    node.SetRotation(node.rotation() *
                     engine::EulerToQuat({-w.enemyXMaxRotation, 0, -w.enemyZMaxRotation}));

    static bool rollWarned = false, pitchWarned = false;
    rollSequence_.Kill();
    rollSequence_ = SwingLoop(node, {0, 0, w.enemyZMaxRotation}, w.enemyZRotationDuration,
                              "enemyZRotationDuration", rollWarned);
    pitchSequence_.Kill();
    pitchSequence_ = SwingLoop(node, {w.enemyXMaxRotation, 0, 0}, w.enemyXRotationDuration,
                               "enemyXRotationDuration", pitchWarned);
}

void Enemy::DestroyThis() {
    // A second call before the ship is actually removed would otherwise create a second explosion.
    if (gameObject().IsDestroyRequested()) return;
    if (explosionPSPrefab)
        scene().Instantiate(*explosionPSPrefab, transform().position(), engine::Identity(),
                            nullptr);
    scene().Destroy(gameObject());
}
