#pragma once
// GameManager boots every load of the game's scene and holds the game-wide statics.
//
// Each load of "MainScene" holds one GameManager; its creation step runs before every other
// creation step of the load (creation priority -10000), because everything else reads the
// statics on creation. The first one of the process restores the level counters from the
// preference store ("CurrentLevel", "CurrentLoopLevel") and survives scene loads; the one a
// later load brings is a duplicate that removes its own object at the end of the frame but
// still sets up its scene. Setup: a root "Main" with the children "StageManager" and
// "StageProgressManager" carrying the two stage components, the published configuration, audio
// player and level (a copy of the selected level template, or the first child of the test-level
// holder in test mode), frame pacing (no vertical sync, 300 frames per second), and the level
// counters written back to the store.
//
// The statics live for the process; a scene load does not reset them. The references among
// them name scene components and compare missing once those are destroyed (between an unload
// and the next boot). Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/io/field_table_fwd.h"
#include "engine/io/json_document.h"
#include "engine/io/preference_store.h"
#include "game/data/game_types.h"

class AudioPlayer;
class GameConfig;
class Level;
class StageManager;
class StageProgressManager;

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
    /// The published configuration; it stays alive for the process once published.
    static const ::GameConfig* GameConfig();
    /// The configuration for `reader` to use: the published one or, when none is published (a
    /// scene without a game manager), the stock one (GameConfig's defaults), which lives for
    /// the process. The first stock read of a run logs one line naming `reader`.
    static const ::GameConfig& ConfigFor(const engine::Component& reader);

    // ---- Game-wide counters ----
    /// Checkpoints passed in the current attempt at the current level (= cleared waves at the
    /// head of the level's wave list); decides where a reloaded level resumes.
    static int32_t currentCheckpoint;
    /// Sum of the player guns' units at the last checkpoint; the ship base adds it on load.
    static int32_t unitsFromGuns;
    /// Size of each lane's player gun at the last checkpoint, indexed by GunPlacement value.
    static std::array<GunType, 3> gunTypes;
    /// Position of the level being played in the endless sequence = levels won so far;
    /// persisted under "CurrentLevel".
    static int32_t currentLevel;
    /// Levels won since the process started; not persisted.
    static int32_t currentLevelCount;
    /// Completed passes through the level list; persisted under "CurrentLoopLevel".
    static int32_t loopLevels;
    /// Index in the level list of the level being played.
    static int32_t loadLevelIndex;

    /// Resets the progress saved at checkpoints for a fresh start of a level (checkpoint 0,
    /// no units from the guns, every gun small); the level counters stay.
    static void SetInitValues();

    /// The lane's entry of gunTypes.
    static GunType& GunTypeOf(GunPlacement lane) {
        return gunTypes[static_cast<std::size_t>(lane)];
    }

    // ---- Services ----
    /// Uses `store` (not owned; it must outlive the game's use of it) for the level counters.
    /// The game opens one store for the process at start; null goes back to a store of the
    /// game manager's own that lives in memory only (the default).
    static void SetPreferenceStore(engine::PreferenceStore* store);
    /// The store the level counters are read from and written to.
    static engine::PreferenceStore& Preferences();

    /// True while a game manager survives scene loads (the first boot of the process ran).
    static bool HasInstance();

    /// FOR TESTS ONLY: puts every static back to its process-start state (no surviving
    /// instance, nothing published, counters 0, guns small, in-memory store) so that each
    /// test starts like a fresh process. The game never calls it.
    static void ResetStaticsForTests();

    /// Refuses a game manager that names no gameConfig: nothing in the battle can run without
    /// the configuration.
    static engine::Result<void> ValidateData(const GameManager& manager,
                                             const engine::JsonReader& fields);

protected:
    /// The boot.
    void OnCreate() override;

private:
    void Init();
    engine::GameObject& SpawnGameObject(const std::string& name);
    Level* SelectLevel();

    /// The node of the "Main" object created at boot; parent of the manager objects.
    engine::Ref<engine::GameObject> mainTrans;
};

NB_DECLARE_FIELDS(GameManager)
