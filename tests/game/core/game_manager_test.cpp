/*
 * Boots a scene with the fixture and compares three things: the static state GameManager leaves
 * behind, the counters in the preference store, and the objects in the scene. A test first
 * prepares the store, the level list or the mode, then calls Boot(), because the choice of level
 * is made during that load. Reload() loads the scene again in the same process, where the statics
 * carry over and the store is not read again. RestartProcess() comes before a case that needs its
 * stored values read afresh.
 */
#include "game/core/game_manager.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/gfx/render_settings.h"
#include "engine/io/log.h"
#include "flow_fixture.h"
#include "game/core/audio_player.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/level/level.h"

namespace {

using flowtest::FlowFixture;

// Records what the statics held when its own creation step ran.
class StaticsProbe : public engine::Component {
    NB_COMPONENT(StaticsProbe, engine::Component)
public:
    // Static because the scene load creates the component, so the results can be read without
    // finding the instance. Nothing sets them back to false, so a second test using this probe
    // would have to clear them first.
    static inline bool sawStageManager = false, sawRegistry = false, sawConfig = false,
                       sawLevel = false;

protected:
    void OnCreate() override {
        sawStageManager = GameManager::stageManager() != nullptr;
        sawRegistry = GameManager::stageProgressManager() != nullptr;
        sawConfig = GameManager::GameConfig() != nullptr;
        sawLevel = GameManager::level() != nullptr;
    }
};
NB_DEFINE_COMPONENT(StaticsProbe)

class GameManagerTest : public FlowFixture {
protected:
    // A missing key reads as -100, so it cannot pass for the zero that a first boot stores.
    int StoredLevel() const { return store->GetInt(GameManager::kCurrentLevelKey, -100); }
    int StoredLoop() const { return store->GetInt(GameManager::kCurrentLoopLevelKey, -100); }
    // Counts every root of that name, where FindRoot would hand back a single object and hide a
    // duplicate.
    int RootsNamed(const std::string& name) const {
        int n = 0;
        for (const auto& r : rt->scene().roots())
            if (r->name() == name) ++n;
        return n;
    }
    /// What the win panel does before it reloads the scene.
    void ContinueAfterWin() {
        // The counters must move before Reload(), since the boot inside it picks the level from
        // them and stores them. SetInitValues() is needed as well: a reload alone keeps the
        // checkpoint progress, as the loss test shows.
        ++GameManager::currentLevel;
        ++GameManager::currentLevelCount;
        GameManager::SetInitValues();
        Reload();
    }
};

TEST_F(GameManagerTest, FirstLaunchPlaysTheFirstLevelAndStoresBothCountersAsZero) {
    // The keys are spelled out here instead of taken from the GameManager constants, so renaming a
    // stored key, which would lose existing progress, fails this test.
    ASSERT_FALSE(store->HasKey("CurrentLevel"));
    ASSERT_FALSE(store->HasKey("CurrentLoopLevel"));
    Boot();

    EXPECT_EQ(LevelName(), "Level_0");
    EXPECT_EQ(GameManager::loadLevelIndex, 0);
    // Written through to the file, not only kept in memory.
    engine::PreferenceStore reread(dir / engine::PreferenceStore::kFileName);
    EXPECT_TRUE(reread.HasKey("CurrentLevel"));
    // The fallback of -1 keeps an absent key from looking like a stored zero.
    EXPECT_EQ(reread.GetInt("CurrentLevel", -1), 0);
    EXPECT_EQ(reread.GetInt("CurrentLoopLevel", -1), 0);

    engine::Scene& scene = rt->scene();
    engine::GameObject* stage = scene.FindPath("Main/StageManager");
    engine::GameObject* progress = scene.FindPath("Main/StageProgressManager");
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(GameManager::stageManager(), stage->GetComponent<StageManager>());
    EXPECT_EQ(GameManager::stageProgressManager(), progress->GetComponent<StageProgressManager>());
    EXPECT_EQ(scene.FindRoot("Main")->children().size(), 2u);
    EXPECT_EQ(scene.FindRoot("Main")->children()[0].get(), stage) << "StageManager is first";
    EXPECT_EQ(GameManager::audioPlayer(),
              scene.FindPath("GameManager/AudioPlayer")->GetComponent<AudioPlayer>());
    EXPECT_EQ(GameManager::GameConfig(), config.get());
    EXPECT_FALSE(scene.FindRoot("TestLevels")->activeSelf()) << "normal mode hides the holder";
    EXPECT_TRUE(scene.FindRoot("GameManager")->keepAcrossLoads());

    auto& render = rt->Service<engine::RenderSettings>();
    EXPECT_EQ(render.syncInterval(), 0);
    EXPECT_EQ(render.targetFrameRate(), 300);
}

TEST_F(GameManagerTest, SelectionWalksTheListAndLoopsIt) {
    struct Case {
        int levels, storedLevel, storedLoop;
        int index, loopAfter;
        const char* why;
    };
    // The rows fit this rule: position = storedLevel - storedLoop * levels. For {10, 11, 1} that
    // is 11 - 10 = 1, so index 1. A position of at least the list length adds one loop and
    // restarts at index 0: {10, 25, 0} gives 25, so loop 1 and index 0, not 5. A negative position
    // leaves the loop alone and wraps the level itself: {20, 15, 1} gives -5, so 15 mod 20 = 15,
    // and -3 in a list of 10 becomes 7.
    const Case cases[] = {
        {10, 0, 0, 0, 0, "first level"},
        {10, 9, 0, 9, 0, "last level of the first pass"},
        {10, 10, 0, 0, 1, "pass complete: loop 1, first level, stored in the same boot"},
        {10, 11, 1, 1, 1, "second pass"},
        {10, 20, 1, 0, 2, "second pass complete"},
        {3, 3, 0, 0, 1, "N levels won with N templates"},
        {10, 25, 0, 0, 1, "the pass adjustment is made once, not repeated"},
        {20, 15, 1, 15, 1, "list grew: stored position before the pass keeps its place"},
        {20, 27, 2, 7, 2, "list grew: 27 - 40 < 0 plays 27 mod 20"},
        {10, -3, 0, 7, 0, "a negative stored level still selects inside the list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Without a restart, only the first row would have its stored values read; later rows
        // would run on the statics of the row before.
        RestartProcess();
        SetLevelCount(c.levels);
        store->SetInt("CurrentLevel", c.storedLevel);
        store->SetInt("CurrentLoopLevel", c.storedLoop);
        Boot();
        EXPECT_EQ(GameManager::loadLevelIndex, c.index);
        EXPECT_EQ(LevelName(), "Level_" + std::to_string(c.index));
        EXPECT_EQ(GameManager::loopLevels, c.loopAfter);
        EXPECT_EQ(GameManager::currentLevel, c.storedLevel) << "the level counter is kept";
        EXPECT_EQ(StoredLoop(), c.loopAfter);
        EXPECT_EQ(StoredLevel(), c.storedLevel);
    }
}

TEST_F(GameManagerTest, StoredCountersBeyondWhatTheGameShowsAreBroughtBackWithALogLine) {
    struct Case {
        int32_t storedLevel, storedLoop;
        int32_t level, loop; // the counters after the boot, stored as well
        const char* why;
    };
    const Case cases[] = {
        {INT32_MAX, 0, GameManager::kMaxLevelCounter, 0, "the largest integer cannot overflow"},
        {INT32_MIN, 0, -GameManager::kMaxLevelCounter, 0, "nor the smallest"},
        {5, INT32_MAX, 5, GameManager::kMaxLevelCounter, "the pass counter too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RestartProcess();
        SetLevelCount(10);
        store->SetInt("CurrentLevel", c.storedLevel);
        store->SetInt("CurrentLoopLevel", c.storedLoop);
        // Opened inside the loop and before Boot(), so that the capture covers this row's boot and
        // each row has to produce its own message.
        engine::LogCapture log;
        Boot();
        EXPECT_TRUE(log.Contains("outside"));
        EXPECT_EQ(GameManager::currentLevel, c.level);
        EXPECT_EQ(StoredLevel(), c.level);
        // Only the range is checked, because the exact index depends on the value of
        // kMaxLevelCounter. The INT32_MIN row matters most here: a plain remainder of a negative
        // counter would be negative and fall outside the list.
        EXPECT_GE(GameManager::loadLevelIndex, 0);
        EXPECT_LT(GameManager::loadLevelIndex, 10);
    }
}

TEST_F(GameManagerTest, ALevelStoredAsTextIsReplacedWithALogLine) {
    RestartProcess();
    store->SetString("CurrentLevel", "3");
    engine::LogCapture log;
    Boot();
    EXPECT_TRUE(log.Contains("\"CurrentLevel\" holds text"));
    // The text "3" is not converted to a number; the counter starts from 0 and that 0 overwrites
    // the text.
    EXPECT_EQ(StoredLevel(), 0);
}

TEST_F(GameManagerTest, WinsAdvanceThroughTheListAndEveryBootStoresTheCounters) {
    Boot();
    // The list has three levels here. The third win gives 3 - 0 * 3 = 3, which is the list length,
    // so loop 1 begins at Level_0. The fourth gives 4 - 1 * 3 = 1, so Level_1 with the loop
    // unchanged.
    const std::vector<std::pair<std::string, int>> expected = {
        {"Level_1", 0}, {"Level_2", 0}, {"Level_0", 1}, {"Level_1", 1}};
    int won = 0;
    for (const auto& [name, loop] : expected) {
        SCOPED_TRACE(name);
        // Progress is dirtied before each win so that the zero and small checks below prove a
        // reset.
        GameManager::currentCheckpoint = 2;
        GameManager::GunTypeOf(GunPlacement::right) = GunType::big;
        ContinueAfterWin();
        ++won;
        EXPECT_EQ(LevelName(), name);
        EXPECT_EQ(RootsNamed(name), 1) << "the previous level copy went with its scene";
        EXPECT_EQ(GameManager::loopLevels, loop);
        EXPECT_EQ(GameManager::currentLevel, won);
        EXPECT_EQ(GameManager::currentLevelCount, won);
        EXPECT_EQ(StoredLevel(), won);
        EXPECT_EQ(StoredLoop(), loop);
        EXPECT_EQ(GameManager::currentCheckpoint, 0);
        EXPECT_EQ(GameManager::GunTypeOf(GunPlacement::right), GunType::small);
    }
}

TEST_F(GameManagerTest, LossReloadKeepsTheLevelAndTheCheckpointProgress) {
    store->SetInt("CurrentLevel", 1);
    Boot();
    rt->Step();
    // These are set after the boot and no reset is called before the reload, so they survive only
    // if the boot itself leaves them alone.
    GameManager::currentCheckpoint = 2;
    GameManager::unitsFromGuns = 17;
    GameManager::GunTypeOf(GunPlacement::center) = GunType::middle;
    Reload();
    EXPECT_EQ(LevelName(), "Level_1");
    EXPECT_EQ(GameManager::loadLevelIndex, 1);
    // Counts the wins of this process, not the stored level, so it stays 0 although play started
    // at level 1.
    EXPECT_EQ(GameManager::currentLevelCount, 0);
    EXPECT_EQ(GameManager::currentCheckpoint, 2);
    EXPECT_EQ(GameManager::unitsFromGuns, 17);
    EXPECT_EQ(GameManager::GunTypeOf(GunPlacement::center), GunType::middle);
}

TEST_F(GameManagerTest, OnlyTheFirstBootReadsTheStoreAndTheDuplicateLeaves) {
    store->SetInt("CurrentLevel", 1);
    Boot();
    rt->Step();
    // The Ref handles test false once their object is destroyed, which lets the checks below tell
    // a survivor from a replacement without touching a dangling pointer.
    engine::Ref<engine::GameObject> survivor(rt->scene().FindRoot("GameManager"));
    engine::Ref<AudioPlayer> survivorPlayer(GameManager::audioPlayer());
    engine::Ref<StageManager> firstStage(GameManager::stageManager());

    store->SetInt("CurrentLevel", 2); // not read again by later loads of this process
    Reload();
    EXPECT_EQ(GameManager::currentLevel, 1);
    // The boot writes the counter held in memory, so the 2 placed in the store is overwritten with
    // 1.
    EXPECT_EQ(StoredLevel(), 1);
    EXPECT_EQ(LevelName(), "Level_1");
    EXPECT_FALSE(firstStage) << "the previous scene's stage manager is gone";
    EXPECT_NE(GameManager::stageManager(), nullptr);
    EXPECT_EQ(RootsNamed("GameManager"), 2) << "the duplicate leaves at the end of the frame";

    // Ending the frame is what removes the duplicate. The checks are repeated afterwards because
    // its removal must not clear the statics that its own boot has just set for the new scene.
    rt->Step();
    EXPECT_EQ(RootsNamed("GameManager"), 1);
    EXPECT_TRUE(survivor);
    EXPECT_EQ(rt->scene().FindRoot("GameManager"), survivor.Get());
    // The published player is the survivor's, which outlives the duplicate's.
    EXPECT_TRUE(survivorPlayer);
    EXPECT_EQ(GameManager::audioPlayer(), survivorPlayer.Get());
    EXPECT_NE(GameManager::stageManager(), nullptr) << "the duplicate's setup stays";
    EXPECT_NE(GameManager::level(), nullptr);
}

TEST_F(GameManagerTest, CreationStepRunsBeforeEveryOtherOfTheLoad) {
    engine::TemplateNode probe;
    probe.name = "Probe";
    probe.components.push_back(engine::ComponentSpec::Of<StaticsProbe>());
    // The probe comes first in the document; the game manager still boots before it.
    extraRoots.push_back(probe);
    rt->RegisterScene("MainScene", [this](std::string&) {
        auto doc = MakeScene();
        // Rotates right by one: the last root moves to the front and the others keep their order,
        // so A, B, Probe becomes Probe, A, B. This relies on MakeScene() putting the extra root
        // last.
        std::rotate(doc->roots.begin(), doc->roots.end() - 1, doc->roots.end());
        return doc;
    });
    ASSERT_TRUE(rt->LoadSceneNow("MainScene"));
    // Guards the premise: with the probe behind the game manager, the checks below would pass
    // without proving anything about boot order.
    ASSERT_EQ(rt->scene().roots().front()->name(), "Probe");
    EXPECT_TRUE(StaticsProbe::sawStageManager);
    EXPECT_TRUE(StaticsProbe::sawRegistry);
    EXPECT_TRUE(StaticsProbe::sawConfig);
    EXPECT_TRUE(StaticsProbe::sawLevel);
}

TEST_F(GameManagerTest, TestModePlaysTheFirstPlacedLevelAndKeepsTheIndex) {
    spawnLevel = false;
    testLevels = {flowtest::LevelNode("TestA"), flowtest::LevelNode("TestB")};
    GameManager::loadLevelIndex = 2; // as an earlier boot left it
    Boot();
    EXPECT_EQ(LevelName(), "TestA");
    EXPECT_EQ(GameManager::loadLevelIndex, 2);
    EXPECT_TRUE(rt->scene().FindRoot("TestLevels")->activeSelf());
    EXPECT_EQ(RootsNamed("Level_0"), 0) << "no level of the list is built";
    rt->Step();
    ASSERT_EQ(EventLines().size(), 1u);
    // Matches the start of the line only, leaving the remaining event fields open. The number is
    // one above the index, so the kept index 2 is reported as 3 even though a placed level is
    // playing.
    EXPECT_EQ(EventLines()[0].rfind("SendEvent: level_start: level_number 3;", 0), 0u)
        << EventLines()[0];
}

TEST_F(GameManagerTest, MissingLevelsAreReportedAndNothingIsBuilt) {
    // An empty list must not stop the rest of the boot: the stage manager is still published and
    // the counter is still stored.
    SetLevelCount(0);
    Boot();
    EXPECT_EQ(GameManager::level(), nullptr);
    EXPECT_TRUE(log.Contains("no level to play"));
    EXPECT_NE(GameManager::stageManager(), nullptr);
    EXPECT_EQ(StoredLevel(), 0);

    RestartProcess();
    spawnLevel = false; // test mode with an empty holder
    Boot();
    EXPECT_EQ(GameManager::level(), nullptr);
    EXPECT_TRUE(log.Contains("testLevel holder has no first child"));
}

TEST_F(GameManagerTest, SetInitValuesResetsOnlyTheCheckpointProgress) {
    GameManager::currentCheckpoint = 3;
    GameManager::unitsFromGuns = 9;
    GameManager::gunTypes = {GunType::big, GunType::middle, GunType::big};
    // The counters must survive because ContinueAfterWin() calls SetInitValues() right after
    // raising them; clearing them there would send the player back to the first level.
    GameManager::currentLevel = 4;
    GameManager::loopLevels = 1;
    GameManager::SetInitValues();
    EXPECT_EQ(GameManager::currentCheckpoint, 0);
    EXPECT_EQ(GameManager::unitsFromGuns, 0);
    EXPECT_EQ(GameManager::gunTypes,
              (std::array<GunType, 3>{GunType::small, GunType::small, GunType::small}));
    EXPECT_EQ(GameManager::currentLevel, 4);
    EXPECT_EQ(GameManager::loopLevels, 1);
}

} // namespace
