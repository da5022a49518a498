#pragma once
// EnemyDistance: an enemy ship that sails to its lane's target point and shoots from there.
//
// Its measuring node is its gun's node. Start orientation: with `startRotationToGuns` the ship
// faces the player's gun of its lane (its +Z toward it); without, a side ship starts turned
// by GameConfig::sideShipsStartAngle degrees of yaw (left +, right -) and a centre ship at
// identity. When the gun comes within shot distance the ship turns, relative to the lane's
// spawn point it is a child of, to a local yaw of 180 degrees (with `startRotationToGuns`) or
// to identity, over GameConfig::shipsToIdentityAngleSpeedMult / speed seconds (a ship with no
// speed turns at once), and slows down to GameConfig::enemyDistanceMinSpeed. The gun's death
// destroys the ship with an explosion.

#include "engine/anim/tween.h"
#include "game/enemies/enemy.h"

class EnemyGun;

class EnemyDistance : public Enemy {
    NB_COMPONENT(EnemyDistance, Enemy)
    NB_FIELDS_FRIEND(EnemyDistance)
public:
    /// The ship's gun, a child object of the ship; set in the scene editor.
    engine::Ref<EnemyGun> enemyGun;
    /// Start facing the player's gun and turn to a local yaw of 180 when engaged.
    bool startRotationToGuns = false;

    /// The base activation, then the lane's target point, the gun's units (`settings.HP`) and
    /// lane.
    void ActivateShip(engine::Transform* targetPoint, const ShipSettings& settings) override;

protected:
    /// Enemy's step, the gun's death subscription, the distance ship's speeds, the gun's node
    /// as the measuring node.
    void OnCreate() override;
    /// Raises the event and starts the engaged turn.
    void OnTargetInRadius() override;
    /// The start orientation for the lane, then the rocking.
    void SetStartRotation(GunPlacement gunPlacement) override;

private:
    engine::Tween turnTween_;
};

NB_DECLARE_FIELDS(EnemyDistance)
