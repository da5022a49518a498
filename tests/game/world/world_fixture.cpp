#include "world_fixture.h"

#include "engine/core/scene.h"
#include "game/core/game_manager.h"
#include "game/level/level.h"

using namespace engine;

namespace worldtest {

WorldTest::WorldTest() {
    GameManager::ResetStaticsForTests();
    GameManager::SetPreferenceStore(&prefs);
    GameObject& holder = rt.scene().CreateObject("TestLevels");
    rt.scene().CreateObject("Level", &holder.transform()).AddComponent<Level>();
    GameObject& boot = rt.scene().CreateObject("GameManager");
    auto* manager = new GameManager();
    manager->gameConfig = config;
    manager->SpawnLevel = false;
    manager->testLevel = &holder;
    boot.Attach(std::unique_ptr<Component>(manager), true);
    progress = GameManager::stageProgressManager();
}

WorldTest::~WorldTest() {
    GameManager::ResetStaticsForTests();
}

} // namespace worldtest
