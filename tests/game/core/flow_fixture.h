#pragma once
// A fresh "process" for game flow tests: a new runtime (so fresh game statics), a preference file
// in a temporary folder shared by the game manager and the analytics reporter (as the game wires
// them), the analytics SDK writing into the same folder, a hand-moved wall clock, and a
// "MainScene" built in code: a GameManager (with an AudioPlayer child) configured with a level
// list of `levelCount` templates named "Level_0", "Level_1", ..., and a test-level holder.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/core/template.h"
#include "engine/io/log.h"
#include "engine/io/preference_store.h"
#include "game/core/game_manager.h"
#include "game/data/game_config.h"
#include "support/temp_dir.h"

namespace flowtest {

class FlowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The level list gets `count` templates, "Level_0" to "Level_<count-1>".
    void SetLevelCount(int count);
    /// The scene document as it stands (rebuilt from the settings at every load).
    std::shared_ptr<engine::SceneDocument> MakeScene() const;
    /// Loads "MainScene" now (as at start); fails the test if it cannot.
    void Boot();
    /// Requests a reload of "MainScene" and runs the frame that performs it.
    void Reload();
    /// Stands for a restart of the game on the same data folder: a new runtime (the statics as
    /// in a fresh process), the preference file opened again, the analytics SDK on the folder.
    void RestartProcess();

    /// Name of the root object of the published level, or "" when none.
    std::string LevelName() const;
    /// The lines logged beginning "SendEvent: ".
    std::vector<std::string> EventLines() const;

    testing_support::TempDir dir;
    std::unique_ptr<engine::PreferenceStore> store;
    std::unique_ptr<engine::Runtime> rt;
    engine::ManualWallClock* clock = nullptr;
    engine::LogCapture log;

    std::shared_ptr<GameConfig> config;
    bool spawnLevel = true;
    /// Extra root objects appended to the scene after the game manager and the holder.
    std::vector<engine::TemplateNode> extraRoots;
    /// Children of the test-level holder.
    std::vector<engine::TemplateNode> testLevels;
};

/// A root node named `name` carrying a Level (no spawner, no waves).
engine::TemplateNode LevelNode(const std::string& name);

} // namespace flowtest
