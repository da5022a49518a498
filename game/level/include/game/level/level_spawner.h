#pragma once
// LevelSpawner: runs the waves of the level in play.
//
// The level builds it from its `levelSpawner` template on creation; the template also carries
// the scene points it works with: a spawn point and a target point per lane and the point where
// checkpoint lines are launched. Before its first frame it takes the registry, the level and
// the ship table from the game-wide statics and starts the first wave, or, when the level is
// resumed after a loss or a retry, shows the last passed checkpoint line moving away, drops the
// waves already passed and starts the next one.
//
// A wave tops up the player's base with its `playerUnits`, sets the water state and feeds each
// lane its ships one at a time: the first ship of every lane at once, the next ship of a lane as
// soon as the registry reports the previous one gone (OnSpawnNewShipEvent). Ships are created
// at their lane's spawn point, with the identity rotation, as its children, and sent toward the
// lane's target point. The spawner consumes the level's own lists: the head of the level's wave
// list is the running wave, each spawned entry leaves its lane list, and a wave leaves the list
// when its last ship is gone. Then a checkpoint line is launched, which starts the next wave
// when it reaches the ship, or, after the last wave, the level is won and OnCheckpointActivated
// is raised so the guns save their state.
//
// Data the level loader refuses is still handled without hanging: a kind with no ship template
// is skipped (the lane goes on with its next entry), a wave with nothing to spawn ends at once,
// a level with no wave left is won at once, and a lane report that matches no ship of the
// running wave (a second death report for the same ship, a report after the wave ended) is
// ignored. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/template.h"
#include "engine/core/transform.h"
#include "engine/io/field_table_fwd.h"
#include "engine/io/json_document.h"
#include "game/data/game_types.h"
#include "game/data/level_data.h"

class Level;
class StageProgressManager;

class LevelSpawner : public engine::Component {
    NB_COMPONENT(LevelSpawner, engine::Component)
    NB_FIELDS_FRIEND(LevelSpawner)
public:
    /// Where each lane's ships are created; each ship becomes a child of its spawn point.
    engine::Ref<engine::Transform> leftSpawnPoint;
    engine::Ref<engine::Transform> centerSpawnPoint;
    engine::Ref<engine::Transform> rightSpawnPoint;
    /// The point each lane's ships are sent toward.
    engine::Ref<engine::Transform> leftTargetPoint;
    engine::Ref<engine::Transform> centerTargetPoint;
    engine::Ref<engine::Transform> rightTargetPoint;
    /// Where checkpoint lines are created.
    engine::Ref<engine::Transform> spawnCheckpoint;
    /// The checkpoint line template (its root carries a Checkpoint).
    engine::TemplatePtr checkpointPrefab;

    /// Starts the wave at the head of the level's wave list: its units to the base, its water
    /// state, and the first ship of each lane (left, center, right). Called for the first wave
    /// of a scene and by a checkpoint line when it activates.
    void InitSubLevelSpawn();

    /// Ships of the running wave spawned and not gone yet.
    std::int32_t shipsAlive() const { return shipsAlive_; }
    /// Ships of the running wave alive in `lane` (0 or 1 in play).
    std::int32_t shipsAliveIn(GunPlacement lane) const;
    /// True from the start of a wave until its last ship is gone.
    bool isWaveRunning() const { return waveRunning_; }

    /// A spawner template names its seven points and a checkpoint line whose root carries a
    /// Checkpoint.
    static engine::Result<void> ValidateData(const LevelSpawner& spawner,
                                             const engine::JsonReader& fields);

protected:
    /// Takes the shared references and starts the level's waves.
    void OnStart() override;

private:
    void Init();
    void ProcessSpawning(GunPlacement gunPlacement);
    void TrySpawnNewShip(GunPlacement gunPlacement);
    void SpawnShip(std::vector<ShipSettings>& shipsToSpawn, engine::Transform* spawnPoint,
                   engine::Transform* targetPoint, GunPlacement gunPlacement);
    void ProcessNextSubLevel();
    void SpawnCheckpoint(bool isNewCheckpoint);
    void GetSubLevelShips();
    std::vector<ShipSettings>& GetLineShips(std::vector<ShipSettings>& shipSettings,
                                            GunPlacement gunPlacement);
    /// The running wave's list of `lane` (the level's own list), or an empty list between waves.
    std::vector<ShipSettings>& LaneShips(GunPlacement lane);
    /// The level's wave list, or null when the level is gone.
    std::vector<SubLevel>* SubLevels() const;
    void DeclareWin();

    engine::Ref<StageProgressManager> stageProgressManager;
    std::shared_ptr<const ShipData> shipData;
    /// The level whose `subLevels` the spawner consumes (the same list, not a copy).
    engine::Ref<Level> level_;
    bool waveRunning_ = false;
    // Missing data already logged (once per spawner, not once per ship or wave).
    bool reportedNoShipData_ = false;
    bool reportedNoCheckpoint_ = false;
    std::array<std::int32_t, 3> laneAlive_{};
    std::int32_t shipsAlive_ = 0;
    std::vector<ShipSettings> noShips_;
};

NB_DECLARE_FIELDS(LevelSpawner)
