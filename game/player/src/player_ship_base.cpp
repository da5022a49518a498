/*
 * Keeps the ship's stock of units, refills it on a timer and sends units to the guns the player
 * picks. A request is paid for at once in TryUpdateBase and queued; a single routine then empties
 * the queue, creating one running unit per interval and activating it on the path of its lane. The
 * count label is rewritten after each change of baseUnits_. A lost level stops the refill, while a
 * won one leaves it running.
 */
#include "game/player/player_ship_base.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/io/fields.h"
#include "engine/io/log.h"
#include "game/combat/player_gun.h"
#include "game/core/game_manager.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/data/game_config.h"
#include "game/data/template_field_check.h"
#include "game/player/unit.h"

NB_DEFINE_COMPONENT(PlayerShipBase, NB_METHOD(PlayerShipBase, SpawnAdditionalUnits),
                    NB_METHOD(PlayerShipBase, TryUnitsSpawning))
NB_FIELDS(PlayerShipBase, NB_FIELD(baseText), NB_FIELD(pathLeft), NB_FIELD(pathCenter),
          NB_FIELD(pathRight), NB_FIELD(skinnedMeshRenderer), NB_FIELD(unitPrefab),
          NB_STATE_AS(baseUnits_, "baseUnits"), NB_STATE_AS(unitsToAdd_, "unitsToAdd"),
          NB_STATE_AS(isSpawning_, "isSpawning"), NB_STATE_AS(unitsToSpawn_, "unitsToSpawn"))

void PlayerShipBase::OnCreate() {
    if (StageManager* stageManager = GameManager::stageManager())
        stageManager->OnLevelEndEvent.AddListener(this, &PlayerShipBase::OnLevelEnd);
    stageProgressManager_ = GameManager::stageProgressManager();
    gameConfig_ = &GameManager::ConfigFor(*this);
    animator_ = gameObject().GetComponent<engine::Animator>();
    InitBase();
    InitFlashSequence();
}

void PlayerShipBase::InitBase() {
    // Added to the starting stock, not put in its place, so units carried over from the guns come
    // on top of it.
    baseUnits_ += GameManager::unitsFromGuns;
    UpdateText();
    if (!gameConfig_) return;
    const double period = gameConfig_->spawnTimerAdditionalUnitInBase;
    if (period > 0) {
        CallRepeating<&PlayerShipBase::SpawnAdditionalUnits>(period, period);
        // The first refill comes after a full period, so the wait shown by RefillFraction is
        // counted from here.
        lastRefillTime_ = time().time;
    } else {
        engine::Log::Error("PlayerShipBase: GameConfig.spawnTimerAdditionalUnitInBase must be "
                           "above 0; the base gets no automatic reinforcement");
    }
}

void PlayerShipBase::InitFlashSequence() {
    engine::MeshRenderer* renderer = skinnedMeshRenderer.Get();
    if (!renderer || !gameConfig_) return;
    // The colour is read once, at creation, and each flash ends on it; a base colour set later
    // would be overwritten by the next flash.
    const engine::Color original = renderer->material().GetColor(engine::Material::kBaseColor);
    // Despite its name this is the length of each half: a flashDuration of 0.1 gives 0.1 s to
    // white and 0.1 s back, 0.2 s in all.
    const float half = gameConfig_->flashDuration;
    const std::string property(engine::Material::kBaseColor);
    flashSequence_ = engine::MakeSequence(*this);
    flashSequence_.Append(engine::MaterialColorTo(*renderer, 0, property, {1, 1, 1, 1}, half))
        .Append(engine::MaterialColorTo(*renderer, 0, property, original, half))
        .SetAutoKill(false)
        .Pause();
}

void PlayerShipBase::SpawnAdditionalUnits() {
    lastRefillTime_ = time().time;
    flashSequence_.Restart();
    if (engine::Animator* a = animator_.Get()) a->SetTrigger("BounceBase");
    if (gameConfig_) baseUnits_ += gameConfig_->additionalUnitsToSpawn;
    UpdateText();
}

void PlayerShipBase::AddUnitsToBase(int unitsToAdd) {
    baseUnits_ += unitsToAdd;
    UpdateText();
}

void PlayerShipBase::TryUpdateBase(PlayerGun* playerGun) {
    if (!playerGun) return;
    // The stock may fall to exactly 0 but not below. With unitsToAdd_ at 5, a stock of 5 pays and
    // becomes 0, while a stock of 4 is refused and only raises the empty-tap event.
    if (baseUnits_ - unitsToAdd_ < 0) {
        OnEmptyBaseTapEvent.Invoke();
        return;
    }
    // The lane is stored beside the gun so that the path can still be chosen if the gun is gone
    // when its turn comes. The entry must be queued before the routine starts, or its loop could
    // find no work.
    playerGuns_.push_back({playerGun, playerGun->playerGunPlacement});
    unitsToSpawn_ += 1;
    if (!isSpawning_) StartRoutine<&PlayerShipBase::TryUnitsSpawning>();
    baseUnits_ -= unitsToAdd_;
    UpdateText();
    if (engine::Animator* a = animator_.Get()) a->SetTrigger("BounceBase");
}

engine::Routine PlayerShipBase::TryUnitsSpawning() {
    isSpawning_ = true;
    while (unitsToSpawn_ > 0 && !playerGuns_.empty()) {
        // A copy, since the erase below removes the queue's own entry.
        const Dispatch next = playerGuns_.front();
        playerGuns_.erase(playerGuns_.begin());
        SpawnUnit(next);
        co_await engine::WaitSeconds{gameConfig_ ? gameConfig_->runningUnitSpawnTimer : 0.0};
        // Counted down only after the wait, so a request made during the last wait raises
        // unitsToSpawn_ from 1 to 2 and this same loop serves it, still spaced by the interval.
        unitsToSpawn_ -= 1;
    }
    isSpawning_ = false;
}

// Null means an unset path or an unknown lane; SpawnUnit treats both as a lost dispatch.
engine::PathComponent* PlayerShipBase::GetCorrectPath(GunPlacement gunPlacement) const {
    switch (gunPlacement) {
    case GunPlacement::left:
        return pathLeft.Get();
    case GunPlacement::center:
        return pathCenter.Get();
    case GunPlacement::right:
        return pathRight.Get();
    }
    return nullptr;
}

// The units were already taken from the stock when the request was queued, so an early return here
// does not give them back. Both errors share reportedNoUnit_, so a base logs only the first of
// them.
void PlayerShipBase::SpawnUnit(const Dispatch& dispatch) {
    engine::PathComponent* path = GetCorrectPath(dispatch.lane);
    if (!path || !unitPrefab) {
        if (!reportedNoUnit_)
            engine::Log::Error("PlayerShipBase on \"" + gameObject().name() +
                               "\": set unitPrefab and the deck path of every lane; units sent "
                               "down a lane without them are lost");
        reportedNoUnit_ = true;
        return;
    }
    engine::GameObject& made =
        scene().Instantiate(*unitPrefab, path->PointAtDistance(0), engine::Identity(), nullptr);
    if (Unit* unit = made.GetComponent<Unit>()) {
        unit->Activate(path, dispatch.gun.Get(), unitsToAdd_);
    } else {
        if (!reportedNoUnit_)
            engine::Log::Error("PlayerShipBase: the unit template \"" + unitPrefab->source +
                               "\" carries no Unit on its root");
        reportedNoUnit_ = true;
        scene().Destroy(made);
        return;
    }
    // Reached only once a unit has been created and activated, so failed dispatches are not
    // announced.
    if (StageProgressManager* progress = stageProgressManager_.Get())
        progress->OnRunningUnitSpawn.Invoke();
}

void PlayerShipBase::OnLevelEnd(bool isVictory) {
    if (isVictory) return;
    CancelAllCalls();
    // A negative time marks that no refill is coming, which makes RefillFraction return 0.
    lastRefillTime_ = -1;
}

float PlayerShipBase::RefillFraction() const {
    if (lastRefillTime_ < 0 || !gameConfig_) return 0;
    const double period = gameConfig_->spawnTimerAdditionalUnitInBase;
    if (!(period > 0)) return 0;
    // With a period of 4 s, 1 s after the last refill gives 0.25; the clamp holds a late refill at
    // 1.
    return static_cast<float>(std::clamp((time().time - lastRefillTime_) / period, 0.0, 1.0));
}

void PlayerShipBase::UpdateText() {
    if (engine::TextLabel* label = baseText.Get()) label->SetText(std::to_string(baseUnits_));
}

engine::Result<void> PlayerShipBase::ValidateData(const PlayerShipBase& base,
                                                  const engine::JsonReader& fields) {
    return CheckTemplateField<Unit>(base.unitPrefab, fields, "unitPrefab", "the ship base",
                                    "the running unit template");
}
