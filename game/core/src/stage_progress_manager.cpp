/*
 * Keeps two registers for the battle, the player's guns and the enemy war objects, and finds
 * entries in them by lane. Other code adds and removes the entries; this class holds them as Ref,
 * whose object may be gone. The codec lets a state dump list the registers but refuses to load
 * them. ChangeWaterState passes the water state on as one of two events.
 */
#include "game/core/stage_progress_manager.h"

#include "engine/io/fields.h"
#include "game/combat/player_gun.h"
#include "game/combat/war_object.h"
#include "game/data/level_data.h"
#include "game/player/player.h"

namespace engine {
// A register is filled at run time: data cannot set it; the dump writes the path of each
// entry in registration order (null for one whose object is gone).
template <class T> struct FieldCodec<LaneRegister<T>> {
    // Fails whatever the reader holds, even an empty list, so no setter is ever produced.
    static Result<Setter<LaneRegister<T>>> Read(const JsonReader& r, ReadContext&) {
        return r.Error("this register is filled while the game runs and cannot be set in data");
    }
    static JsonOut Write(const LaneRegister<T>& v, const WriteContext& ctx) {
        JsonOut out = JsonOut::Array();
        // A lost object keeps its place in the output: three entries with the second gone give
        // path, null, path.
        for (const Ref<T>& entry : v.Entries()) {
            const T* item = entry.Get();
            out.Push(item ? JsonOut::String(ctx.PathOf(item->gameObject())) : JsonOut());
        }
        return out;
    }
};
} // namespace engine

NB_DEFINE_COMPONENT(StageProgressManager)

NB_FIELDS(StageProgressManager, NB_STATE_AS(player_, "Player"),
          NB_STATE_AS(playerGuns_, "playerGuns"), NB_STATE_AS(enemyWarObjects_, "enemyWarObjects"),
          NB_STATE(OnCheckpointActivate), NB_STATE(OnRunningUnitSpawn),
          NB_STATE(OnSlowDownWaterEvent), NB_STATE(OnNormalWaterEvent),
          NB_STATE(OnCheckpointActivated), NB_STATE(OnActivateMarkerEvent),
          NB_STATE(OnSpawnNewShipEvent))

void StageProgressManager::AddPlayerGun(engine::Ref<PlayerGun> playerGun) {
    playerGuns_.Add(std::move(playerGun));
}

PlayerGun* StageProgressManager::GetPlayerGun(GunPlacement gunPlacement) const {
    // Add is not told the lane; the lookup reads it from the gun itself through this function.
    return playerGuns_.Find(gunPlacement, [](const PlayerGun& g) { return g.playerGunPlacement; });
}

void StageProgressManager::RemovePlayerGun(const PlayerGun* playerGun) {
    playerGuns_.Remove(playerGun);
}

void StageProgressManager::AddWarObject(engine::Ref<WarObject> enemyWarObject) {
    enemyWarObjects_.Add(std::move(enemyWarObject));
}

WarObject* StageProgressManager::GetWarObject(GunPlacement gunPlacement) const {
    return enemyWarObjects_.Find(gunPlacement, [](const WarObject& w) { return w.gunPlacement(); });
}

void StageProgressManager::RemoveWarObject(const WarObject* enemyGun) {
    enemyWarObjects_.Remove(enemyGun);
}

void StageProgressManager::ChangeWaterState(WaterState waterState) {
    // The last state is not remembered here, so asking for slow twice fires the slow event twice.
    switch (waterState) {
    case WaterState::slow:
        OnSlowDownWaterEvent.Invoke();
        break;
    case WaterState::normal:
        OnNormalWaterEvent.Invoke();
        break;
    // A value outside the enumeration fires neither event.
    default:
        break;
    }
}
