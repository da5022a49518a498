/*
 * Aims a gun model at an enemy and keeps it firing while that target exists. Each frame OnUpdate
 * takes one of several paths: without a target it asks SetTargetGun for one and turns the model
 * back to rest; with one it waits for range, then starts a timed turn whose completion starts
 * DoShooting and the per-frame tracking. canRotateToTarget_ and lookAtTarget_ carry that progress
 * between frames, while DoShooting reads the same target and unit count. A change of model has to
 * go through AdoptModel, because the aim, the point bullets fly to and the fire component all
 * depend on it.
 */
#include "game/combat/gun.h"

#include <cmath>

#include "engine/anim/tween.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/io/fields.h"
#include "game/combat/gun_fire_and_animation.h"
#include "game/data/game_config.h"

NB_DEFINE_COMPONENT(Gun, NB_METHOD(Gun, DoShooting))
NB_FIELDS(Gun, NB_FIELD(thisGun), NB_FIELD(inverseShotingRotation),
          NB_STATE_AS(targetWarObject_, "targetWarObject"),
          NB_STATE_AS(canRotateToTarget_, "canRotateToTarget"),
          NB_STATE_AS(lookAtTarget_, "lookAtTarget"), NB_STATE(shotDistance),
          NB_STATE(rotationTimer), NB_STATE(rotationKoef),
          NB_STATE_AS(startRotation_, "startRotation"), NB_STATE(rotationSpeed),
          NB_STATE_AS(shotingSpeed_, "shotingSpeed"), NB_STATE_AS(isShoting_, "isShoting"))

namespace {
engine::Quat YawRotation(float yawDegrees) {
    return engine::EulerToQuat({0.0f, yawDegrees, 0.0f});
}
} // namespace

void Gun::OnCreate() {
    WarObject::OnCreate();
    shotDistance = gameConfig->shotDistance;
    rotationSpeed = gameConfig->gunRotationToStartPositionSpeed;
    if (engine::GameObject* model = thisGun.Get()) {
        // The rest pose is kept relative to the gun, so it follows the ship as it turns. With the
        // gun at yaw 90 and the model at 120 this stores 30; once the gun stands at 180,
        // RotateToStartPosition brings the model to 210.
        startRotation_ = glm::conjugate(transform().rotation()) * model->transform().rotation();
        AdoptModel(*model);
    }
}

void Gun::AdoptModel(engine::GameObject& model) {
    // A turn still running belongs to the model being replaced and ends with it; the new model
    // takes over the aim without waiting for that turn's completion.
    if (aimTween_.IsActive()) {
        aimTween_.Kill();
        if (canRotateToTarget_) lookAtTarget_ = true;
    }
    thisGun = &model;
    warObjTransform_ = &model.transform();
    gunFireAndAnimation_ = model.GetComponent<GunFireAndAnimation>();
}

void Gun::OnUpdate() {
    // An empty gun neither looks for a target nor turns. A DoShooting routine already running is
    // not stopped by this return; it handles a count of 0 itself.
    if (unitNumber_ < 1) return;
    if (!targetWarObject_) {
        SetTargetGun();
        RotateToStartPosition();
        return;
    }
    if (!canRotateToTarget_) {
        CheckIfCanRotateToTarget();
        return;
    }
    if (lookAtTarget_) {
        if (engine::GameObject* model = thisGun.Get()) {
            engine::Transform& node = model->transform();
            const float step = rotationSpeed * 0.5f * time().deltaTime;
            node.SetRotation(
                engine::RotateTowards(node.rotation(), YawRotation(GetTargetRotationY()), step));
        }
    }
}

float Gun::DistanceToTarget() const {
    return engine::Distance(targetWarObject_->transform().position(), transform().position());
}

void Gun::CheckIfCanRotateToTarget() {
    // A target exactly at shotDistance is still out of range here.
    if (!(DistanceToTarget() < shotDistance)) {
        RotateToStartPosition();
        return;
    }
    // Set before the model is looked up, so the range check ends once it has succeeded and the
    // turn is started once.
    canRotateToTarget_ = true;
    engine::GameObject* model = thisGun.Get();
    if (!model) return;
    aimTween_.Kill();
    engine::Ref<Gun> self(this);
    aimTween_ =
        engine::RotateTo(model->transform(), YawRotation(GetTargetRotationY()), rotationTimer)
            .OnComplete([self] {
                if (Gun* gun = self.Get()) gun->OnCompleteRotation();
            });
}

float Gun::GetTargetRotationY() const {
    engine::Vec3 direction = targetWarObject_->transform().position() - transform().position();
    if (inverseShotingRotation) direction = -direction;
    if (direction.x == 0.0f && direction.z == 0.0f) return 0.0f;
    // Heading in the horizontal plane: 0 along +Z, 90 along +X, in [0, 360).
    float yaw = engine::Atan2(direction.x, direction.z) * (180.0f / 3.14159265358979f);
    // Atan2 gives negative angles for targets on the -X side: a target straight along -X yields
    // -90, which becomes 270. With inverseShotingRotation the direction was negated first, so the
    // same target gives 90.
    if (yaw < 0.0f) yaw += 360.0f;
    return yaw;
}

void Gun::OnCompleteRotation() {
    StartRoutine<&Gun::DoShooting>();
    lookAtTarget_ = true;
}

void Gun::RotateToStartPosition() {
    if (engine::GameObject* model = thisGun.Get()) {
        engine::Transform& node = model->transform();
        node.SetRotation(engine::RotateTowards(node.rotation(),
                                               transform().rotation() * startRotation_,
                                               rotationSpeed * time().deltaTime));
    }
    // Stopping the routine from outside skips its closing lines, so the animation and the flag are
    // reset here.
    if (isShoting_) {
        if (GunFireAndAnimation* fire = gunFireAndAnimation_.Get()) fire->StopShoting();
        StopRoutine<&Gun::DoShooting>();
        isShoting_ = false;
    }
}

engine::Routine Gun::DoShooting() {
    if (!targetWarObject_) co_return;
    if (DistanceToTarget() > shotDistance) co_return;
    isShoting_ = true;
    bool isShotingHere = true;
    if (GunFireAndAnimation* fire = gunFireAndAnimation_.Get()) fire->Shot(targetWarObject_.Get());
    // The target is read afresh on every pass: a target replaced meanwhile keeps the loop going.
    while (targetWarObject_) {
        // At 0 units the gun stays in the loop but holds its fire. If a hit takes it from 1 to 0
        // and 5 units then arrive, the branch below calls Shot again and firing resumes without a
        // new turn.
        if (unitNumber_ == 0) {
            if (GunFireAndAnimation* fire = gunFireAndAnimation_.Get()) fire->StopShoting();
            isShotingHere = false;
        } else if (!isShotingHere) {
            isShotingHere = true;
            if (GunFireAndAnimation* fire = gunFireAndAnimation_.Get())
                fire->Shot(targetWarObject_.Get());
        }
        co_await engine::NextFrame{};
    }
    if (GunFireAndAnimation* fire = gunFireAndAnimation_.Get()) fire->StopShoting();
    isShoting_ = false;
}
