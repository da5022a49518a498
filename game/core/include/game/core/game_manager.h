#pragma once
// GameManager boots every load of the game's scene and holds the game-wide statics.
//
// Each load of "MainScene" holds one GameManager; its creation step runs before every other
// creation step of the load (creation priority -10000), because everything else reads the
// statics on creation. The first one of the run restores the level counters from the
// preference store ("CurrentLevel", "CurrentLoopLevel") and survives scene loads; the one a
// later load brings is a duplicate that removes its own object at the end of the frame but
// still sets up its scene. Setup: a root "Main" with the children "StageManager" and
// "StageProgressManager" carrying the two stage components, the published configuration, audio
// player and level (a copy of the selected level template, or the first child of the test-level
// holder in test mode), frame pacing (no vertical sync, 300 frames per second), and the level
// counters written back to the store.
//
// The statics live for the run: they are fields of GameManagerRunState, held by the running
// runtime (engine::Runtime::RunService), so they start afresh with each runtime, outlive scene
// loads and die with the runtime. The counters read and write like plain static members
// (engine::RunStatic); using any of them while no runtime is current asserts. The references
// among them name scene components and compare missing once those are destroyed (between an
// unload and the next boot). Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/run_static.h"
#include "engine/core/runtime.h"
#include "engine/io/field_table_fwd.h"
#include "engine/io/json_document.h"
#include "engine/io/preference_store.h"
#include "game/data/game_types.h"

class AudioPlayer;
class GameConfig;
class Level;
class StageManager;
class StageProgressManager;

class GameManager;

/// The game manager's game-wide state for one run, in the running runtime: created at its first
/// use in the run, destroyed with the runtime. Reached through GameManager's static members.
struct GameManagerRunState final : engine::RuntimeService {
    int32_t currentCheckpoint = 0;
    int32_t unitsFromGuns = 0;
    std::array<GunType, 3> gunTypes = {GunType::small, GunType::small, GunType::small};
    int32_t currentLevel = 0;
    int32_t currentLevelCount = 0;
    int32_t loopLevels = 0;
    int32_t loadLevelIndex = 0;

private:
    friend class GameManager;

    // The surviving game manager and the published references.
    engine::Ref<GameManager> instance;
    engine::Ref<StageManager> stageManager;
    engine::Ref<StageProgressManager> stageProgressManager;
    engine::Ref<Level> level;
    engine::Ref<AudioPlayer> audioPlayer;
    // The configuration is a shared data asset, not a scene object: holding it keeps it alive.
    std::shared_ptr<const ::GameConfig> config;
    // The store set with SetPreferenceStore, else null for `ownStore`.
    engine::PreferenceStore* store = nullptr;
    engine::PreferenceStore ownStore = engine::PreferenceStore::InMemory();
    // Set once the missing configuration has been reported: one line a run, not one per reader.
    bool reportedMissingConfig = false;
};

class GameManager : public engine::Component {
    NB_COMPONENT(GameManager, engine::Component)
    NB_FIELDS_FRIEND(GameManager)
public:
    /// Preference keys of the level counters.
    static constexpr const char* kCurrentLevelKey = "CurrentLevel";
    static constexpr const char* kCurrentLoopLevelKey = "CurrentLoopLevel";
    /// The largest magnitude a level counter keeps (level and pass numbers shown are one more).
    static constexpr int32_t kMaxLevelCounter = 999'999'999;
    /// Frame pacing fixed at boot.
    static constexpr int kTargetFrameRate = 300;

    // ---- Set in the scene ----
    /// The configuration to publish.
    std::shared_ptr<const ::GameConfig> gameConfig;
    /// True: play a level of the level list; false: test mode, play the first child of
    /// `testLevel`.
    bool SpawnLevel = true;
    /// Holder of hand-placed test levels (its first child carries the Level to test).
    engine::Ref<engine::GameObject> testLevel;

    // ---- Published references (read only; missing until a boot publishes them) ----
    /// The stage manager of the current scene.
    static StageManager* stageManager();
    /// The stage progress registry of the current scene.
    static StageProgressManager* stageProgressManager();
    /// The level being played in the current scene.
    static Level* level();
    /// The one-shot sound player.
    static AudioPlayer* audioPlayer();
    /// The published configuration; it stays alive for the run once published.
    static const ::GameConfig* GameConfig();
    /// The configuration for `reader` to use: the published one or, when none is published (a
    /// scene without a game manager), the stock one (GameConfig's defaults), which lives for
    /// the process. The first stock read of a run logs one line naming `reader`.
    static const ::GameConfig& ConfigFor(const engine::Component& reader);

    // ---- Game-wide counters (per run; see the file comment) ----
    template <auto Field> using Counter = engine::RunStatic<GameManagerRunState, Field>;
    /// Checkpoints passed in the current attempt at the current level (= cleared waves at the
    /// head of the level's wave list); decides where a reloaded level resumes.
    static inline Counter<&GameManagerRunState::currentCheckpoint> currentCheckpoint{};
    /// Sum of the player guns' units at the last checkpoint; the ship base adds it on load.
    static inline Counter<&GameManagerRunState::unitsFromGuns> unitsFromGuns{};
    /// Size of each lane's player gun at the last checkpoint, indexed by GunPlacement value.
    static inline Counter<&GameManagerRunState::gunTypes> gunTypes{};
    /// Position of the level being played in the endless sequence = levels won so far;
    /// persisted under "CurrentLevel".
    static inline Counter<&GameManagerRunState::currentLevel> currentLevel{};
    /// Levels won since the run started; not persisted.
    static inline Counter<&GameManagerRunState::currentLevelCount> currentLevelCount{};
    /// Completed passes through the level list; persisted under "CurrentLoopLevel".
    static inline Counter<&GameManagerRunState::loopLevels> loopLevels{};
    /// Index in the level list of the level being played.
    static inline Counter<&GameManagerRunState::loadLevelIndex> loadLevelIndex{};

    /// Resets the progress saved at checkpoints for a fresh start of a level (checkpoint 0,
    /// no units from the guns, every gun small); the level counters stay.
    static void SetInitValues();

    /// The lane's entry of gunTypes.
    static GunType& GunTypeOf(GunPlacement lane) {
        return gunTypes[static_cast<std::size_t>(lane)];
    }

    // ---- Services ----
    /// Uses `store` (not owned; it must outlive the run's use of it) for the level counters.
    /// The game opens one store at start; null goes back to a store of the run's own that lives
    /// in memory only (the default).
    static void SetPreferenceStore(engine::PreferenceStore* store);
    /// The store the level counters are read from and written to.
    static engine::PreferenceStore& Preferences();

    /// True while a game manager survives scene loads (the first boot of the run ran).
    static bool HasInstance();

    /// Refuses a game manager that names no gameConfig: nothing in the battle can run without
    /// the configuration.
    static engine::Result<void> ValidateData(const GameManager& manager,
                                             const engine::JsonReader& fields);

protected:
    /// The boot.
    void OnCreate() override;

private:
    static GameManagerRunState& Run() { return engine::Runtime::RunService<GameManagerRunState>(); }
    void Init();
    engine::GameObject& SpawnGameObject(const std::string& name);
    Level* SelectLevel();

    /// The node of the "Main" object created at boot; parent of the manager objects.
    engine::Ref<engine::GameObject> mainTrans;
};

NB_DECLARE_FIELDS(GameManager)
