#pragma once
// A small battle for the wave tests, built in code and stepped at a fixed 1/60 s: a game
// manager in test mode whose level (waves given by the test) builds a code-made spawner (lane
// points as in the shipped spawner, a checkpoint line with a sprite), a player ship with its
// base and three bare guns, and a ship table whose kinds map to a stand-in enemy that
// records its activation and is sunk by the test. A journal records the stage events in order.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/core/template.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/io/log.h"
#include "game/combat/player_gun.h"
#include "game/data/game_config.h"
#include "game/data/level_data.h"
#include "game/enemies/enemy.h"
#include "game/level/checkpoint.h"
#include "game/level/level.h"
#include "game/level/level_spawner.h"
#include "game/player/player_ship_base.h"

class StageManager;
class StageProgressManager;

namespace wavetest {

/// Stands in for an enemy ship: remembers what the spawner handed it.
class TestEnemy : public Enemy {
    NB_COMPONENT(TestEnemy, Enemy)
public:
    void ActivateShip(engine::Transform* targetPoint, const ShipSettings& settings) override;

    int activations = 0;
    engine::Ref<engine::Transform> target;
    ShipSettings entry;
    /// Live ships in the scene when it was activated (itself included).
    int shipsAtActivation = 0;
};

/// A ship entry of `kind` (HP 5, the stock delay and speed); its authored lane is `authored`.
ShipSettings Ship(ShipData::Ships kind = ShipData::Ships::Ship_1,
                  GunPlacement authored = GunPlacement::left);
/// A wave with `left`, `center` and `right` ships of kind Ship_1 and `units` for the base.
SubLevel Wave(int left, int center, int right, int units = 0,
              WaterState water = WaterState::normal);

class WaveTest : public ::testing::Test {
protected:
    WaveTest();

    /// Boots a level of `waves` with the player ship; the spawner starts in the next frame.
    void Build(const std::vector<SubLevel>& waves);

    void Steps(int frames) { rt.Run(static_cast<uint64_t>(frames)); }
    /// Live stand-in ships (destruction not requested), in creation order.
    std::vector<TestEnemy*> Ships();
    /// Live stand-in ships of `lane`.
    std::vector<TestEnemy*> ShipsIn(GunPlacement lane);
    /// Sinks `ship` the way its war object's death does: reports its lane gone, then removes it.
    void Sink(TestEnemy& ship);
    /// Sinks the live ship of `lane` (there must be one).
    void SinkLane(GunPlacement lane);
    /// Live checkpoint lines.
    std::vector<Checkpoint*> Lines();
    /// Frames stepped until a live line has activated (at most `maxFrames`).
    int StepUntilLineActivates(int maxFrames = 600);
    /// Waves left in the level's list.
    std::size_t WavesLeft() const { return level->subLevels.size(); }

    engine::LogCapture log;
    engine::Runtime rt;
    std::shared_ptr<GameConfig> config = std::make_shared<GameConfig>();
    std::shared_ptr<ShipData> shipTable = std::make_shared<ShipData>();
    engine::TemplatePtr shipTemplate;
    engine::TemplatePtr lineTemplate;
    engine::TemplatePtr spawnerTemplate;
    StageManager* stage = nullptr;
    StageProgressManager* progress = nullptr;
    Level* level = nullptr;
    LevelSpawner* spawner = nullptr;
    PlayerShipBase* base = nullptr;
    PlayerGun* guns[3] = {nullptr, nullptr, nullptr};
    /// Stage events in the order raised: "CheckpointActivate", "NormalWater", "SlowWater",
    /// "CheckpointActivated", "Marker:<lane>", "LevelEnd:<won>".
    std::vector<std::string> journal;
};

} // namespace wavetest
