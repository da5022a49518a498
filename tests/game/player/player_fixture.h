#pragma once
// A small player ship for the player tests, built in code and stepped at a fixed 1/60 s on a
// headless 1080x1920 screen: a game manager in test mode (its level says which guns the ship
// has) that publishes the stage manager, the registry and a configuration with its defaults;
// the ship with Player, its base (animator with "BounceBase", a flashing mesh, a label), three
// straight deck paths and three guns, each with a box collider on the tap layer and a dotted
// line; a running unit template; and a main camera looking down at the guns. Pointer input is
// scripted through the headless platform and reaches the guns through the real camera ray.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/path_component.h"
#include "engine/core/runtime.h"
#include "engine/core/template.h"
#include "engine/gfx/camera.h"
#include "engine/platform/headless/headless_platform.h"
#include "game/combat/player_gun.h"
#include "game/data/game_config.h"
#include "game/data/level_data.h"
#include "game/player/player.h"
#include "game/player/player_ship_base.h"
#include "game/player/unit.h"

class StageManager;
class StageProgressManager;

namespace playertest {

/// The layer the guns' colliders are on, and a second layer the tap ray also sees.
inline constexpr int kTapLayer = 8;
inline constexpr int kBlockLayer = 9;

/// Number of live objects carrying component T.
template <class T> int CountLive(engine::Scene& scene) {
    int n = 0;
    scene.ForEachObject([&](engine::GameObject& o) {
        if (!o.IsDestroyRequested() && o.GetComponent<T>()) ++n;
    });
    return n;
}

struct ShipOptions {
    PlayerShipSettings guns;       ///< which guns the level's ship has
    bool gunsCreatedFirst = false; ///< build the guns before the ship (other creation order)
};

class PlayerTest : public ::testing::Test {
protected:
    PlayerTest();

    /// Boots the game manager and builds the ship, the camera and the unit template.
    void Build(const ShipOptions& options = {});
    /// Boots the game manager in test mode on a level whose ship has `guns`.
    void Boot(const PlayerShipSettings& guns = {});
    /// Builds the code-made ship and its camera (after Boot).
    void BuildShip(const ShipOptions& options);
    /// Fills the pointers (player, base, guns) from a built ship.
    void Adopt(engine::GameObject& ship);

    /// Presses at `screen` in the next frame.
    void Press(engine::Vec2 screen);
    /// Moves the pointer to `screen` in the next frame.
    void Move(engine::Vec2 screen);
    /// Releases in the next frame.
    void Release();
    /// A tap: press in one frame, release in the next.
    void Tap(engine::Vec2 screen);

    /// Screen pixel of the gun of `lane` (its world position projected by the main camera).
    engine::Vec2 GunScreen(GunPlacement lane) const;
    /// A screen point over open sea, away from every gun.
    static engine::Vec2 SeaScreen() { return {540, 150}; }

    void Steps(int frames) { rt.Run(static_cast<uint64_t>(frames)); }
    /// Steps until `done` holds or `maxFrames` ran; returns the frames stepped.
    int StepUntil(const std::function<bool()>& done, int maxFrames);
    /// Scaled game time now, seconds.
    double Now() const { return rt.time().time; }

    PlayerGun& Gun(GunPlacement lane) const { return *guns[static_cast<int>(lane)]; }
    /// The text shown on the base's label.
    std::string BaseLabel() const;

    /// A unit template: Unit and an animator whose three running triggers stay set.
    static engine::TemplatePtr UnitTemplate();
    /// A path object at world positions `points`.
    engine::PathComponent& MakePath(const std::vector<engine::Vec3>& points);

    engine::Runtime rt;
    engine::HeadlessPlatform* platform = nullptr;
    std::shared_ptr<GameConfig> config = std::make_shared<GameConfig>();
    StageManager* stage = nullptr;
    StageProgressManager* progress = nullptr;
    Player* player = nullptr;
    PlayerShipBase* base = nullptr;
    engine::Animator* baseAnimator = nullptr;
    engine::MeshRenderer* baseMesh = nullptr;
    PlayerGun* guns[3] = {nullptr, nullptr, nullptr};
    engine::Camera* camera = nullptr;
    engine::TemplatePtr unitTemplate;
};

} // namespace playertest
