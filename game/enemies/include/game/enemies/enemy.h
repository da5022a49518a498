#pragma once
// Enemy: the base of every enemy ship (a distance ship or a ramming ship).
//
// The level spawner creates a ship from its template as a child of a lane's spawn point and
// calls ActivateShip with the lane's target point and the ship's data entry. Activation sets the
// speed, looks up the player's gun of the lane, turns the ship to its start orientation, starts
// the endless rocking on the water and schedules "EnableMovingDelayed" after the entry's start
// delay; until then the ship's per-frame update is off. Once moving, each frame the ship steps
// toward `targetPoint` (world units per second, never overshooting) and measures from its
// measuring node (its gun's or its shield's node) to the player's gun: strictly closer than
// GameConfig::shotDistance it raises OnTargetInRadiusEvent once and from the next frame on
// slows down, by `speedDecreasingMult` of its speed per second, to the floor `minSpeed`.
// The ship itself has no hit points: its war object has, and its death calls DestroyThis.
//
// The type is abstract (its constructor is protected): only the two variants are placed.

#include "engine/anim/tween.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/template.h"
#include "engine/core/transform.h"
#include "engine/io/field_table_fwd.h"
#include "game/data/game_types.h"

class GameConfig;
struct ShipSettings;

class Enemy : public engine::Component {
    NB_COMPONENT(Enemy, engine::Component)
    NB_FIELDS_FRIEND(Enemy)
public:
    /// The explosion created where the ship stands when DestroyThis removes it.
    engine::TemplatePtr explosionPSPrefab;
    /// Raised once, when the player's gun first comes within shot distance; listeners run
    /// before the ship counts as engaged.
    engine::ListenerEvent<> OnTargetInRadiusEvent;

    /// Starts the ship: speed, target gun, start orientation and rocking, and the delayed start
    /// after `settings.startDelay` seconds. `targetPoint` is the lane's target point (owned by the
    /// spawner's scene objects); each variant decides what it sails toward.
    virtual void ActivateShip(engine::Transform* targetPoint, const ShipSettings& settings);
    /// Switches the per-frame update on; called by name after the start delay.
    void EnableMovingDelayed();

    /// Current sailing speed in world units per second.
    float speed() const { return speed_; }
    /// Floor of the slow-down, world units per second.
    float minSpeed() const { return minSpeed_; }
    /// The player's gun has come within shot distance (set once, never cleared).
    bool isTargetInRadius() const { return isTargetInRadius_; }
    /// The node the ship sails toward, or null.
    engine::Transform* targetPoint() const { return targetPoint_.Get(); }
    /// The node of the player's gun of the ship's lane, or null.
    engine::Transform* targetGunTransform() const { return targetGunTransform_.Get(); }
    /// The ship's measuring node (its gun's or its shield's node), or null.
    engine::Transform* measuringTransform() const { return thisTransform_.Get(); }

protected:
    Enemy() = default;
    /// Caches the configuration; the variants call it first.
    void OnCreate() override;
    /// Switches the per-frame update off until the start delay has passed.
    void OnStart() override;
    /// Move, then slow down (engaged) or measure (approaching).
    void OnUpdate() override;

    /// Raises OnTargetInRadiusEvent, then marks the ship as engaged.
    virtual void OnTargetInRadius();
    /// The start orientation for `gunPlacement`; the base only starts the rocking.
    virtual void SetStartRotation(GunPlacement gunPlacement);

    /// Starts the endless rocking with the enemy values of the configuration; an axis whose
    /// duration is not positive keeps its tilt and does not swing.
    void StartShipWaterShaking();
    /// Creates the explosion at the ship's position and destroys the ship with its children.
    void DestroyThis();

    float speed_ = 0;
    float minSpeed_ = 0;
    float speedDecreasingMult = 0;
    bool isTargetInRadius_ = false;
    /// The published configuration; owned by the game-wide statics, lives for the run.
    const GameConfig* gameConfig = nullptr;
    engine::Ref<engine::Transform> targetPoint_;
    engine::Ref<engine::Transform> targetGunTransform_;
    engine::Ref<engine::Transform> thisTransform_;

private:
    engine::Sequence rollSequence_;
    engine::Sequence pitchSequence_;
};

NB_DECLARE_FIELDS(Enemy)
