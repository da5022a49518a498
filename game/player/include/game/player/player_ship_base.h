#pragma once
// PlayerShipBase: the reservoir of units on the player's ship, and the dispatch of running units.
//
// `baseUnits` starts with the units the guns held at the last checkpoint
// (GameManager::unitsFromGuns), grows by GameConfig.additionalUnitsToSpawn every
// GameConfig.spawnTimerAdditionalUnitInBase seconds (the repeating call "SpawnAdditionalUnits",
// first one full period after creation; each one flashes the base model white and bounces it)
// and by each wave's units (AddUnitsToBase). It is shown in decimal on `baseText`.
//
// A dispatch request (TryUpdateBase) is paid at once, `unitsToAdd` units, and queues its gun; an
// empty base ignores it (nothing paid, queued or sent) and only raises OnEmptyBaseTapEvent, so
// the base's label can show the player why nothing left. The routine "TryUnitsSpawning" sends the
// queued units one at a time, in request order, the first at once and then one every
// GameConfig.runningUnitSpawnTimer seconds: each is a running unit made from `unitPrefab` at the
// start of the deck path of its gun's lane. A lost level ends the automatic reinforcement; the
// dispatch goes on either way. Times are seconds of scaled time.

#include <cstdint>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/path_component.h"
#include "engine/anim/tween.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/template.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/io/field_table_fwd.h"
#include "engine/io/json_document.h"
#include "engine/ui/text_label.h"
#include "game/data/game_types.h"

class GameConfig;
class PlayerGun;
class StageProgressManager;

class PlayerShipBase : public engine::Component {
    NB_COMPONENT(PlayerShipBase, engine::Component)
    NB_FIELDS_FRIEND(PlayerShipBase)
public:
    /// Shows `baseUnits` as decimal text (may be missing).
    engine::Ref<engine::TextLabel> baseText;
    /// Deck paths from the base to the left, center and right guns.
    engine::Ref<engine::PathComponent> pathLeft;
    engine::Ref<engine::PathComponent> pathCenter;
    engine::Ref<engine::PathComponent> pathRight;
    /// The base model's mesh; its material 0 flashes at each reinforcement.
    engine::Ref<engine::MeshRenderer> skinnedMeshRenderer;
    /// The running unit template.
    engine::TemplatePtr unitPrefab;

    /// A dispatch request toward `playerGun`: pays `unitsToAdd` units and queues the gun, or
    /// does nothing at all when the base cannot pay.
    void TryUpdateBase(PlayerGun* playerGun);
    /// Adds `unitsToAdd` units (a wave's units) and updates the label.
    void AddUnitsToBase(int unitsToAdd);
    /// The deck path of a lane (null if the ship lacks it).
    engine::PathComponent* GetCorrectPath(GunPlacement gunPlacement) const;

    /// Raised when a dispatch request finds the base unable to pay and is ignored.
    engine::ListenerEvent<> OnEmptyBaseTapEvent;
    /// How far the wait for the next automatic reinforcement has run, 0 (one just came) to 1
    /// (the next is due); 0 once the reinforcement has ended with a lost level or never ran.
    float RefillFraction() const;

    /// Refuses a base that names no unitPrefab: it could never send a unit.
    static engine::Result<void> ValidateData(const PlayerShipBase& base,
                                             const engine::JsonReader& fields);

    /// Units in the base.
    int32_t baseUnits() const { return baseUnits_; }
    /// Units paid per dispatch and carried by each running unit.
    int32_t unitsToAdd() const { return unitsToAdd_; }
    /// The dispatch routine is running.
    bool isSpawning() const { return isSpawning_; }
    /// Dispatches requested and not finished (the one whose pause runs included).
    int32_t unitsToSpawn() const { return unitsToSpawn_; }
    /// Queued destinations not yet sent.
    std::size_t queuedUnits() const { return playerGuns_.size(); }

protected:
    /// Subscribes to the level end, caches the shared references and the animator, fills the
    /// base and starts the reinforcement, and builds the flash.
    void OnCreate() override;

private:
    // One queued dispatch: the gun and its lane, kept apart so that a unit can still be sent
    // down the right path should the gun be destroyed before the unit leaves.
    struct Dispatch {
        engine::Ref<PlayerGun> gun;
        GunPlacement lane = GunPlacement::left;
    };

    void SpawnAdditionalUnits();
    engine::Routine TryUnitsSpawning();
    void OnLevelEnd(bool isVictory);
    void InitBase();
    void InitFlashSequence();
    void UpdateText();
    void SpawnUnit(const Dispatch& dispatch);

    engine::Ref<engine::Animator> animator_;
    int32_t baseUnits_ = 0;
    int32_t unitsToAdd_ = 1;
    bool isSpawning_ = false;
    int32_t unitsToSpawn_ = 0;
    bool reportedNoUnit_ = false; // a unit that could not be sent has been logged
    // Scaled time of the last reinforcement (of creation before the first), for the refill
    // ring; negative while no reinforcement runs.
    double lastRefillTime_ = -1;
    std::vector<Dispatch> playerGuns_;
    /// The published configuration; owned by the game-wide statics, lives for the run.
    const GameConfig* gameConfig_ = nullptr;
    engine::Ref<StageProgressManager> stageProgressManager_;
    engine::Sequence flashSequence_;
};

NB_DECLARE_FIELDS(PlayerShipBase)
