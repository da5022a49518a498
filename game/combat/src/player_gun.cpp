/*
 * Runs a player's gun from arriving units to its loss. AddUnits raises the count and may swap in a
 * larger model through SpawnNewGun, which hands it to the base class for aiming and firing;
 * MinusHP lowers the count and ends the gun and the level below zero. NoteFight runs each frame
 * and before each hit, so the fall event can report the fight. Registration is tracked by
 * registered_, because creation, switching on or off, loss and level end all touch it. The saved
 * size in GameManager links a checkpoint to the next OnCreate.
 */
#include "game/combat/player_gun.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/core/scene.h"
#include "engine/io/fields.h"
#include "engine/io/log.h"
#include "game/combat/gun_fire_and_animation.h"
#include "game/core/game_manager.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/data/game_config.h"

NB_DEFINE_COMPONENT(PlayerGun)
NB_FIELDS(PlayerGun, NB_FIELD(playerGunPlacement), NB_FIELD(dottedLine),
          NB_STATE_AS(unitsRunning_, "unitsRunning"), NB_FIELD(explosionPSPrefab),
          NB_FIELD(middleGunObj), NB_FIELD(bigGunObj), NB_FIELD(growthPSPrefab),
          NB_STATE_AS(gunType_, "gunType"))

namespace {
constexpr engine::Color kFlashColor{1, 1, 1, 1};

std::size_t LaneIndex(GunPlacement lane) {
    const auto i = static_cast<std::size_t>(lane);
    // The lane indexes GameManager::gunTypes, so a value outside 0 to 2 would reach past the three
    // lanes.
    NB_ASSERT(i < 3, "a player gun's lane is left, center or right");
    return i;
}
} // namespace

void PlayerGun::OnCreate() {
    Gun::OnCreate();
    // Has to follow Gun::OnCreate, which caches the registry that Register uses.
    Register();
    // This is the length of the aiming turn. Shooting normally starts when that turn completes, so
    // it also sets the delay before the first shot.
    rotationTimer = gameConfig->playerStartShotDelay;
    shotingSpeed_ = gameConfig->smallGunSpeed;
    if (GunFireAndAnimation* fire = gunFireAndAnimation_.Get())
        fire->SetAnimationShotingSpeed(shotingSpeed_);
    if (StageManager* stage = stageManager.Get())
        stage->OnLevelEndEvent.AddListener(this, &PlayerGun::OnLevelEnd);
    if (StageProgressManager* progress = stageProgressManager.Get())
        progress->OnCheckpointActivated.AddListener(this, &PlayerGun::SaveGunUnits);

    // A level replayed from a checkpoint starts the gun at the size it had there; no flash.
    const GunType saved = GameManager::gunTypes[LaneIndex(playerGunPlacement)];
    // Only the size comes back, with its model and pace; the unit count is not restored here.
    if (saved == GunType::big)
        SpawnBigGun();
    else if (saved == GunType::middle)
        SpawnMiddleGun();

    const float p = gameConfig->gunPunchAnimPower;
    // Kept alive and paused, so that AddUnits can replay the same tween with Restart on every
    // arrival.
    punchTween_ =
        engine::PunchScale(transform(), {p, p, p}, gameConfig->gunPunchAnimDuration, 10, 1)
            .SetAutoKill(false)
            .Pause();
    // Until this is set OnEnabled does nothing, which leaves the first registration to OnCreate.
    created_ = true;
}

void PlayerGun::OnEnabled() {
    // A gun switched off (a lane the level's ship lacks) takes no part in the battle: it leaves
    // the registry while off and comes back when switched on again.
    if (created_ && !registered_) Register();
}

void PlayerGun::OnDisabled() {
    Unregister();
}

void PlayerGun::Register() {
    if (StageProgressManager* progress = stageProgressManager.Get()) {
        progress->AddPlayerGun(this);
        registered_ = true;
    }
}

void PlayerGun::Unregister() {
    // Makes repeated calls harmless: a lost gun is unregistered by MinusHP and again by OnDisabled
    // before its destruction.
    if (!registered_) return;
    registered_ = false;
    if (StageProgressManager* progress = stageProgressManager.Get())
        progress->RemovePlayerGun(this);
}

void PlayerGun::AddUnits(int units) {
    WarObject::AddUnits(units);
    // One call stands for one arriving runner, whatever number of units it brings. With two on the
    // way, the first arrival leaves 1 and the line stays; the second hides it. The floor at 0
    // covers arrivals that were never announced through AddRunningUnits.
    unitsRunning_ = std::max(0, unitsRunning_ - 1);
    if (unitsRunning_ <= 0)
        if (engine::GameObject* line = dottedLine.Get()) line->SetActive(false);
    punchTween_.Restart();

    // The else keeps growth to one step. If the thresholds were 10 and 20, a small gun reaching 25
    // would become middle now and big at the next arrival. The flash comes after the spawn because
    // it looks up the renderer through the newly adopted model.
    if (gunType_ == GunType::middle && unitNumber_ >= gameConfig->bigGunUnits) {
        SpawnBigGun();
        PlayFlashSequence();
        SpawnGrowthEffect();
    } else if (gunType_ == GunType::small && unitNumber_ >= gameConfig->middleGunUnits) {
        SpawnMiddleGun();
        PlayFlashSequence();
        SpawnGrowthEffect();
    }
}

void PlayerGun::AddRunningUnits() {
    unitsRunning_ += 1;
    if (engine::GameObject* line = dottedLine.Get()) line->SetActive(true);
}

void PlayerGun::MinusHP(int damage) {
    // Noted before the subtraction, so the peak includes the units held just before the hit: a gun
    // with 3 units hit for 5 records 3 and then falls at -2.
    NoteFight(unitNumber_);
    Gun::MinusHP(damage);
    if (unitNumber_ >= 0) return;
    // A second hit in the frame of the loss finds the gun still there (its removal takes effect
    // at the end of the frame); the loss has been dealt with once already.
    if (gameObject().IsDestroyRequested()) return;
    OnGunFallEvent.Invoke(
        {playerGunPlacement, fightPeakUnits_, fightOpponentUnits_, fightOpponent_});
    SpawnExplosion();
    if (StageManager* stage = stageManager.Get()) stage->FailGame();
    Unregister();
    scene().Destroy(gameObject());
}

void PlayerGun::SetTargetGun() {
    StageProgressManager* progress = stageProgressManager.Get();
    targetWarObject_ = progress ? progress->GetWarObject(playerGunPlacement) : nullptr;
    if (targetWarObject_) {
        // Clearing canRotateToTarget_ sends Gun::OnUpdate back through the range check and the
        // timed turn for the new target. Left true, the model would merely track it, and no turn
        // would complete to start the shooting again.
        rotationKoef = 0;
        canRotateToTarget_ = false;
    }
}

void PlayerGun::SaveGunUnits() {
    // Added rather than assigned because the guns share one total: guns holding 4, 7 and 0 units
    // raise it by 11.
    GameManager::unitsFromGuns += unitNumber_;
    GameManager::gunTypes[LaneIndex(playerGunPlacement)] = gunType_;
}

void PlayerGun::OnLevelEnd(bool isVictory) {
    if (isVictory) return;
    // A gun already lost to a hit has had its explosion and is only waiting for removal.
    if (gameObject().IsDestroyRequested()) return;
    SpawnExplosion();
    Unregister();
    scene().Destroy(gameObject());
}

void PlayerGun::SpawnExplosion() {
    if (explosionPSPrefab)
        scene().Instantiate(*explosionPSPrefab, transform().position(), engine::Identity(),
                            nullptr);
}

void PlayerGun::OnUpdate() {
    Gun::OnUpdate();
    // Gun::OnUpdate returns early for an empty gun, but the fight is still noted here.
    NoteFight(unitNumber_);
}

void PlayerGun::NoteFight(int32_t unitsHeld) {
    StageProgressManager* progress = stageProgressManager.Get();
    WarObject* opponent = progress ? progress->GetWarObject(playerGunPlacement) : nullptr;
    // A new opponent starts a fresh record; the same one, or none, only lets the peak rise. A gun
    // that meets 20 units while holding 5 and later grows to 12 reports 12 against 20, even if the
    // opponent's count has changed since.
    if (opponent && opponent != fightOpponent_.Get()) {
        fightOpponent_ = opponent;
        fightOpponentUnits_ = opponent->unitNumber();
        fightPeakUnits_ = unitsHeld;
    } else {
        fightPeakUnits_ = std::max(fightPeakUnits_, unitsHeld);
    }
}

void PlayerGun::SpawnGrowthEffect() {
    if (growthPSPrefab)
        scene().Instantiate(*growthPSPrefab, transform().position(), engine::Identity(),
                            &transform());
}

void PlayerGun::SpawnMiddleGun() {
    // Size and pace change before the model is spawned, since SpawnNewGun passes the pace to the
    // new animator. The size advances even when the template is missing; only the model stays.
    gunType_ = GunType::middle;
    shotingSpeed_ = gameConfig->middleGunSpeed;
    SpawnNewGun(middleGunObj);
}

void PlayerGun::SpawnBigGun() {
    gunType_ = GunType::big;
    shotingSpeed_ = gameConfig->bigGunSpeed;
    SpawnNewGun(bigGunObj);
}

void PlayerGun::SpawnNewGun(const engine::TemplatePtr& gunTemplate) {
    if (!gunTemplate) {
        if (!reportedNoModel_)
            engine::Log::Warning("PlayerGun on '" + gameObject().name() +
                                 "' has no template for its next size: set middleGunObj and "
                                 "bigGunObj; it keeps its current model");
        reportedNoModel_ = true;
        return;
    }
    // Destruction takes effect at the end of the frame, so the old model still exists while the
    // new one is set up; AdoptModel moves the gun's references over to the new one.
    if (engine::GameObject* old = thisGun.Get()) scene().Destroy(*old);
    engine::GameObject& model =
        scene().Instantiate(*gunTemplate, transform().position(), engine::Identity(), &transform());
    // The model was created with an identity world rotation; this lines it up with the gun
    // instead, however the ship is turned.
    model.transform().SetLocalRotation(engine::Identity());
    AdoptModel(model);
    if (GunFireAndAnimation* fire = gunFireAndAnimation_.Get())
        fire->SetAnimationShotingSpeed(shotingSpeed_);
    // AdoptModel may have ended the turn whose completion would have started the shooting, and the
    // new model has not been given a target yet. The routine calls Shot on it, or returns at once
    // when there is no target or it is out of range.
    StartRoutine<&PlayerGun::DoShooting>();
}

void PlayerGun::PlayFlashSequence() {
    GunFireAndAnimation* fire = gunFireAndAnimation_.Get();
    gunSkinnedMeshRenderer =
        fire ? fire->gunSkinnedMeshRenderer : engine::Ref<engine::MeshRenderer>();
    engine::MeshRenderer* renderer = gunSkinnedMeshRenderer.Get();
    if (!renderer) return;

    const float duration = gameConfig->flashDuration;
    const std::size_t count = renderer->materials().size();
    // The colours are read before any tween starts, as the second half of the flash has to return
    // to them.
    std::vector<engine::Color> original(count);
    for (std::size_t i = 0; i < count; ++i)
        original[i] = renderer->materials()[i].GetColor(engine::Material::kBaseColor);

    const std::string property(engine::Material::kBaseColor);
    engine::Sequence flash = engine::MakeSequence(*renderer);
    // The first material's tween is appended and the others join it, so all materials whiten
    // together. The loop below does the same for the way back: with a flashDuration of 0.1 the
    // whole flash takes 0.2, however many materials there are.
    for (std::size_t i = 0; i < count; ++i) {
        engine::Tween toWhite =
            engine::MaterialColorTo(*renderer, i, property, kFlashColor, duration);
        if (i == 0)
            flash.Append(toWhite);
        else
            flash.Join(toWhite);
    }
    for (std::size_t i = 0; i < count; ++i) {
        engine::Tween back = engine::MaterialColorTo(*renderer, i, property, original[i], duration);
        if (i == 0)
            flash.Append(back);
        else
            flash.Join(back);
    }
}

engine::Result<void> PlayerGun::ValidateData(const PlayerGun& gun,
                                             const engine::JsonReader& fields) {
    if (!gun.middleGunObj)
        return fields.Field("middleGunObj")
            .Error("the player gun names no middleGunObj; give it the middle gun model template");
    if (!gun.bigGunObj)
        return fields.Field("bigGunObj")
            .Error("the player gun names no bigGunObj; give it the big gun model template");
    return {};
}
