#pragma once
// Player: the player's ship. It turns the pointer into dispatch requests to the ship's base.
//
// A tap (press and release before GameConfig.holdOnGunTimeThreshold seconds) dispatches once, at
// the release, toward the gun under the pointer at that moment. A press held past the threshold
// becomes a hold ("SetIsHolding"): one attempt on the next held frame, then one every
// GameConfig.runningUnitSpawnTimer seconds ("ProcessHolding"), each aimed anew, so a hold can
// sweep from gun to gun; the release ends the hold without a further attempt. Every attempt
// casts a ray from the main camera through the pointer, up to 2000 world units, against the
// layers in `layerMaskBlock`: the first collider hit decides, and only a hit on an object
// carrying a PlayerGun is a request (PlayerShipBase::TryUpdateBase). A press and release within
// one frame counts as a tap.
//
// On creation the ship registers itself with the stage registry, takes out the guns the level's
// ship lacks (deactivated and kept out of the registry whichever was created first) and starts
// rocking on the water. Times are seconds of scaled time; angles degrees.

#include <cstdint>
#include <vector>

#include "engine/anim/tween.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/io/field_table_fwd.h"

class GameConfig;
class PlayerGun;
class PlayerShipBase;
class StageProgressManager;

class Player : public engine::Component {
    NB_COMPONENT(Player, engine::Component)
    NB_FIELDS_FRIEND(Player)
public:
    /// Distance the tap ray reaches, world units.
    static constexpr float kRayLength = 2000.0f;

    /// Layers the tap ray can hit (bit n for layer n); objects on them in front of a gun block it.
    std::int32_t layerMaskBlock = -1;
    /// The ship's guns: 0 left, 1 center, 2 right (three entries, any of them may be missing).
    std::vector<engine::Ref<PlayerGun>> guns = std::vector<engine::Ref<PlayerGun>>(3);
    /// The base that receives the requests.
    engine::Ref<PlayerShipBase> playerShipBase;

    /// Delayed-call target: the press has become a hold.
    void SetIsHolding();
    /// A hold step: one attempt and the next one scheduled, unless one is pending.
    void ProcessHolding();
    /// One dispatch attempt at the pointer's current position.
    void TryRaycastAndUpdateBase();

    /// The pointer is held past the hold threshold.
    bool isHolding() const { return isHolding_; }
    /// The sequences rocking the ship (roll, then pitch); inert before the creation step.
    const engine::Sequence& rollSequence() const { return rollSequence_; }
    const engine::Sequence& pitchSequence() const { return pitchSequence_; }

protected:
    /// Registers the ship, removes the guns the level lacks and starts the rocking.
    void OnCreate() override;
    /// Reads the pointer: press, hold, release (see the class comment).
    void OnUpdate() override;

private:
    void RemoveMissingGuns();
    void StartShipWaterShaking();
    void OnRelease();

    /// The published configuration; owned by the game-wide statics, lives for the run.
    const GameConfig* gameConfig_ = nullptr;
    engine::Ref<StageProgressManager> stageProgressManager_;
    bool isHolding_ = false;
    bool reportedNoBase_ = false; // a tap without a base to send from has been logged
    engine::Sequence rollSequence_;
    engine::Sequence pitchSequence_;
};

NB_DECLARE_FIELDS(Player)
