#pragma once
// Checkpoint: the line on the water that sweeps past the player's ship between two waves.
//
// It sits on the root of the checkpoint line template. The level spawner creates it with the
// identity rotation and no parent, then calls Activate. Until then the line is still (its
// per-frame update is off from the creation step on). Each frame once started it moves along its
// own backward axis (toward negative world Z) at GameConfig.checkpointSpeed world units per
// second. A newly launched line activates the first frame its world Z is strictly below
// GameConfig.checkpointActivateZPos: it takes the activated colour, starts the next wave, counts
// one more checkpoint passed and raises OnCheckpointActivated so the player's guns save their
// state. An activated line is removed the first frame its Z is strictly below
// GameConfig.checkpointDestroyZPos. A restored line (a level resumed after a passed checkpoint)
// starts activated at the activation Z and only moves away and goes: it starts no wave, raises
// nothing and leaves the counters alone. Main thread only.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/io/field_table_fwd.h"

class GameConfig;
class LevelSpawner;

class Checkpoint : public engine::Component {
    NB_COMPONENT(Checkpoint, engine::Component)
    NB_FIELDS_FRIEND(Checkpoint)
public:
    /// The visible line; it takes GameConfig.checkpointActivatedColor on activation (may be
    /// missing: the line then only moves).
    engine::Ref<engine::SpriteRenderer> lineSpriteRenderer;

    /// Starts the line. New (`isNewCheckpoint`): remembers `levelSpawner` to start its next wave
    /// on activation and raises OnCheckpointActivate then OnNormalWaterEvent. Restored: moves
    /// the line to the activation Z (X and Y kept) already activated and coloured; `levelSpawner`
    /// is not kept. Either way the line moves from the next frame on.
    void Activate(LevelSpawner* levelSpawner, bool isNewCheckpoint);
    /// The activation effects, in order: colour, activated, the spawner's next wave, one more
    /// checkpoint passed, the guns' units reset to 0, then OnCheckpointActivated. Runs once per
    /// line; a line already activated ignores it.
    void ActivateCheckpoint();

    /// The line has passed its activation point (or was created already passed).
    bool isActivated() const { return isActivated_; }
    /// Travel speed, world units per second.
    float speed() const { return speed_; }
    /// World Z of the activation point.
    float zPos() const { return zPos_; }
    /// World Z of the removal point.
    float zPosDestroy() const { return zPosDestroy_; }

protected:
    /// Copies the speed and the two Z points from the configuration and stops the line.
    void OnCreate() override;
    /// Moves the line, then activates it or removes it at its points.
    void OnUpdate() override;

private:
    void Colorize();

    engine::Ref<LevelSpawner> levelSpawner_;
    float speed_ = 0;
    bool isActivated_ = false;
    float zPos_ = 0;
    float zPosDestroy_ = 0;
    /// The published configuration; owned by the game-wide statics, lives for the run.
    const GameConfig* gameConfig_ = nullptr;
};

NB_DECLARE_FIELDS(Checkpoint)
