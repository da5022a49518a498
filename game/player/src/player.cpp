/*
 * Turns pointer input into requests that the ship's base send units to a gun. Creation first
 * registers the player with the progress manager, then hides the guns the level lacks and starts
 * the ship rocking. Each frame the pointer's state picks one path: a press starts the hold timer,
 * a held finger repeats the request at an interval, and a release either ends the hold or counts
 * as one tap. Taps and holds both end in the same ray cast, which hands the gun under the pointer
 * to PlayerShipBase.
 */
#include "game/player/player.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/gfx/camera.h"
#include "engine/io/fields.h"
#include "engine/io/log.h"
#include "engine/physics/physics_world.h"
#include "game/combat/player_gun.h"
#include "game/core/game_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/data/game_config.h"
#include "game/level/level.h"
#include "game/player/player_ship_base.h"
#include "game/world/water_rocking.h"

#include <string>

NB_DEFINE_COMPONENT(Player, NB_METHOD(Player, SetIsHolding), NB_METHOD(Player, ProcessHolding))
NB_FIELDS(Player, NB_FIELD(layerMaskBlock), NB_FIELD(guns), NB_FIELD(playerShipBase),
          NB_STATE_AS(isHolding_, "isHolding"))

void Player::OnCreate() {
    gameConfig_ = &GameManager::ConfigFor(*this);
    stageProgressManager_ = GameManager::stageProgressManager();
    if (StageProgressManager* progress = stageProgressManager_.Get()) progress->SetPlayer(this);
    RemoveMissingGuns();
    StartShipWaterShaking();
}

// Relies on guns being ordered left, center, right: with hasCenterGun false, guns[1] is the one
// hidden. A shorter list is allowed, and without a level all guns stay.
void Player::RemoveMissingGuns() {
    const Level* level = GameManager::level();
    if (!level) return;
    const PlayerShipSettings& ship = level->playerShipSettings;
    const bool has[3] = {ship.hasLeftGun, ship.hasCenterGun, ship.hasRightGun};
    for (std::size_t i = 0; i < 3 && i < guns.size(); ++i) {
        PlayerGun* gun = guns[i].Get();
        if (has[i] || !gun) continue;
        gun->gameObject().SetActive(false);
        // A gun whose creation step ran before this one has registered itself already; one
        // created later never will, being inactive. Either way it must not be found.
        if (StageProgressManager* progress = stageProgressManager_.Get())
            progress->RemovePlayerGun(gun);
    }
}

void Player::StartShipWaterShaking() {
    if (!gameConfig_) return;
    const WiggleAnimationProperties& w = gameConfig_->wiggleAnimationProperties;
    // A configuration that skipped its check may hold a duration of 0 or less: that axis keeps
    // still, said once a run.
    static bool warned[2] = {false, false};
    RockOnTheWater(transform(),
                   {w.playerXMaxRotation, w.playerXRotationDuration, w.playerZMaxRotation,
                    w.playerZRotationDuration},
                   rollSequence_, pitchSequence_, [](char axis) {
                       bool& once = warned[axis == 'x' ? 0 : 1];
                       if (once) return;
                       once = true;
                       // The arithmetic raises the axis letter to upper case, so 'x' names
                       // playerXRotationDuration in the warning.
                       engine::Log::Warning(
                           std::string("GameConfig.wiggleAnimationProperties.player") +
                           static_cast<char>(axis - 'a' + 'A') +
                           "RotationDuration must be above 0 for the player's ship to rock on "
                           "that axis; the axis stays still");
                   });
}

void Player::OnUpdate() {
    const engine::PointerState& pointer = runtime().pointer();
    if (pointer.pressed) {
        // The hold starts only when this delayed call fires; the pending check keeps a second
        // press from queuing another timer.
        if (!IsCallPending<&Player::SetIsHolding>() && gameConfig_)
            CallLater<&Player::SetIsHolding>(gameConfig_->holdOnGunTimeThreshold);
        // A tap shorter than a frame is pressed and released in the same frame: it is still a
        // tap, and it must not leave a hold timer running with the pointer up.
        if (pointer.released) OnRelease();
    } else if (pointer.held) {
        ProcessHolding();
    } else if (pointer.released) {
        OnRelease();
    }
}

// A release before the hold threshold is a tap and sends once; after it, the hold has already been
// sending, so nothing more is sent. With a threshold of 0.3 s, letting go at 0.1 s is a tap.
void Player::OnRelease() {
    if (isHolding_) {
        isHolding_ = false;
    } else {
        TryRaycastAndUpdateBase();
    }
    // Drops both the hold timer and the next repeat; a timer left over would set isHolding_ with
    // the pointer up.
    CancelAllCalls();
}

void Player::SetIsHolding() {
    isHolding_ = true;
}

// Runs every held frame, but its own pending call acts as the cooldown: while one is queued it
// returns, so requests are spaced by runningUnitSpawnTimer rather than by frame rate.
void Player::ProcessHolding() {
    if (!isHolding_ || IsCallPending<&Player::ProcessHolding>()) return;
    TryRaycastAndUpdateBase();
    if (gameConfig_) CallLater<&Player::ProcessHolding>(gameConfig_->runningUnitSpawnTimer);
}

// Uses the pointer's current position, so a finger that slides to another gun during a hold
// redirects the following units. The hit object itself must carry the PlayerGun; a hit on anything
// else sends nothing.
void Player::TryRaycastAndUpdateBase() {
    engine::Camera* camera = engine::Camera::Main(runtime());
    if (!camera) return;
    const engine::Ray ray = camera->ScreenPointToRay(runtime().pointer().position);
    const auto hit =
        engine::Raycast(runtime(), ray, kRayLength, static_cast<engine::LayerMask>(layerMaskBlock));
    if (!hit || !hit->gameObject) return;
    PlayerGun* gun = hit->gameObject->GetComponent<PlayerGun>();
    if (!gun) return;
    if (PlayerShipBase* base = playerShipBase.Get()) {
        base->TryUpdateBase(gun);
    } else if (!reportedNoBase_) {
        reportedNoBase_ = true;
        engine::Log::Error("Player on \"" + gameObject().name() +
                           "\" has no playerShipBase: set it to the ship's base object; taps on "
                           "the guns send no units");
    }
}
