/*
 * Builds the world a flow test runs in. SetUp opens the preference store, hands it to the game and
 * analytics singletons, and makes the config; Boot registers a loader that calls MakeScene at each
 * load, so a setting changed by a test shows in the next Reload. RestartProcess replaces runtime
 * and store but keeps config and folder, and registers no scene itself, so Boot has to follow it.
 */
#include "flow_fixture.h"

#include "engine/audio/audio_source.h"
#include "game/analytics/game_analytics.h"
#include "game/core/audio_player.h"
#include "game/level/level.h"
#include "sdk/analytics/analytics_sdk.h"

namespace flowtest {

using Quelbo::Analytics::GameAnalytics;
using sdk::analytics::AnalyticsSdk;

engine::TemplateNode LevelNode(const std::string& name) {
    engine::TemplateNode node;
    node.name = name;
    node.components.push_back(engine::ComponentSpec::Of<Level>());
    return node;
}

void FlowFixture::SetUp() {
    store = std::make_unique<engine::PreferenceStore>(dir / engine::PreferenceStore::kFileName);
    rt = std::make_unique<engine::Runtime>();
    GameManager::SetPreferenceStore(store.get());
    GameAnalytics::Instance().SetPreferenceStore(store.get());
    AnalyticsSdk::Instance().SetDataDirectory(dir.path());
    // Starts 438,000 hours (fifty years of 365 days) past the clock's zero. The raw pointer is
    // taken before the move, since the runtime then holds the clock.
    auto wall = std::make_unique<engine::ManualWallClock>(engine::WallTime{} +
                                                          std::chrono::hours(24 * 365 * 50));
    clock = wall.get();
    rt->SetWallClock(std::move(wall));
    config = std::make_shared<GameConfig>();
    SetLevelCount(3);
}

void FlowFixture::TearDown() {
    // Members are destroyed in reverse order of declaration, which would take log and config away
    // before rt; resetting here ends the runtime while they still exist.
    rt.reset();
}

void FlowFixture::SetLevelCount(int count) {
    auto container = std::make_shared<LevelContainer>();
    for (int i = 0; i < count; ++i) {
        auto t = std::make_shared<engine::Template>();
        t->source = "levels/level_" + std::to_string(i) + ".json";
        t->root = LevelNode("Level_" + std::to_string(i));
        container->levels.push_back(t);
    }
    config->levelContainerAsset = container;
}

std::shared_ptr<engine::SceneDocument> FlowFixture::MakeScene() const {
    auto doc = std::make_shared<engine::SceneDocument>();
    doc->name = "MainScene";

    engine::TemplateNode manager;
    manager.name = "GameManager";
    // Local copies keep the callback from reaching into the fixture. The flag is fixed when the
    // scene is built, but cfg points at the same GameConfig, so a later SetLevelCount shows
    // through it.
    std::shared_ptr<const GameConfig> cfg = config;
    const bool spawn = spawnLevel;
    manager.components.push_back(engine::ComponentSpec::Of<GameManager>(
        [cfg, spawn](GameManager& gm, const engine::BuildContext& ctx) {
            gm.gameConfig = cfg;
            gm.SpawnLevel = spawn;
            gm.testLevel = ctx.Resolve("TestLevels");
        }));
    engine::TemplateNode audio;
    audio.name = "AudioPlayer";
    audio.components.push_back(engine::ComponentSpec::Of<engine::AudioSource>());
    audio.components.push_back(engine::ComponentSpec::Of<AudioPlayer>());
    manager.children.push_back(audio);

    engine::TemplateNode holder;
    holder.name = "TestLevels";
    holder.components.push_back(engine::ComponentSpec::Of<TestLevel>());
    holder.children = testLevels;

    doc->roots.push_back(manager);
    doc->roots.push_back(holder);
    for (const auto& r : extraRoots)
        doc->roots.push_back(r);
    return doc;
}

void FlowFixture::Boot() {
    rt->RegisterScene("MainScene", [this](std::string&) { return MakeScene(); });
    std::string error;
    ASSERT_TRUE(rt->LoadSceneNow("MainScene", &error)) << error;
}

void FlowFixture::Reload() {
    rt->LoadScene("MainScene");
    rt->Step();
}

void FlowFixture::RestartProcess() {
    // The runtime goes first, while the old store still exists. The raw clock pointer is stale
    // from here until it is set again below.
    rt.reset();
    store = std::make_unique<engine::PreferenceStore>(dir / engine::PreferenceStore::kFileName);
    rt = std::make_unique<engine::Runtime>();
    GameManager::SetPreferenceStore(store.get());
    GameAnalytics::Instance().SetPreferenceStore(store.get());
    AnalyticsSdk::Instance().SetDataDirectory(dir.path());
    auto wall = std::make_unique<engine::ManualWallClock>();
    clock = wall.get();
    rt->SetWallClock(std::move(wall));
}

std::string FlowFixture::LevelName() const {
    Level* level = GameManager::level();
    return level ? level->gameObject().name() : "";
}

std::vector<std::string> FlowFixture::EventLines() const {
    std::vector<std::string> out;
    // rfind from position 0 can match only at the start of the line.
    for (const auto& l : log.Lines())
        if (l.rfind("SendEvent: ", 0) == 0) out.push_back(l);
    return out;
}

} // namespace flowtest
