#pragma once
// Boots a battle for game tests the way a scene load does: a game manager in test mode, with an
// empty level placed under its holder, publishes the stage manager, the registry and
// `config`. Header-only, for the game test programs (they link the game).

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/level/level.h"

namespace testing_support {

/// Creates "TestLevels" (holding an empty "Level") and a "GameManager" using `config` in
/// `rt`'s scene; the manager's creation step runs before this returns.
inline void BootTestGameManager(engine::Runtime& rt, std::shared_ptr<GameConfig> config) {
    engine::GameObject& holder = rt.scene().CreateObject("TestLevels");
    rt.scene().CreateObject("Level", &holder.transform()).AddComponent<Level>();
    engine::GameObject& boot = rt.scene().CreateObject("GameManager");
    auto* manager = new GameManager();
    manager->gameConfig = std::move(config);
    manager->SpawnLevel = false;
    manager->testLevel = &holder;
    boot.Attach(std::unique_ptr<engine::Component>(manager), true);
}

} // namespace testing_support
