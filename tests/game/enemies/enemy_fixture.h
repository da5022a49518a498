#pragma once
// A small battle for the enemy tests, built in code and stepped at a fixed 1/60 s: a game
// manager in test mode publishes the stage manager, the registry and a configuration; player
// guns stand in lanes; enemy ships are real EnemyDistance / EnemySuicide ships made from
// code-built templates and activated the way the level spawner does it.
//
// Layout (world units, Y up, the player at the origin looking down +Z): lane x = -2, 0, 2;
// player guns at (x, 0, 0); lane spawn points at (x, 0, 12) and target points at (x, 0, 4).
// A ship's war object sits 1 unit ahead of the ship's root on its +Z axis (a distance ship's
// gun, a suicide ship's shield). The configuration keeps its defaults except that enemy ships
// do not rock (both enemy swing sizes 0), so positions and distances are exact; the rocking
// tests set the swing sizes themselves before spawning.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/core/template.h"
#include "engine/io/log.h"
#include "engine/ui/text_label.h"
#include "game/combat/player_gun.h"
#include "game/data/game_config.h"
#include "game/data/level_data.h"
#include "game/enemies/enemy_distance.h"
#include "game/enemies/enemy_gun.h"
#include "game/enemies/enemy_shield.h"
#include "game/enemies/enemy_suicide.h"

class StageManager;
class StageProgressManager;

namespace enemytest {

/// X of each lane, indexed by GunPlacement.
inline constexpr float kLaneX[3] = {-2.0f, 0.0f, 2.0f};
/// Offset of a ship's war object from the ship's root, in the ship's own axes.
inline constexpr engine::Vec3 kWarObjectOffset{0, 0, 1};

/// A ship entry for `lane`: `hp` units, `startDelay` seconds, `speed` units per second.
ShipSettings Entry(GunPlacement lane, int hp = 5, float startDelay = 0.0f, float speed = 2.0f);

class EnemyTest : public ::testing::Test {
protected:
    EnemyTest();

    /// A gun model: animator ("isShoting" switches a looping 0.6 s clip that calls Fire at
    /// 0.3 s, played at the "ShotingSpeed" multiplier) and one muzzle with its flash. `path`
    /// is where the node sits in the tree being built ("" for a template's root).
    engine::TemplateNode GunModelNode(const std::string& name, const std::string& path);
    /// A distance ship: EnemyDistance on the root, child "Gun" (EnemyGun) holding the gun model
    /// "Gun/Model".
    engine::TemplatePtr DistanceShip(bool startRotationToGuns = false);
    /// A suicide ship: EnemySuicide on the root, child "Shield" (EnemyShield and its mesh).
    engine::TemplatePtr SuicideShip();

    /// A player gun in `lane` at (laneX, 0, 0), or at `position`, holding no units. Its count
    /// label is a root object of its own, so it can be read after the gun is gone.
    PlayerGun& MakePlayerGun(GunPlacement lane);
    PlayerGun& MakePlayerGun(GunPlacement lane, const engine::Vec3& position);
    /// A bare root node at `position` (a spawn or target point).
    engine::Transform& Point(const std::string& name, const engine::Vec3& position);

    /// Spawns `ship` as the level spawner does: a child of `spawnPoint` at its position with
    /// the identity rotation, then ActivateShip(targetPoint, settings).
    template <class T>
    T& Spawn(const engine::TemplatePtr& ship, engine::Transform& spawnPoint,
             engine::Transform* targetPoint, const ShipSettings& settings) {
        T& enemy = *Instantiated(ship, spawnPoint).GetComponent<T>();
        enemy.ActivateShip(targetPoint, settings);
        return enemy;
    }
    /// A distance ship in the lane of `settings` from the lane's spawn point toward the lane's
    /// target point.
    EnemyDistance& SpawnDistance(const ShipSettings& settings, bool startRotationToGuns = false);
    /// A suicide ship in the lane of `settings` from the lane's spawn point.
    EnemySuicide& SpawnSuicide(const ShipSettings& settings);

    static EnemyGun& GunOf(const EnemyDistance& ship) { return *ship.enemyGun.Get(); }
    static EnemyShield& ShieldOf(const EnemySuicide& ship) { return *ship.shield.Get(); }
    /// Distance from the ship's war object to the player's gun of its lane.
    static float GapToGun(const Enemy& ship);
    /// Angle in degrees between two rotations, precise near 0 (unlike a dot product's acos).
    static double AngleBetween(const engine::Quat& a, const engine::Quat& b);

    void Steps(int frames) { rt.Run(static_cast<uint64_t>(frames)); }
    /// Live root objects named `name` (destruction not requested).
    int LiveRoots(const std::string& name);
    /// The first live root object named `name`, or null.
    engine::GameObject* LiveRoot(const std::string& name);
    /// True if `warObject` is in the registry's enemy register.
    bool Registered(const WarObject& warObject) const;

    engine::LogCapture log; // keeps the analytics lines of the boot out of the test output
    engine::Runtime rt;
    std::shared_ptr<GameConfig> config = std::make_shared<GameConfig>();
    StageManager* stage = nullptr;
    StageProgressManager* progress = nullptr;
    engine::TemplatePtr shipExplosion; // root "ShipExplosion"
    engine::TemplatePtr gunExplosion;  // root "GunExplosion" (a lost player gun)
    engine::TemplatePtr bullet;
    engine::Transform* spawnPoints[3] = {nullptr, nullptr, nullptr};
    engine::Transform* targetPoints[3] = {nullptr, nullptr, nullptr};
    /// The count label of the player gun made last in each lane.
    engine::TextLabel* gunLabels[3] = {nullptr, nullptr, nullptr};
    /// "SpawnNewShip:<lane>" for every OnSpawnNewShipEvent, followed by ":registered" while the
    /// dying war object of that lane is still in the registry; tests add their own entries.
    std::vector<std::string> journal;

private:
    engine::GameObject& Instantiated(const engine::TemplatePtr& ship,
                                     engine::Transform& spawnPoint);
};

} // namespace enemytest
