/*
 * Runs a level's waves from first to last. OnStart finds the shared managers and the level, and
 * Init skips the waves already passed before InitSubLevelSpawn starts the front one. Each lane has
 * at most one ship out; when it is reported gone, TrySpawnNewShip sends the lane's next, and once
 * no ship is left the wave is erased and a checkpoint line or the win follows. The level's own
 * subLevels list serves as the queue, so the front entry is the current wave and spawned ships are
 * erased from it.
 */
#include "game/level/level_spawner.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/io/fields.h"
#include "engine/io/log.h"
#include "game/core/game_manager.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/data/game_config.h"
#include "game/data/template_field_check.h"
#include "game/enemies/enemy.h"
#include "game/level/checkpoint.h"
#include "game/level/level.h"
#include "game/player/player.h"
#include "game/player/player_ship_base.h"

NB_DEFINE_COMPONENT(LevelSpawner)
NB_FIELDS(LevelSpawner, NB_FIELD(leftSpawnPoint), NB_FIELD(centerSpawnPoint),
          NB_FIELD(rightSpawnPoint), NB_FIELD(leftTargetPoint), NB_FIELD(centerTargetPoint),
          NB_FIELD(rightTargetPoint), NB_FIELD(spawnCheckpoint), NB_FIELD(checkpointPrefab),
          NB_STATE_AS(shipsAlive_, "shipsAlive"))

namespace {

// The enum value is used directly as an index into laneAlive_, so a value from outside must pass
// IsLane first, as in shipsAliveIn.
std::size_t LaneIndex(GunPlacement lane) {
    return static_cast<std::size_t>(lane);
}

bool IsLane(GunPlacement lane) {
    return lane == GunPlacement::left || lane == GunPlacement::center ||
           lane == GunPlacement::right;
}

std::vector<ShipSettings>& LaneList(SubLevel& wave, GunPlacement lane) {
    switch (lane) {
    case GunPlacement::left:
        return wave.lineLeft.ships;
    case GunPlacement::center:
        return wave.lineCenter.ships;
    case GunPlacement::right:
        break;
    }
    return wave.lineRight.ships;
}

} // namespace

std::int32_t LevelSpawner::shipsAliveIn(GunPlacement lane) const {
    // An unknown lane counts as having no ships, which makes TrySpawnNewShip ignore a report for
    // it.
    return IsLane(lane) ? laneAlive_[LaneIndex(lane)] : 0;
}

void LevelSpawner::OnStart() {
    stageProgressManager = GameManager::stageProgressManager();
    level_ = GameManager::level();
    shipData = GameManager::ConfigFor(*this).shipData;
    // A spawner template built outside a booted game (tools, asset tests) has nothing to run.
    if (!stageProgressManager || !level_) return;
    Init();
}

void LevelSpawner::Init() {
    // Subscribed before any ship is spawned, so no report from the first wave can be missed.
    stageProgressManager->OnSpawnNewShipEvent.AddListener(this, &LevelSpawner::TrySpawnNewShip);
    std::vector<SubLevel>& subLevels = level_->subLevels;
    if (GameManager::currentCheckpoint > 0 && !subLevels.empty()) {
        // Passing false marks the line as one already reached. SpawnCheckpoint then does not start
        // a wave itself if the line is missing; the call at the end of Init does that.
        SpawnCheckpoint(false);
        // The last wave has no checkpoint line, so at most all waves but the last are passed;
        // a larger count (a level changed under a resumed attempt) replays the last wave.
        const std::size_t passed = std::min<std::size_t>(
            static_cast<std::size_t>(GameManager::currentCheckpoint), subLevels.size() - 1);
        // With five waves and checkpoint 2, min(2, 4) erases two waves and the third starts. With
        // three waves and checkpoint 7, min(7, 2) also erases two and leaves the last.
        subLevels.erase(subLevels.begin(), subLevels.begin() + static_cast<std::ptrdiff_t>(passed));
    }
    InitSubLevelSpawn();
}

// Goes through the level reference each time, so callers get null instead of a stale list once the
// level is gone.
std::vector<SubLevel>* LevelSpawner::SubLevels() const {
    Level* level = level_.Get();
    return level ? &level->subLevels : nullptr;
}

void LevelSpawner::InitSubLevelSpawn() {
    std::vector<SubLevel>* subLevels = SubLevels();
    if (!subLevels || subLevels->empty()) {
        engine::Log::Error("LevelSpawner: the level has no wave left to start; the level counts "
                           "as won. Give every level at least one wave in subLevels");
        // Cleared before the win is declared, so late ship reports are ignored.
        waveRunning_ = false;
        DeclareWin();
        return;
    }
    const SubLevel& wave = subLevels->front();
    // Units and water state are applied before the first ship spawns. A missing player or base
    // skips only the units; the water still changes.
    if (StageProgressManager* progress = stageProgressManager.Get()) {
        if (Player* player = progress->Player())
            if (PlayerShipBase* base = player->playerShipBase.Get())
                base->AddUnitsToBase(wave.playerUnits);
        progress->ChangeWaterState(wave.waterState);
    }
    shipsAlive_ = 0;
    laneAlive_ = {};
    // Must be set before the lanes are processed, because LaneShips hands out an empty list while
    // no wave runs. The counters are reset first, as the spawns below add to them.
    waveRunning_ = true;
    // Has to run before spawning: each ship receives a copy of its entry, and that copy must
    // already carry its lane.
    GetSubLevelShips();
    ProcessSpawning(GunPlacement::left);
    ProcessSpawning(GunPlacement::center);
    ProcessSpawning(GunPlacement::right);
    // A wave with nothing to spawn (every entry empty or of a kind without a template) would
    // otherwise wait forever for a ship to go.
    if (waveRunning_ && shipsAlive_ <= 0) ProcessNextSubLevel();
}

void LevelSpawner::GetSubLevelShips() {
    SubLevel& wave = SubLevels()->front();
    GetLineShips(wave.lineLeft.ships, GunPlacement::left);
    GetLineShips(wave.lineCenter.ships, GunPlacement::center);
    GetLineShips(wave.lineRight.ships, GunPlacement::right);
}

std::vector<ShipSettings>& LevelSpawner::GetLineShips(std::vector<ShipSettings>& shipSettings,
                                                      GunPlacement gunPlacement) {
    // Overwrites the lane stored in each entry: the list an entry stands in decides its lane. The
    // list is changed in place and returned by reference.
    for (ShipSettings& entry : shipSettings)
        entry.gunPlacement = gunPlacement;
    return shipSettings;
}

std::vector<ShipSettings>& LevelSpawner::LaneShips(GunPlacement lane) {
    std::vector<SubLevel>* subLevels = SubLevels();
    if (!waveRunning_ || !subLevels || subLevels->empty()) {
        // noShips_ is handed out as a modifiable reference, so it is emptied each time in case an
        // earlier caller added to it.
        noShips_.clear();
        return noShips_;
    }
    return LaneList(subLevels->front(), lane);
}

void LevelSpawner::ProcessSpawning(GunPlacement gunPlacement) {
    std::vector<ShipSettings>& ships = LaneShips(gunPlacement);
    // A lane that has run out of entries spawns nothing, and its alive count simply stays as it
    // is.
    if (ships.empty()) return;
    switch (gunPlacement) {
    case GunPlacement::left:
        SpawnShip(ships, leftSpawnPoint.Get(), leftTargetPoint.Get(), gunPlacement);
        break;
    case GunPlacement::center:
        SpawnShip(ships, centerSpawnPoint.Get(), centerTargetPoint.Get(), gunPlacement);
        break;
    case GunPlacement::right:
        SpawnShip(ships, rightSpawnPoint.Get(), rightTargetPoint.Get(), gunPlacement);
        break;
    }
}

void LevelSpawner::SpawnShip(std::vector<ShipSettings>& shipsToSpawn, engine::Transform* spawnPoint,
                             engine::Transform* targetPoint, GunPlacement gunPlacement) {
    // Entries whose kind has no template are dropped (GetShip logs the missing container) and
    // the lane goes on with its next entry, so such an entry never holds its wave open.
    while (!shipsToSpawn.empty()) {
        // A copy, since the entry is erased from the list below while the marker event and
        // ActivateShip still need its values.
        const ShipSettings entry = shipsToSpawn.front();
        engine::TemplatePtr shipTemplate = shipData ? shipData->GetShip(entry.ship) : nullptr;
        if (!shipTemplate) {
            if (!shipData && !reportedNoShipData_)
                engine::Log::Error("LevelSpawner: the configuration has no shipData; no ship "
                                   "can be spawned");
            // Limits the message to one per spawner. Without shipData every entry takes this
            // branch, so the loop empties the whole lane.
            reportedNoShipData_ = reportedNoShipData_ || !shipData;
            shipsToSpawn.erase(shipsToSpawn.begin());
            continue;
        }
        // Counted before the ship exists, so a report raised while it is being set up finds a
        // count above zero and is not discarded.
        shipsAlive_ += 1;
        laneAlive_[LaneIndex(gunPlacement)] += 1;
        // Without a spawn point the ship appears at the world origin and has no parent.
        const engine::Vec3 at = spawnPoint ? spawnPoint->position() : engine::Vec3{0, 0, 0};
        engine::GameObject& ship =
            scene().Instantiate(*shipTemplate, at, engine::Quat{1, 0, 0, 0}, spawnPoint);
        Enemy* enemy = ship.GetComponent<Enemy>();
        // The marker event is raised before the ship is activated, with the same entry that the
        // ship gets.
        if (StageProgressManager* progress = stageProgressManager.Get())
            progress->OnActivateMarkerEvent.Invoke(entry);
        if (enemy) {
            enemy->ActivateShip(targetPoint, entry);
        } else {
            engine::Log::Error("LevelSpawner: the ship template \"" + shipTemplate->source +
                               "\" has no Enemy component on its root; the ship stays idle");
        }
        shipsToSpawn.erase(shipsToSpawn.begin());
        // Only one ship leaves per call; the lane's next waits until this one is reported gone.
        return;
    }
}

void LevelSpawner::TrySpawnNewShip(GunPlacement gunPlacement) {
    // Only a ship of the running wave still alive in that lane can be gone; anything else (a
    // second report for the same ship, a report between waves) must not end a wave early or
    // drop waves.
    if (!waveRunning_ || shipsAliveIn(gunPlacement) <= 0) return;
    laneAlive_[LaneIndex(gunPlacement)] -= 1;
    shipsAlive_ -= 1;
    // The replacement is spawned before the wave is tested for its end. With two entries in a
    // single lane, the first loss takes the count from 1 to 0 and back to 1, so the wave goes on;
    // the second leaves it at 0 and ends it.
    ProcessSpawning(gunPlacement);
    if (shipsAlive_ <= 0) ProcessNextSubLevel();
}

void LevelSpawner::ProcessNextSubLevel() {
    // Cleared first, so reports arriving between waves are ignored until InitSubLevelSpawn sets it
    // again.
    waveRunning_ = false;
    std::vector<SubLevel>* subLevels = SubLevels();
    if (subLevels && !subLevels->empty()) subLevels->erase(subLevels->begin());
    if (subLevels && !subLevels->empty()) {
        SpawnCheckpoint(true);
        return;
    }
    DeclareWin();
}

void LevelSpawner::DeclareWin() {
    // The win is reported before the checkpoint event, so listeners of that event run after
    // WinGame. Either manager may be missing without stopping the other call.
    if (StageManager* stageManager = GameManager::stageManager()) stageManager->WinGame();
    if (StageProgressManager* progress = stageProgressManager.Get())
        progress->OnCheckpointActivated.Invoke();
}

void LevelSpawner::SpawnCheckpoint(bool isNewCheckpoint) {
    Checkpoint* line = nullptr;
    if (checkpointPrefab) {
        const engine::Vec3 at =
            spawnCheckpoint ? spawnCheckpoint->position() : engine::Vec3{0, 0, 0};
        engine::GameObject& object =
            scene().Instantiate(*checkpointPrefab, at, engine::Quat{1, 0, 0, 0}, nullptr);
        line = object.GetComponent<Checkpoint>();
        // An object without a Checkpoint cannot serve as the line, so it is removed instead of
        // staying in the scene.
        if (!line) scene().Destroy(object);
    }
    if (line) {
        line->Activate(this, isNewCheckpoint);
        return;
    }
    if (!reportedNoCheckpoint_)
        engine::Log::Error("LevelSpawner: checkpointPrefab is missing or has no Checkpoint on "
                           "its root; give the spawner template a checkpoint line template");
    reportedNoCheckpoint_ = true;
    // Without a line nothing would ever start the next wave: start it now.
    if (isNewCheckpoint) InitSubLevelSpawn();
}

engine::Result<void> LevelSpawner::ValidateData(const LevelSpawner& spawner,
                                                const engine::JsonReader& fields) {
    static constexpr const char* kPoints[] = {
        "leftSpawnPoint",    "centerSpawnPoint", "rightSpawnPoint", "leftTargetPoint",
        "centerTargetPoint", "rightTargetPoint", "spawnCheckpoint"};
    // Tests the document rather than the spawner's references: a point must be present and not
    // null. Whether its path leads to an object is not decided here.
    for (const char* name : kPoints) {
        engine::JsonReader point = fields.Field(name);
        if (!point.IsPresent() || point.Value()->IsNull())
            return fields.Error(std::string("the spawner names no ") + name +
                                "; give it the path of that point in the template");
    }
    return CheckTemplateField<Checkpoint>(spawner.checkpointPrefab, fields, "checkpointPrefab",
                                          "the spawner", "the checkpoint line template");
}
