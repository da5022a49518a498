#pragma once
// Boots a battle for game tests the way a scene load does: a game manager in test mode, with a
// level placed under its holder, publishes the stage manager, the registry and `config`.
// Header-only, for the game test programs (they link the game).

#include <functional>
#include <memory>
#include <utility>

#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/template.h"
#include "game/core/game_manager.h"
#include "game/data/game_config.h"
#include "game/level/level.h"

namespace testing_support {

/// Builds "GameManager" (test mode, using `config`) with its "TestLevels" holder child and,
/// first under it, the "Level" it plays, filled by `setUpLevel` (left out: an empty level), in
/// `rt`'s scene. Creation steps run before this returns, in load order: the manager's first, so
/// the level's own creation step (which builds its spawner) finds the published statics.
inline void BootTestGameManager(engine::Runtime& rt, std::shared_ptr<const GameConfig> config,
                                std::function<void(Level&)> setUpLevel = {}) {
    engine::Template boot;
    boot.root.name = "GameManager";
    boot.root.components.push_back(engine::ComponentSpec::Of<GameManager>(
        [config = std::move(config)](GameManager& g, const engine::BuildContext& ctx) {
            g.gameConfig = config;
            g.SpawnLevel = false;
            g.testLevel = ctx.Resolve("TestLevels");
        }));
    engine::TemplateNode holder;
    holder.name = "TestLevels";
    engine::TemplateNode level;
    level.name = "Level";
    level.components.push_back(engine::ComponentSpec::Of<Level>(
        [setUp = std::move(setUpLevel)](Level& l, const engine::BuildContext&) {
            if (setUp) setUp(l);
        }));
    holder.children.push_back(std::move(level));
    boot.root.children.push_back(std::move(holder));
    rt.scene().Instantiate(boot);
}

} // namespace testing_support
