/*
 * Sails a ship to its lane's target point and turns it to a fixed heading when the player's gun
 * comes into range. The ship is tied to a child gun: range is measured from the gun's transform,
 * and the gun's destruction event destroys the ship. ActivateShip gives that gun the ship's hit
 * points and lane, after which the base update drives the approach and calls OnTargetInRadius.
 */
#include "game/enemies/enemy_distance.h"

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/io/fields.h"
#include "game/data/game_config.h"
#include "game/data/level_data.h"
#include "game/enemies/enemy_gun.h"

NB_DEFINE_COMPONENT(EnemyDistance)
NB_FIELDS(EnemyDistance, NB_FIELD(enemyGun), NB_FIELD(startRotationToGuns))

void EnemyDistance::OnCreate() {
    // Must run first: it sets gameConfig, which is dereferenced below.
    Enemy::OnCreate();
    if (EnemyGun* gun = enemyGun.Get()) {
        gun->OnDestroyGunEvent.AddListener(*this, [this] { DestroyThis(); });
        thisTransform_ = &gun->transform();
    }
    minSpeed_ = gameConfig->enemyDistanceMinSpeed;
    speedDecreasingMult = gameConfig->enemyDistanceSpeedDecreasingMult;
}

void EnemyDistance::ActivateShip(engine::Transform* targetPoint, const ShipSettings& settings) {
    Enemy::ActivateShip(targetPoint, settings);
    targetPoint_ = targetPoint;
    if (EnemyGun* gun = enemyGun.Get()) {
        gun->AddUnits(settings.HP);
        gun->SetGunPlacement(settings.gunPlacement);
    }
}

void EnemyDistance::SetStartRotation(GunPlacement gunPlacement) {
    engine::Transform& node = transform();
    if (startRotationToGuns) {
        if (engine::Transform* gun = targetGunTransform_.Get()) {
            const engine::Vec3 direction = gun->position() - node.position();
            // A zero-length direction gives no heading, so a ship standing exactly on the gun
            // keeps its rotation.
            if (engine::Distance(gun->position(), node.position()) > 0)
                node.SetRotation(engine::LookRotation(direction));
        }
    } else if (gameConfig) {
        // Side lanes get mirrored yaw: with 30 configured, left starts at 30 and right at -30.
        const float angle = gameConfig->sideShipsStartAngle;
        switch (gunPlacement) {
        case GunPlacement::left:
            node.SetRotation(engine::EulerToQuat({0, angle, 0}));
            break;
        case GunPlacement::right:
            node.SetRotation(engine::EulerToQuat({0, -angle, 0}));
            break;
        default:
            node.SetRotation(engine::Identity());
            break;
        }
    }
    StartShipWaterShaking();
}

void EnemyDistance::OnTargetInRadius() {
    Enemy::OnTargetInRadius();
    // The turn time is inverse to the speed: a multiplier of 6 at speed 3 gives a duration of 2.
    // When the base update calls this, speed_ has not been braked yet.
    const engine::Quat heading =
        startRotationToGuns ? engine::EulerToQuat({0, 180, 0}) : engine::Identity();
    // A ship at rest has no finite turn time; it takes its heading at once.
    const float duration =
        speed_ > 0 && gameConfig ? gameConfig->shipsToIdentityAngleSpeedMult / speed_ : 0.0f;
    // The earlier turn is stopped first so that two tweens do not drive the same rotation.
    turnTween_.Kill();
    turnTween_ = engine::LocalRotateTo(transform(), heading, duration);
}
