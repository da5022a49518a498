/*
 * Moves one running unit from the base to its gun and hands over what it carries. OnCreate leaves
 * it switched off, and Activate stores the path, gun and load before switching it on. From then on
 * distance_ alone drives both position and heading, and every ending goes through Vanish.
 */
#include "game/player/unit.h"

#include <string>

#include "engine/anim/tween.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/io/app_services.h"
#include "engine/io/fields.h"
#include "game/combat/player_gun.h"
#include "game/core/audio_player.h"
#include "game/core/game_manager.h"
#include "game/data/game_config.h"

NB_DEFINE_COMPONENT(Unit)
NB_FIELDS(Unit, NB_FIELD(animator), NB_FIELD(arrivalClip), NB_STATE_AS(speed_, "speed"),
          NB_STATE_AS(distance_, "distance"), NB_STATE_AS(pathSpline_, "pathSpline"),
          NB_STATE_AS(playerGun_, "playerGun"), NB_STATE_AS(unitsToAdd_, "unitsToAdd"))

void Unit::OnCreate() {
    speed_ = GameManager::ConfigFor(*this).runningUnitSpeed;
    SetEnabled(false);
}

void Unit::Activate(engine::PathComponent* pathSpline, PlayerGun* playerGun, int unitsToAdd) {
    pathSpline_ = pathSpline;
    playerGun_ = playerGun;
    unitsToAdd_ = unitsToAdd;

    const GameConfig& config = GameManager::ConfigFor(*this);
    const float q = config.unitPunchAnimPower;
    engine::PunchScale(transform(), {q, q, q}, config.unitPunchAnimDuration, 10, 1);

    // One of three running animations, each equally likely.
    const int n = engine::App().RandomRange(1, 4);
    if (engine::Animator* a = animator.Get()) a->SetTrigger("Running" + std::to_string(n));

    // The gun may already be gone when a queued unit is created; the unit is still switched on, so
    // that its first update can remove it.
    if (playerGun) playerGun->AddRunningUnits();
    SetEnabled(true);
}

void Unit::OnUpdate() {
    engine::PathComponent* path = pathSpline_.Get();
    // Must come first: the move and rotate steps use pathSpline_ without checking it.
    if (!path || !playerGun_) {
        Vanish();
        return;
    }
    if (path->Length() <= distance_) {
        AddUnitToGun();
        return;
    }
    // May overshoot: on a path of length 10, 9.9 plus 0.2 gives 10.1. EndRule::Stop then holds the
    // unit at the end, and the next frame delivers.
    distance_ += speed_ * time().deltaTime;
    ProcessMove();
    ProcessRotate();
}

void Unit::ProcessMove() {
    const engine::Vec3 point = pathSpline_->PointAtDistance(distance_, engine::EndRule::Stop);
    const engine::Vec3 now = transform().position();
    transform().SetPosition({point.x, now.y, point.z});
}

void Unit::ProcessRotate() {
    const engine::Quat heading = pathSpline_->RotationAtDistance(distance_, engine::EndRule::Stop);
    const float yaw = engine::QuatToEuler(heading).y;
    transform().SetRotation(engine::EulerToQuat({0, yaw, 0}));
}

void Unit::AddUnitToGun() {
    if (PlayerGun* gun = playerGun_.Get()) {
        gun->AddUnits(unitsToAdd_);
        if (!arrivalClip.asset.empty())
            if (AudioPlayer* player = GameManager::audioPlayer()) player->Play(arrivalClip);
    }
    Vanish();
}

void Unit::Vanish() {
    // Switched off before the destroy request, so OnUpdate cannot deliver the units a second time
    // if the object outlives this call.
    SetEnabled(false);
    scene().Destroy(gameObject());
}
