#pragma once
// EnemySuicide: an enemy ship that rams the player's gun of its lane.
//
// It ignores the lane's target point and sails at the player's gun itself, facing it (its +Z
// toward the gun) from the start; its measuring node is its shield's node. Once within shot
// distance it slows down to GameConfig::enemySuicideMinSpeed, and from then on, every frame,
// when its shield is strictly closer to the gun than GameConfig::enemySuicideBoomDistance (plus
// GameConfig::enemySuicideSideAdditionalDistance in the left and right lanes) it rams: the gun
// takes one more unit of damage than it holds, so it is destroyed and the level is lost, and
// the ship disappears without an explosion of its own and without reporting its loss. If the
// shield is shot down first, the ship explodes like any other. Without a player's gun in its
// lane the ship stays where it was spawned.

#include "game/enemies/enemy.h"

class EnemyShield;

class EnemySuicide : public Enemy {
    NB_COMPONENT(EnemySuicide, Enemy)
    NB_FIELDS_FRIEND(EnemySuicide)
public:
    /// The ship's shield, a child object of the ship; set in the scene editor.
    engine::Ref<EnemyShield> shield;

    /// The base activation, then the player's gun as the target point, the shield's units
    /// (`settings.HP`) and lane, and the side lanes' extra ramming distance.
    void ActivateShip(engine::Transform* targetPoint, const ShipSettings& settings) override;

    /// Extra ramming distance in world units (non-zero in the side lanes).
    float additionalBoomDistance() const { return additionalBoomDistance_; }

protected:
    /// Enemy's step, the shield's death subscription, the suicide ship's speeds, the shield's
    /// node as the measuring node.
    void OnCreate() override;
    /// Enemy's step, then the ramming test once engaged.
    void OnUpdate() override;
    /// Faces the player's gun, then the rocking.
    void SetStartRotation(GunPlacement gunPlacement) override;

private:
    void Boom();
    void SetAdditionalDistance(GunPlacement gunPlacement);

    float additionalBoomDistance_ = 0;
};

NB_DECLARE_FIELDS(EnemySuicide)
