// The level spawner: ships fed lane by lane, the counting that ends a wave, the checkpoint line
// or the win after it, the resume after a passed checkpoint, and data the loader would refuse.

#include "wave_fixture.h"

#include <algorithm>
#include <array>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/core/game_manager.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"
#include "support/game_print.h"

using namespace wavetest;
using engine::Vec3;

namespace {

bool Contains(const std::vector<std::string>& journal, const std::string& entry) {
    return std::find(journal.begin(), journal.end(), entry) != journal.end();
}

} // namespace

TEST_F(WaveTest, TwoLeftOneCenterWaveEndsWithItsLastShip) {
    Build({Wave(2, 1, 0), Wave(1, 0, 0)});
    Steps(1);
    ASSERT_EQ(spawner->shipsAlive(), 2);
    EXPECT_EQ(ShipsIn(GunPlacement::left).size(), 1u);
    EXPECT_EQ(ShipsIn(GunPlacement::center).size(), 1u);

    SinkLane(GunPlacement::center);
    EXPECT_EQ(spawner->shipsAlive(), 1);
    EXPECT_TRUE(ShipsIn(GunPlacement::center).empty());

    // The count touches 0, but the lane is refilled before it is tested.
    SinkLane(GunPlacement::left);
    EXPECT_EQ(spawner->shipsAlive(), 1);
    EXPECT_EQ(ShipsIn(GunPlacement::left).size(), 1u);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(WavesLeft(), 2u);

    journal.clear();
    SinkLane(GunPlacement::left);
    EXPECT_EQ(spawner->shipsAlive(), 0);
    EXPECT_EQ(WavesLeft(), 1u);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_FALSE(Lines()[0]->isActivated());
    EXPECT_EQ(journal, (std::vector<std::string>{"CheckpointActivate", "NormalWater"}));
    EXPECT_FALSE(stage->isLevelEnded());
}

class OneShipPerLane : public WaveTest,
                       public ::testing::WithParamInterface<std::array<GunPlacement, 3>> {};

TEST_P(OneShipPerLane, TheThirdShipGoneEndsTheWave) {
    Build({Wave(1, 1, 1), Wave(1, 0, 0)});
    Steps(1);
    ASSERT_EQ(spawner->shipsAlive(), 3);
    const auto order = GetParam();
    SinkLane(order[0]);
    SinkLane(order[1]);
    EXPECT_EQ(spawner->shipsAlive(), 1);
    EXPECT_TRUE(Lines().empty());
    SinkLane(order[2]);
    EXPECT_EQ(spawner->shipsAlive(), 0);
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_EQ(WavesLeft(), 1u);
}

constexpr GunPlacement L = GunPlacement::left, C = GunPlacement::center, R = GunPlacement::right;
INSTANTIATE_TEST_SUITE_P(EveryOrder, OneShipPerLane,
                         ::testing::Values(std::array{L, C, R}, std::array{L, R, C},
                                           std::array{C, L, R}, std::array{C, R, L},
                                           std::array{R, L, C}, std::array{R, C, L}));

TEST_F(WaveTest, ShipsTakeTheirListsLaneAndStartAtItsSpawnPoint) {
    // Authored lanes that disagree with the lists holding the entries.
    SubLevel w;
    w.playerUnits = 6;
    w.lineLeft.ships = {Ship(ShipData::Ships::Ship_1, R), Ship(ShipData::Ships::Ship_1, C)};
    w.lineCenter.ships = {Ship(ShipData::Ships::ShipSuicide_1, L)};
    w.lineRight.ships = {Ship(ShipData::Ships::Ship_1, L)};
    Build({w});
    Steps(1);

    EXPECT_EQ(base->baseUnits(), 6);
    EXPECT_EQ(journal, (std::vector<std::string>{"NormalWater", "Marker:left", "Marker:center",
                                                 "Marker:right"}));
    // The entry still waiting in the left list carries its list's lane too.
    ASSERT_EQ(level->subLevels[0].lineLeft.ships.size(), 1u);
    EXPECT_EQ(level->subLevels[0].lineLeft.ships[0].gunPlacement, L);

    const char* names[3] = {"Left", "Center", "Right"};
    for (GunPlacement lane : kAllLanes) {
        SCOPED_TRACE(names[static_cast<int>(lane)]);
        std::vector<TestEnemy*> ships = ShipsIn(lane);
        ASSERT_EQ(ships.size(), 1u);
        TestEnemy& e = *ships[0];
        EXPECT_EQ(e.activations, 1);
        EXPECT_EQ(e.entry.gunPlacement, lane);
        engine::Transform* spawn =
            spawner->transform().Find(std::string(names[static_cast<int>(lane)]) + "SpawnPoint");
        engine::Transform* target =
            spawner->transform().Find(std::string(names[static_cast<int>(lane)]) + "TargetPoint");
        EXPECT_EQ(e.transform().parent(), spawn);
        EXPECT_EQ(e.transform().position(), spawn->position());
        EXPECT_EQ(e.transform().rotation(), (engine::Quat{1, 0, 0, 0}));
        EXPECT_EQ(e.target.Get(), target);
    }
    EXPECT_EQ(ShipsIn(C)[0]->entry.ship, ShipData::Ships::ShipSuicide_1);
}

TEST_F(WaveTest, LastWaveWinsThenRaisesCheckpointActivatedWithoutALine) {
    Build({Wave(0, 1, 0)});
    Steps(1);
    bool endedWhenRaised = false;
    progress->OnCheckpointActivated.AddListener([&] { endedWhenRaised = stage->isLevelEnded(); });
    journal.clear();
    SinkLane(C);
    EXPECT_TRUE(stage->isLevelEnded());
    EXPECT_TRUE(endedWhenRaised) << "the win is declared before the guns save";
    EXPECT_EQ(journal, std::vector<std::string>{"CheckpointActivated"});
    EXPECT_EQ(WavesLeft(), 0u);
    Steps(2);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(GameManager::currentCheckpoint, 0);
    Steps(60); // the stock result delay is half a second
    EXPECT_TRUE(Contains(journal, "LevelEnd:won"));
}

TEST_F(WaveTest, ResumeAtCheckpointTwoShowsThePassedLineAndStartsWaveThree) {
    GameManager::currentCheckpoint = 2;
    GameManager::unitsFromGuns = 7;
    Build({Wave(1, 0, 0, 10), Wave(0, 1, 0, 20), Wave(0, 0, 2, 30, WaterState::slow),
           Wave(1, 1, 1, 40)});
    Steps(1);

    EXPECT_EQ(WavesLeft(), 2u);
    EXPECT_EQ(level->subLevels[0].playerUnits, 30);
    EXPECT_EQ(base->baseUnits(), 7 + 30);
    EXPECT_EQ(Ships().size(), 1u);
    EXPECT_EQ(ShipsIn(R).size(), 1u);
    EXPECT_EQ(spawner->shipsAlive(), 1);
    EXPECT_TRUE(Contains(journal, "SlowWater"));
    EXPECT_FALSE(Contains(journal, "CheckpointActivate"));
    EXPECT_FALSE(Contains(journal, "CheckpointActivated"));

    ASSERT_EQ(Lines().size(), 1u);
    Checkpoint& line = *Lines()[0];
    EXPECT_TRUE(line.isActivated());
    // Shown at the activation point (at most one frame's travel past it), X and Y kept.
    const Vec3 p = line.transform().position();
    EXPECT_NEAR(p.z, config->checkpointActivateZPos, config->checkpointSpeed / 60.0f + 1e-5f);
    EXPECT_LE(p.z, config->checkpointActivateZPos);
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_EQ(line.lineSpriteRenderer->color, config->checkpointActivatedColor);
    const float z = line.transform().position().z;
    Steps(3);
    EXPECT_LT(line.transform().position().z, z) << "the passed line moves away";
    EXPECT_EQ(GameManager::currentCheckpoint, 2);
}

TEST_F(WaveTest, LoaderRefusedDataNeverHoldsAWaveOpen) {
    // A kind without a template is skipped and its lane goes on; a wave with nothing to spawn
    // ends at once.
    SubLevel first;
    first.lineLeft.ships = {Ship(ShipData::Ships::ShipSlow_1), Ship(ShipData::Ships::Ship_1)};
    SubLevel empty;
    SubLevel onlyMissing;
    onlyMissing.lineCenter.ships = {Ship(ShipData::Ships::ShipSlow_1)};
    Build({first, empty, onlyMissing});
    Steps(1);
    EXPECT_TRUE(Contains(log.Lines(), "ADD SHIP TO CONTAINER!!!"));
    ASSERT_EQ(Ships().size(), 1u);
    EXPECT_EQ(Ships()[0]->entry.ship, ShipData::Ships::Ship_1);
    EXPECT_EQ(spawner->shipsAlive(), 1);

    SinkLane(L);
    ASSERT_NE(StepUntilLineActivates(), -1);
    // The empty wave ended as it started: the next line is already out.
    EXPECT_EQ(WavesLeft(), 1u);
    Steps(1);
    std::vector<Checkpoint*> lines = Lines();
    EXPECT_TRUE(
        std::any_of(lines.begin(), lines.end(), [](Checkpoint* c) { return !c->isActivated(); }));
    // The last wave only holds a kind without a template: reaching it wins.
    for (int i = 0; i < 600 && !stage->isLevelEnded(); ++i)
        Steps(1);
    EXPECT_TRUE(stage->isLevelEnded());
    EXPECT_EQ(GameManager::currentCheckpoint, 2);
}

TEST_F(WaveTest, LaneReportsThatMatchNoLiveShipAreIgnored) {
    Build({Wave(1, 1, 0), Wave(1, 0, 0)});
    Steps(1);
    SinkLane(L);
    // A second report for the ship already gone, and one for a lane that never had a ship.
    progress->OnSpawnNewShipEvent.Invoke(L);
    progress->OnSpawnNewShipEvent.Invoke(R);
    EXPECT_EQ(spawner->shipsAlive(), 1);
    EXPECT_TRUE(Lines().empty());
    SinkLane(C);
    ASSERT_EQ(Lines().size(), 1u);
    // A report while the line is on its way drops no wave and wins nothing.
    progress->OnSpawnNewShipEvent.Invoke(C);
    EXPECT_EQ(WavesLeft(), 1u);
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_FALSE(stage->isLevelEnded());
}

TEST_F(WaveTest, ALevelWithoutWavesIsWonAtOnce) {
    Build({});
    Steps(1);
    EXPECT_TRUE(stage->isLevelEnded());
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(Ships().empty());
}
