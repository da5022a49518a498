#pragma once
// EnemyGun: the gun of a distance ship, aimed at the player's gun of its lane.
//
// It runs the whole targeting and shooting loop of Gun. Its aiming turn lasts
// GameConfig::enemyStartShotDelay seconds, and when that turn starts it copies the pace
// (`shotingSpeed`) of the player's gun it faces: the enemy fires as fast as that gun did at
// that moment, and a player's gun that grows later does not speed it up. Its unit count is the
// ship's hit points, given by the ship's activation together with its lane. At zero or below it
// dies: it tells the spawner that its lane's ship is gone (OnSpawnNewShipEvent), leaves the
// registry and raises OnDestroyGunEvent, on which its ship explodes. Hits that arrive after the
// fatal one, before the ship is gone, are ignored.

#include "engine/core/event.h"
#include "game/combat/gun.h"

class EnemyGun : public Gun {
    NB_COMPONENT(EnemyGun, Gun)
    NB_FIELDS_FRIEND(EnemyGun)
public:
    /// Raised once, when the gun dies; its ship's DestroyThis listens.
    engine::ListenerEvent<> OnDestroyGunEvent;

    /// Sets the lane (the ship's activation calls it right after adding the units).
    void SetGunPlacement(GunPlacement gunPlacement) { gunPlacement_ = gunPlacement; }
    /// A hit: at zero or below the spawner is told, the gun leaves the registry and the ship
    /// explodes.
    void MinusHP(int damage) override;

    /// The player's gun whose pace was copied, or null before the aiming turn.
    Gun* targetGun() const { return targetGun_.Get(); }
    /// The gun has died (later hits are ignored).
    bool isDead() const { return isDead_; }

protected:
    /// Gun's step, registration as an enemy war object and the enemy aiming time.
    void OnCreate() override;
    /// Gun's range check; when the aiming turn starts, copies the target gun's pace.
    void CheckIfCanRotateToTarget() override;
    /// Takes the player's gun of this gun's lane, or none.
    void SetTargetGun() override;

private:
    engine::Ref<Gun> targetGun_;
    bool isDead_ = false;
};

NB_DECLARE_FIELDS(EnemyGun)
