// One level frame in the thick of a fight: nine enemy ships on the water, three per lane, every
// ship's gun firing at the player's gun of its lane while the player's three guns fire back,
// with the bullets, muzzle flashes, hit effects and wakes that go with it. Everything is built
// from the shipped assets: the configuration, the ship table and its ship templates, the
// player's ship, the sea and the lane points of the shipped level spawner.
//
// Reports microseconds per frame (the frame of the whole runtime) and heap allocations per
// frame: all of them, those made while a bullet or an effect is created (a spawn may allocate),
// and the rest, "steady", which a frame should not make at all. Also reports the spawns per
// frame and the allocations each spawn costs, counted over a second stretch of frames after the
// timed one. The argument is the size of the player's guns (0 small, 1 middle, 2 big).

#include <benchmark/benchmark.h>

#include "alloc_counter.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/gfx/camera.h"
#include "engine/io/asset_database.h"
#include "engine/io/log.h"
#include "game/combat/bullet.h"
#include "game/combat/player_gun.h"
#include "game/core/game_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/data/game_config.h"
#include "game/data/level_data.h"
#include "game/enemies/enemy_distance.h"
#include "game/enemies/enemy_gun.h"
#include "game/level/level.h"
#include "game/registration/game_registration.h"

using namespace engine;

namespace {

// Hit points of every gun on both sides: at one unit a hit, nothing dies during a run however
// long the benchmark library makes it.
constexpr int kUnits = 1'000'000;
// The shipped configuration reaches 2.5 world units, enough for a level's one ship per lane at
// its target point. The copy used here reaches 14 so that the ships of the second and third rows
// (2.5 and 5 units further out) engage too, and do so soon after they are spawned.
constexpr float kShotDistance = 14.0f;
// Ships of one lane sail in rows this far apart (a ship is 1.8 units long).
constexpr float kRowSpacing = 2.5f;
// Simulated seconds before timing: the furthest ships sail into range, finish their aiming turn
// and open fire, and the first bullets, hits and wakes are in flight.
constexpr double kWarmUpSeconds = 6.0;
// Frames of the census after the timed loop (spawns and their cost).
constexpr int kCensusFrames = 600;

// The ships by row (nearest first) and lane (left, centre, right): both distance ship kinds.
// The ramming ship is left out: it destroys the player's gun of its lane, which loses the level.
constexpr ShipData::Ships kShips[3][3] = {
    {ShipData::Ships::Ship_1, ShipData::Ships::ShipSlow_1, ShipData::Ships::Ship_1},
    {ShipData::Ships::ShipSlow_1, ShipData::Ships::Ship_1, ShipData::Ships::ShipSlow_1},
    {ShipData::Ships::Ship_1, ShipData::Ships::Ship_1, ShipData::Ships::Ship_1},
};
// Sailing speeds of the shipped levels for the two kinds.
constexpr float kShipSpeed = 2.0f;
constexpr float kSlowShipSpeed = 1.1f;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "level_bench: %s\n", what.c_str());
    std::exit(1);
}

template <class T> T Must(Result<T> result, const char* what) {
    if (!result) Fail(std::string(what) + ": " + result.error().ToString());
    return std::move(result).value();
}

// Allocations made inside Scene::Instantiate (the bullet, effect or ship being made and its
// creation steps) are the cost of a spawn; everything else is the frame's own.
bool InsideObjectCreation() {
    Runtime* rt = Runtime::Current();
    return rt && rt->scene().IsBuilding();
}

struct LevelFrame {
    LogCapture quiet;
    AssetDatabase assets{NB_ASSETS_DIR};
    Runtime rt;
    std::shared_ptr<GameConfig> config;
    std::vector<EnemyGun*> enemyGuns;
    std::vector<PlayerGun*> playerGuns;

    explicit LevelFrame(GunType playerGunSize) {
        RegisterGameTypes();
        auto shipped = Must(assets.LoadAsset<GameConfig>("_GameConfig.json"), "configuration");
        config = std::make_shared<GameConfig>(*shipped);
        config->shotDistance = kShotDistance;
        Boot();

        // The camera of the main scene: the ships' hit-point labels turn to face it.
        GameObject& camera = rt.scene().CreateObject("Main Camera");
        camera.transform().SetPosition({0, 8, -5.9f});
        camera.transform().SetRotation(EulerToQuat({36, 0, 0}));
        camera.AddComponent<Camera>().isMain = true;
        rt.scene().Instantiate(*Must(assets.LoadTemplate("templates/world/sea.json"), "sea"));

        // The player's guns start at the size a level resumed from a checkpoint gives them.
        GameManager::gunTypes.fill(playerGunSize);
        rt.scene().Instantiate(
            *Must(assets.LoadTemplate("templates/player/player_ship.json"), "player ship"));
        StageProgressManager* progress = GameManager::stageProgressManager();
        for (GunPlacement lane : kAllLanes) {
            PlayerGun* gun = progress->GetPlayerGun(lane);
            if (!gun) Fail("the player's ship has no gun in a lane");
            gun->AddUnits(kUnits);
            playerGuns.push_back(gun);
        }

        SpawnShips();
        rt.Run(static_cast<uint64_t>(kWarmUpSeconds * 60));
        for (const EnemyGun* gun : enemyGuns)
            if (!gun->isShoting()) Fail("an enemy gun is not firing after the warm-up");
        for (const PlayerGun* gun : playerGuns)
            if (!gun->isShoting()) Fail("a player gun is not firing after the warm-up");
    }

    // Test mode of the game manager: an empty level under the holder, so that no spawner runs
    // its waves; the ships are placed below the way the spawner places them.
    void Boot() {
        GameObject& holder = rt.scene().CreateObject("TestLevels");
        rt.scene().CreateObject("Level", &holder.transform()).AddComponent<Level>();
        auto* manager = new GameManager();
        manager->gameConfig = config;
        manager->SpawnLevel = false;
        manager->testLevel = &holder;
        rt.scene().CreateObject("GameManager").Attach(std::unique_ptr<Component>(manager), true);
    }

    void SpawnShips() {
        TemplatePtr spawner =
            Must(assets.LoadTemplate("templates/spawners/level_spawner.json"), "level spawner");
        auto point = [&](const char* name) {
            const TemplateNode* node = FindTemplateNode(spawner->root, name);
            if (!node) Fail(std::string("the level spawner has no ") + name);
            return spawner->root.position + node->position;
        };
        const Vec3 spawnPoints[3] = {point("LeftSpawnPoint"), point("CenterSpawnPoint"),
                                     point("RightSpawnPoint")};
        const Vec3 targetPoints[3] = {point("LeftTargetPoint"), point("CenterTargetPoint"),
                                      point("RightTargetPoint")};
        StageProgressManager* progress = GameManager::stageProgressManager();
        for (int row = 0; row < 3; ++row) {
            const Vec3 back{0, 0, kRowSpacing * static_cast<float>(row)};
            for (int lane = 0; lane < 3; ++lane) {
                GameObject& spawn = rt.scene().CreateObject("SpawnPoint");
                spawn.transform().SetPosition(spawnPoints[lane] + back);
                GameObject& target = rt.scene().CreateObject("TargetPoint");
                target.transform().SetPosition(targetPoints[lane] + back);

                ShipSettings entry;
                entry.ship = kShips[row][lane];
                entry.startDelay = 0.5f;
                entry.movementSpeed =
                    entry.ship == ShipData::Ships::ShipSlow_1 ? kSlowShipSpeed : kShipSpeed;
                entry.HP = kUnits;
                entry.gunPlacement = kAllLanes[lane];

                // As the level spawner does: a child of the lane's spawn point with the identity
                // rotation, announced to the lane marker, then sent toward the target point.
                TemplatePtr ship = config->shipData->GetShip(entry.ship);
                if (!ship) Fail("the ship table has no template for a kind");
                GameObject& made = rt.scene().Instantiate(*ship, spawn.transform().position(),
                                                          Quat{1, 0, 0, 0}, &spawn.transform());
                auto* enemy = made.GetComponent<EnemyDistance>();
                if (!enemy || !enemy->enemyGun) Fail("a ship template is not a distance ship");
                progress->OnActivateMarkerEvent.Invoke(entry);
                enemy->ActivateShip(&target.transform(), entry);
                enemyGuns.push_back(enemy->enemyGun.Get());
            }
        }
    }

    // Root objects made during the frames of `frames`, the spawns of bullets and effects. Kept
    // out of line so that a profile tells these frames from the timed ones.
    [[gnu::noinline]] int CountSpawns(int frames) {
        std::vector<const GameObject*> before;
        before.reserve(4096);
        int spawns = 0;
        for (int i = 0; i < frames; ++i) {
            before.clear();
            for (const auto& root : rt.scene().roots())
                before.push_back(root.get());
            std::sort(before.begin(), before.end());
            rt.Step();
            for (const auto& root : rt.scene().roots())
                if (!std::binary_search(before.begin(), before.end(), root.get())) ++spawns;
        }
        return spawns;
    }
};

void BM_LevelFrame(benchmark::State& state) {
    LevelFrame level(static_cast<GunType>(state.range(0)));
    nb::bench::SetAllocationProbe(&InsideObjectCreation);

    const nb::bench::AllocationCounts start = nb::bench::Allocations();
    const auto began = std::chrono::steady_clock::now();
    for (auto _ : state)
        level.rt.Step();
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - began;
    const nb::bench::AllocationCounts timed = nb::bench::Allocations() - start;

    // Untimed: how many objects the frames spawn and what a spawn costs.
    const nb::bench::AllocationCounts censusStart = nb::bench::Allocations();
    const int spawns = level.CountSpawns(kCensusFrames);
    const nb::bench::AllocationCounts census = nb::bench::Allocations() - censusStart;
    nb::bench::SetAllocationProbe(nullptr);

    const auto frames = static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = spent.count() / frames; // wall clock, as the Time column
    state.counters["allocs_per_frame"] = static_cast<double>(timed.allocations) / frames;
    state.counters["spawn_allocs_per_frame"] = static_cast<double>(timed.probed) / frames;
    state.counters["steady_allocs_per_frame"] =
        static_cast<double>(timed.allocations - timed.probed) / frames;
    state.counters["spawns_per_frame"] = static_cast<double>(spawns) / kCensusFrames;
    state.counters["allocs_per_spawn"] = spawns ? static_cast<double>(census.probed) / spawns : 0.0;
    int bullets = 0;
    level.rt.scene().ForEachObject([&](GameObject& o) {
        if (o.GetComponent<Bullet>()) ++bullets;
    });
    state.counters["bullets"] = bullets;
}
BENCHMARK(BM_LevelFrame)
    ->ArgName("player_gun_size")
    ->Arg(static_cast<int>(GunType::small))
    ->Arg(static_cast<int>(GunType::big))
    ->Unit(benchmark::kMicrosecond);

} // namespace
