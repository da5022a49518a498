#include "game/core/game_manager.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/gfx/render_settings.h"
#include "engine/io/fields.h"
#include "engine/io/log.h"
#include "game/core/audio_player.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/data/game_config.h"
#include "game/level/level.h"

// Runs before every other creation step of a load: everything else reads the statics then.
NB_DEFINE_COMPONENT_PRIORITY(GameManager, -10000)

NB_FIELDS(GameManager, NB_FIELD(gameConfig), NB_FIELD(SpawnLevel), NB_FIELD(testLevel),
          NB_STATE(mainTrans))

namespace {

// A stored level counter, or `fallback` when there is none. A value of the wrong kind or out of
// the range the game can show is replaced, with one log line, rather than trusted.
int32_t ReadCounter(const engine::PreferenceStore& store, const char* key, int32_t fallback) {
    if (!store.HasKey(key)) return fallback;
    if (!store.HoldsInt(key)) {
        engine::Log::Error(std::string("GameManager: the stored \"") + key +
                           "\" holds text, not a level number; starting from " +
                           std::to_string(fallback) + " and storing that");
        return fallback;
    }
    const int32_t value = store.GetInt(key, fallback);
    const int32_t kept =
        std::clamp(value, -GameManager::kMaxLevelCounter, GameManager::kMaxLevelCounter);
    if (kept != value)
        engine::Log::Error(
            std::string("GameManager: the stored \"") + key + "\" is " + std::to_string(value) +
            ", outside -" + std::to_string(GameManager::kMaxLevelCounter) + ".." +
            std::to_string(GameManager::kMaxLevelCounter) + "; using " + std::to_string(kept));
    return kept;
}

// The AudioPlayer on the first child of `manager`'s object, or null.
AudioPlayer* FirstChildAudioPlayer(const GameManager& manager) {
    engine::GameObject& object = manager.gameObject();
    if (object.children().empty()) return nullptr;
    return object.children().front()->GetComponent<AudioPlayer>();
}

} // namespace

StageManager* GameManager::stageManager() {
    return Run().stageManager.Get();
}
StageProgressManager* GameManager::stageProgressManager() {
    return Run().stageProgressManager.Get();
}
Level* GameManager::level() {
    return Run().level.Get();
}
AudioPlayer* GameManager::audioPlayer() {
    return Run().audioPlayer.Get();
}
const GameConfig* GameManager::GameConfig() {
    return Run().config.get();
}

const GameConfig& GameManager::ConfigFor(const engine::Component& reader) {
    GameManagerRunState& run = Run();
    if (run.config) return *run.config;
    static const ::GameConfig stock;
    if (!run.reportedMissingConfig) {
        run.reportedMissingConfig = true;
        engine::Log::Error("GameConfig: none is published (" + reader.GetType().name + " on \"" +
                           reader.gameObject().name() +
                           "\" asked first); give the scene a GameManager whose gameConfig names "
                           "the configuration asset. Using the stock configuration meanwhile");
    }
    return stock;
}

engine::Result<void> GameManager::ValidateData(const GameManager& manager,
                                               const engine::JsonReader& fields) {
    if (!manager.gameConfig)
        return fields.Field("gameConfig")
            .Error("the game manager names no gameConfig; give it the configuration asset "
                   "(\"_GameConfig.json\")");
    return {};
}

void GameManager::SetInitValues() {
    currentCheckpoint = 0;
    unitsFromGuns = 0;
    gunTypes.fill(GunType::small);
}

void GameManager::SetPreferenceStore(engine::PreferenceStore* store) {
    Run().store = store;
}

engine::PreferenceStore& GameManager::Preferences() {
    GameManagerRunState& run = Run();
    return run.store ? *run.store : run.ownStore;
}

bool GameManager::HasInstance() {
    return static_cast<bool>(Run().instance);
}

void GameManager::OnCreate() {
    GameManagerRunState& run = Run();
    engine::PreferenceStore& store = Preferences();
    if (run.instance) {
        // A game manager survives from an earlier load: this one only sets up its scene.
        scene().Destroy(gameObject());
    } else {
        run.loopLevels = ReadCounter(store, kCurrentLoopLevelKey, run.loopLevels);
        run.currentLevel = ReadCounter(store, kCurrentLevelKey, run.currentLevel);
        run.instance = this;
        scene().KeepAcrossLoads(gameObject());
    }
    // A won level adds one to the counters; they stay where the HUD can show them (and where
    // "+ 1" cannot overflow).
    run.currentLevel = std::clamp(run.currentLevel, -kMaxLevelCounter, kMaxLevelCounter);
    run.loopLevels = std::clamp(run.loopLevels, -kMaxLevelCounter, kMaxLevelCounter);
    Init();
    // At every load: the counters as the previous scene left them, with any pass increment.
    store.SetInt(kCurrentLoopLevelKey, run.loopLevels);
    store.SetInt(kCurrentLevelKey, run.currentLevel);
}

void GameManager::Init() {
    GameManagerRunState& run = Run();
    mainTrans = &scene().CreateObject("Main");
    engine::GameObject& stageObject = SpawnGameObject("StageManager");
    engine::GameObject& progressObject = SpawnGameObject("StageProgressManager");
    run.stageManager = &stageObject.AddComponent<StageManager>();
    run.stageProgressManager = &progressObject.AddComponent<StageProgressManager>();

    // The surviving instance's player, when there is one: a duplicate's own player goes with
    // the duplicate at the end of this frame.
    AudioPlayer* player = nullptr;
    if (GameManager* survivor = run.instance.Get()) player = FirstChildAudioPlayer(*survivor);
    if (!player) player = FirstChildAudioPlayer(*this);
    run.audioPlayer = player;

    run.config = gameConfig;
    run.level = SelectLevel();

    auto& render = runtime().Service<engine::RenderSettings>();
    render.SetSyncInterval(0);
    render.SetTargetFrameRate(kTargetFrameRate);
}

engine::GameObject& GameManager::SpawnGameObject(const std::string& name) {
    return scene().CreateObject(name, &mainTrans->transform());
}

Level* GameManager::SelectLevel() {
    if (!SpawnLevel) {
        // Test mode: the level placed first under the holder; the holder stays active.
        engine::GameObject* holder = testLevel.Get();
        Level* level = nullptr;
        if (holder && !holder->children().empty())
            level = holder->children().front()->GetComponent<Level>();
        if (!level)
            engine::Log::Error("GameManager is in test mode (SpawnLevel false) but its testLevel "
                               "holder has no first child with a Level: place a level under it");
        return level;
    }

    if (engine::GameObject* holder = testLevel.Get()) holder->SetActive(false);
    GameManagerRunState& run = Run();
    const LevelContainer* container = run.config ? run.config->levelContainerAsset.get() : nullptr;
    if (!container || container->levels.empty()) {
        engine::Log::Error("GameManager has no level to play: give the GameConfig a "
                           "levelContainerAsset with at least one level");
        return nullptr;
    }

    const int64_t count = static_cast<int64_t>(container->levels.size());
    int64_t index = int64_t{run.currentLevel} - count * int64_t{run.loopLevels};
    if (index >= count) {
        // The pass is complete: start the list again (one step, as the counters move by one
        // level per win).
        ++run.loopLevels;
        index = 0;
    } else if (index < 0) {
        // The stored position lies before the current pass: the list changed length between
        // runs. Keep both counters and play the level at the same place of the endless
        // sequence, currentLevel modulo the list length.
        index = ((int64_t{run.currentLevel} % count) + count) % count;
    }
    run.loadLevelIndex = static_cast<int32_t>(index);

    const engine::TemplatePtr& chosen = container->levels[static_cast<std::size_t>(index)];
    if (!chosen) {
        engine::Log::Error("GameManager: entry " + std::to_string(index) +
                           " of the level list names no template");
        return nullptr;
    }
    engine::GameObject& copy = scene().Instantiate(*chosen);
    Level* level = copy.GetComponent<Level>();
    if (!level)
        engine::Log::Error("GameManager: the level template \"" + chosen->source +
                           "\" has no Level on its root");
    return level;
}
