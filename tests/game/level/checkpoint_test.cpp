// Checkpoint lines: the strict activation test, what an activation does and in which order, the
// guns' state saved with the next wave already on the water, and the restored line of a resumed
// level, which only moves away.

#include "wave_fixture.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/core/game_manager.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"

using namespace wavetest;

namespace {

constexpr GunPlacement L = GunPlacement::left, C = GunPlacement::center, R = GunPlacement::right;

float Z(const Checkpoint& line) {
    return line.transform().position().z;
}

} // namespace

TEST_F(WaveTest, ALineExactlyAtTheActivationZWaitsForTheNextFrame) {
    // 60 units per second at 1/60 s: one whole unit a frame, from Z 14 down to exactly 2.
    config->checkpointSpeed = 60.0f;
    Build({Wave(1, 0, 0), Wave(0, 1, 0)});
    Steps(1);
    SinkLane(L);
    ASSERT_EQ(Lines().size(), 1u);
    Checkpoint& line = *Lines()[0];
    EXPECT_FLOAT_EQ(Z(line), 14.0f);

    int frames = 0;
    while (Z(line) > config->checkpointActivateZPos && frames < 100) {
        Steps(1);
        ++frames;
    }
    ASSERT_EQ(Z(line), config->checkpointActivateZPos);
    EXPECT_FALSE(line.isActivated());
    EXPECT_TRUE(Ships().empty());
    EXPECT_EQ(GameManager::currentCheckpoint, 0);

    Steps(1);
    EXPECT_LT(Z(line), config->checkpointActivateZPos);
    EXPECT_TRUE(line.isActivated());
    EXPECT_EQ(ShipsIn(C).size(), 1u);
    EXPECT_EQ(GameManager::currentCheckpoint, 1);
}

TEST_F(WaveTest, ActivationStartsTheWaveBeforeTheGunsSaveAndCountsEachCheckpoint) {
    Build({Wave(1, 0, 0), Wave(0, 1, 0, 4), Wave(0, 0, 1, 5)});
    Steps(1);
    guns[0]->AddUnits(3);
    guns[1]->AddUnits(4);
    guns[2]->AddUnits(5);
    // Subscribed after the guns: runs once they have saved.
    struct Save {
        std::size_t ships;
        int unitsFromGuns;
        int checkpoint;
        int baseUnits;
    };
    std::vector<Save> saves;
    progress->OnCheckpointActivated.AddListener([&] {
        saves.push_back({Ships().size(), GameManager::unitsFromGuns, GameManager::currentCheckpoint,
                         base->baseUnits()});
    });
    GameManager::unitsFromGuns = 99; // stale: an activation starts the sum afresh

    SinkLane(L);
    ASSERT_NE(StepUntilLineActivates(), -1);
    Checkpoint& first = *Lines()[0];
    EXPECT_EQ(first.lineSpriteRenderer->color, config->checkpointActivatedColor);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].ships, 1u) << "the next wave's ship is on the water when the guns save";
    EXPECT_EQ(saves[0].unitsFromGuns, 3 + 4 + 5);
    EXPECT_EQ(saves[0].checkpoint, 1);
    EXPECT_EQ(saves[0].baseUnits, 4);

    // The activated line moves on and is removed once past the removal Z.
    int frames = 0;
    while (!Lines().empty() && frames < 600) {
        Steps(1);
        ++frames;
    }
    EXPECT_TRUE(Lines().empty());
    const double expected =
        (config->checkpointActivateZPos - config->checkpointDestroyZPos) / config->checkpointSpeed;
    EXPECT_NEAR(frames / 60.0, expected, 2.0 / 60.0);

    guns[1]->AddUnits(10);
    GameManager::GunTypeOf(C) = GunType::small;
    SinkLane(C);
    ASSERT_NE(StepUntilLineActivates(), -1);
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(GameManager::currentCheckpoint, 2);
    EXPECT_EQ(GameManager::unitsFromGuns, 3 + 14 + 5);
    EXPECT_EQ(saves[1].unitsFromGuns, 3 + 14 + 5);
    EXPECT_EQ(ShipsIn(R).size(), 1u);
    EXPECT_EQ(saves[1].ships, 1u);
    EXPECT_FALSE(stage->isLevelEnded());
}

TEST_F(WaveTest, ALaunchedLineRaisesItsEventsAndIgnoresASecondActivation) {
    Build({Wave(1, 0, 0), Wave(1, 0, 0), Wave(1, 0, 0)});
    Steps(1);
    journal.clear();
    SinkLane(L);
    EXPECT_EQ(journal, (std::vector<std::string>{"CheckpointActivate", "NormalWater"}));
    ASSERT_NE(StepUntilLineActivates(), -1);
    EXPECT_EQ(journal, (std::vector<std::string>{"CheckpointActivate", "NormalWater", "NormalWater",
                                                 "Marker:left", "CheckpointActivated"}));
    // A second call must not count the same checkpoint again nor start another wave.
    Lines()[0]->ActivateCheckpoint();
    EXPECT_EQ(GameManager::currentCheckpoint, 1);
    EXPECT_EQ(WavesLeft(), 2u);
    EXPECT_EQ(Ships().size(), 1u);
}

TEST_F(WaveTest, ARestoredLineOnlyMovesAwayAndGoes) {
    GameManager::currentCheckpoint = 1;
    GameManager::unitsFromGuns = 6;
    GameManager::GunTypeOf(R) = GunType::middle;
    Build({Wave(1, 0, 0), Wave(0, 1, 0, 2), Wave(1, 0, 0)});
    Steps(1);
    ASSERT_EQ(Lines().size(), 1u);
    const auto before = journal;
    EXPECT_EQ(std::count(before.begin(), before.end(), "CheckpointActivated"), 0);
    EXPECT_EQ(std::count(before.begin(), before.end(), "CheckpointActivate"), 0);

    int frames = 0;
    while (!Lines().empty() && frames < 600) {
        Steps(1);
        ++frames;
    }
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(journal, before) << "no event while the line passes and goes";
    EXPECT_EQ(GameManager::currentCheckpoint, 1);
    EXPECT_EQ(GameManager::unitsFromGuns, 6);
    EXPECT_EQ(GameManager::GunTypeOf(R), GunType::middle);
    EXPECT_EQ(WavesLeft(), 2u);
    EXPECT_EQ(Ships().size(), 1u);
    EXPECT_EQ(spawner->shipsAlive(), 1);
    EXPECT_EQ(base->baseUnits(), 6 + 2);
}
