/*
 * Boots a test game manager over preferences set beforehand, then keeps its stage progress manager
 * for the tests.
 */
#include "world_fixture.h"

#include "support/test_boot.h"

#include "engine/core/scene.h"
#include "game/core/game_manager.h"
#include "game/level/level.h"

using namespace engine;

namespace worldtest {

WorldTest::WorldTest() {
    GameManager::SetPreferenceStore(&prefs);
    testing_support::BootTestGameManager(rt, config);
    progress = GameManager::stageProgressManager();
}

} // namespace worldtest
