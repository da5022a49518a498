#pragma once
// PlayerGun: one of the three guns of the player's ship, one per lane.
//
// Its units come only from the ship's base: a running unit calls AddRunningUnits when it is
// sent off (the gun's dotted aiming line shows) and AddUnits when it arrives (the line hides
// once no unit is left on the way, the gun's scale punches, and the gun may grow). The unit
// count is also the gun's size: it grows small -> middle -> big when an arrival brings the count
// to GameConfig.middleGunUnits / bigGunUnits or more, at most one step per arrival, never back.
// Growing replaces the gun model with the next size's template and flashes its materials white;
// a bigger gun fires faster (GameConfig.smallGunSpeed / middleGunSpeed / bigGunSpeed).
//
// Its target is the first enemy war object registered for its lane. A hit that takes it below
// zero explodes it, loses the level (StageManager::FailGame) and removes it from the registry;
// 0 units survives. At each activated checkpoint it adds its units to
// GameManager::unitsFromGuns and records its size in GameManager::gunTypes; a level reloaded
// from that checkpoint starts the gun at the recorded size. At a lost level's end every
// remaining gun explodes.

#include "engine/anim/tween.h"
#include "engine/core/event.h"
#include "engine/core/template.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/io/json_document.h"
#include "game/combat/gun.h"

/// How a player's gun fell, for the lose panel: its lane and the fight it lost, against the
/// enemy war object of its lane then (a ship's gun or a rammer's shield; may be gone): the most
/// units the gun held and the units the opponent held when the gun first met it.
struct GunFall {
    GunPlacement lane = GunPlacement::left;
    int32_t peakUnits = 0;
    int32_t opponentUnits = 0;
    engine::Ref<WarObject> opponent;
};

class PlayerGun : public Gun {
    NB_COMPONENT(PlayerGun, Gun)
    NB_FIELDS_FRIEND(PlayerGun)
public:
    /// This gun's lane: its target, its deck path and its saved size.
    GunPlacement playerGunPlacement = GunPlacement::left;
    /// The aiming line shown while units run toward this gun.
    engine::Ref<engine::GameObject> dottedLine;
    /// The explosion shown when the gun is lost.
    engine::TemplatePtr explosionPSPrefab;
    /// The middle and big gun models.
    engine::TemplatePtr middleGunObj;
    engine::TemplatePtr bigGunObj;
    /// A short burst shown where the gun grows to the next size (optional; not when a level
    /// restarts the gun at its saved size).
    engine::TemplatePtr growthPSPrefab;

    /// A unit has arrived with `units`: counts it, hides the line when none is left on the way,
    /// punches the scale and grows at most one size.
    void AddUnits(int units) override;
    /// A unit has been sent toward this gun: shows the dotted line.
    void AddRunningUnits();
    /// A hit: below zero the gun explodes, the level is lost and the gun leaves the registry.
    void MinusHP(int damage) override;

    /// Raised once, when a hit takes the gun below zero (not when a lost level blows up the
    /// guns left), before the loss is declared.
    engine::ListenerEvent<const GunFall&> OnGunFallEvent;

    /// Refuses a gun that names no middleGunObj or bigGunObj: it could not grow.
    static engine::Result<void> ValidateData(const PlayerGun& gun,
                                             const engine::JsonReader& fields);

    /// Running units on their way to this gun.
    int32_t unitsRunning() const { return unitsRunning_; }
    /// The current size.
    GunType gunType() const { return gunType_; }
    /// The reusable punch of the gun's scale.
    const engine::Tween& punchTween() const { return punchTween_; }

protected:
    /// Gun's step, registration, the small size's pace, event subscriptions, the saved size and
    /// the punch tween.
    void OnCreate() override;
    /// Back in the registry when switched on again after being switched off.
    void OnEnabled() override;
    /// Leaves the registry while switched off (and before destruction).
    void OnDisabled() override;
    /// Takes the first enemy war object of this gun's lane; a found one is aimed at anew.
    void SetTargetGun() override;
    /// Gun's step, then notes the fight of the lane for the lose panel.
    void OnUpdate() override;

private:
    void PlayFlashSequence();
    void SpawnGrowthEffect();
    void NoteFight(int32_t unitsHeld);
    void SpawnNewGun(const engine::TemplatePtr& gunTemplate);
    void SpawnMiddleGun();
    void SpawnBigGun();
    void SaveGunUnits();
    void OnLevelEnd(bool isVictory);
    void SpawnExplosion();
    void Register();
    void Unregister();

    int32_t unitsRunning_ = 0;
    engine::Ref<engine::MeshRenderer> gunSkinnedMeshRenderer;
    GunType gunType_ = GunType::small;
    engine::Tween punchTween_;
    bool created_ = false;
    bool registered_ = false;
    bool reportedNoModel_ = false; // a missing next-size template has been logged
    // The fight against the lane's latest opponent, for the lose panel: noted every frame and
    // before every hit (units only fall there); kept when the opponent leaves the registry (a
    // rammer's shield leaves it as it strikes).
    engine::Ref<WarObject> fightOpponent_;
    int32_t fightPeakUnits_ = 0;
    int32_t fightOpponentUnits_ = 0;
};

NB_DECLARE_FIELDS(PlayerGun)
