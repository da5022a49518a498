#pragma once
// StageProgressManager: the meeting point of the battle in the current scene.
//
// The game manager creates it at boot on the object "StageProgressManager" (one per scene
// load). It keeps three registers: the player ship, the player's guns and the enemy war
// objects (enemy guns and shields), and answers lookups by lane: the first registered object
// of the lane, in registration order, or none. A player gun's lane is its playerGunPlacement,
// an enemy war object's its gunPlacement(), read at lookup time. Registered objects leave (the
// Remove calls) before they are destroyed; the registers hold Refs, so one that is destroyed
// while still registered is skipped rather than handed out. The registry decides nothing:
// emptying a register raises nothing.
//
// It also owns the stage events that connect the spawner, the checkpoints, the water, the HUD
// and the guns. Listeners run in subscription order; a listener whose object is gone is
// skipped. Main thread only.

#include <cstddef>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/io/field_table_fwd.h"
#include "game/core/lane_register.h"
#include "game/data/game_types.h"

class Player;
class PlayerGun;
class WarObject;
struct ShipSettings;

class StageProgressManager : public engine::Component {
    NB_COMPONENT(StageProgressManager, engine::Component)
    NB_FIELDS_FRIEND(StageProgressManager)
public:
    /// An enemy ship has just been spawned: the data entry of the ship (its gunPlacement is
    /// the ship's lane).
    using ActivateMarkerEvent = engine::ListenerEvent<const ShipSettings&>;
    /// An enemy ship of a lane is gone.
    using SpawnNewShipEvent = engine::ListenerEvent<GunPlacement>;

    /// The player ship, or null when none registered (or it is gone).
    ::Player* Player() const { return player_.Get(); }
    /// Registers the player ship (the player ship calls it on creation).
    void SetPlayer(engine::Ref<::Player> player) { player_ = std::move(player); }

    /// Appends a player gun to the register (each gun on creation).
    void AddPlayerGun(engine::Ref<PlayerGun> playerGun);
    /// The first registered player gun of `gunPlacement`, or null.
    PlayerGun* GetPlayerGun(GunPlacement gunPlacement) const;
    /// Removes the first occurrence of `playerGun`; nothing else happens.
    void RemovePlayerGun(const PlayerGun* playerGun);

    /// Appends an enemy war object (enemy guns and shields on creation).
    void AddWarObject(engine::Ref<WarObject> enemyWarObject);
    /// The first registered enemy war object of `gunPlacement`, or null.
    WarObject* GetWarObject(GunPlacement gunPlacement) const;
    /// Removes the first occurrence of `enemyGun`; nothing else happens.
    void RemoveWarObject(const WarObject* enemyGun);

    /// slow raises OnSlowDownWaterEvent, normal raises OnNormalWaterEvent, any other value
    /// nothing.
    void ChangeWaterState(WaterState waterState);

    /// The registered player guns and enemy war objects, in registration order.
    const LaneRegister<PlayerGun>& playerGuns() const { return playerGuns_; }
    const LaneRegister<WarObject>& enemyWarObjects() const { return enemyWarObjects_; }

    /// A new checkpoint line has been launched toward the ship.
    engine::ListenerEvent<> OnCheckpointActivate;
    /// A running unit has left the base.
    engine::ListenerEvent<> OnRunningUnitSpawn;
    /// The water must slow down.
    engine::ListenerEvent<> OnSlowDownWaterEvent;
    /// The water must return to its normal speed.
    engine::ListenerEvent<> OnNormalWaterEvent;
    /// A wave has been completed (a checkpoint line reached the ship, or the last wave ended).
    engine::ListenerEvent<> OnCheckpointActivated;
    /// An enemy ship has just been spawned (before it is activated).
    ActivateMarkerEvent OnActivateMarkerEvent;
    /// An enemy ship of a lane is gone (raised before its war object leaves the register).
    SpawnNewShipEvent OnSpawnNewShipEvent;

private:
    engine::Ref<::Player> player_;
    LaneRegister<PlayerGun> playerGuns_;
    LaneRegister<WarObject> enemyWarObjects_;
};

NB_DECLARE_FIELDS(StageProgressManager)
