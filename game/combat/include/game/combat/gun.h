#pragma once
// Gun: a war object that finds a target in its lane, turns its gun model toward it and fires.
//
// Every frame, while it holds at least one unit: without a target it asks SetTargetGun (the
// subclass's lookup) and takes a step back toward its rest rotation; with a target not yet in
// range it runs the aiming check (strictly closer than `shotDistance`); once in range it turns
// the gun model (`thisGun`) to face the target over `rotationTimer` seconds and then starts the
// routine "DoShooting", which switches the model's fire animation on through its
// GunFireAndAnimation. After the first completed turn the model keeps tracking the target at
// half the rest-return rate. Distances are measured between the gun's own node and the
// target's own node; yaw is the heading in the horizontal plane (0 along +Z, 90 along +X);
// the model's pitch and roll end at 0. Angles in degrees, times in seconds.
//
// The rest rotation is the gun model's rotation relative to the gun's own node when the gun
// was created (for a player gun that grows, it stays that rotation). Keeping it relative lets a
// gun on a ship that turns or rocks come back to its mount's forward direction, not to a fixed
// world heading.

#include "engine/anim/tween.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "game/combat/war_object.h"

class GunFireAndAnimation;

class Gun : public WarObject {
    NB_COMPONENT(Gun, WarObject)
    NB_FIELDS_FRIEND(Gun)
public:
    /// The gun model: the visible node that turns, carrying GunFireAndAnimation and its
    /// animator; set in the scene editor.
    engine::Ref<engine::GameObject> thisGun;
    /// Reverses the aiming direction, so the model's forward axis points away from the target.
    bool inverseShotingRotation = false;

    /// The shot period factor: the fire animation plays at 1 / shotingSpeed of its speed.
    float shotingSpeed() const { return shotingSpeed_; }

    /// The current target, or null when there is none (or it was destroyed).
    WarObject* targetWarObject() const { return targetWarObject_.Get(); }
    /// The aiming turn toward the current target has been started.
    bool canRotateToTarget() const { return canRotateToTarget_; }
    /// Continuous tracking is on (set by the first completed aiming turn, never cleared).
    bool lookAtTarget() const { return lookAtTarget_; }
    /// A shooting routine has opened fire on the current target.
    bool isShoting() const { return isShoting_; }
    /// The rest rotation the model returns to without a target in range, relative to this
    /// gun's node.
    engine::Quat startRotation() const { return startRotation_; }
    /// The GunFireAndAnimation of the current model, or null.
    GunFireAndAnimation* gunFireAndAnimation() const { return gunFireAndAnimation_.Get(); }

protected:
    Gun() = default;
    /// WarObject's step, then range and rest-return rate from the configuration, the model's
    /// node as `warObjTransform` and its GunFireAndAnimation. Subclasses call it first.
    void OnCreate() override;
    /// The per-frame targeting step (see the class comment).
    void OnUpdate() override;

    /// Starts the aiming turn when the target is strictly within `shotDistance`, else takes a
    /// rest-return step.
    virtual void CheckIfCanRotateToTarget();
    /// Sets `targetWarObject_` to the opposing war object of this gun's lane, or leaves it
    /// missing.
    virtual void SetTargetGun() = 0;

    /// The shooting routine, started and stopped by the name "DoShooting".
    engine::Routine DoShooting();

    /// Distance from this gun's node to the target's node; the target must be present.
    float DistanceToTarget() const;
    /// Makes `model` the gun model: `thisGun`, `warObjTransform` and `gunFireAndAnimation`.
    /// An aiming turn still running on the previous model is taken as done (tracking on).
    void AdoptModel(engine::GameObject& model);

    engine::Ref<WarObject> targetWarObject_;
    bool canRotateToTarget_ = false;
    float shotDistance = 0;
    float rotationTimer = 0;
    float rotationKoef = 0;
    float shotingSpeed_ = 0;
    engine::Ref<GunFireAndAnimation> gunFireAndAnimation_;

private:
    void OnCompleteRotation();
    float GetTargetRotationY() const;
    void RotateToStartPosition();

    bool lookAtTarget_ = false;
    engine::Quat startRotation_{1, 0, 0, 0};
    float rotationSpeed = 0;
    bool isShoting_ = false;
    engine::Tween aimTween_; // the aiming turn of the current target
};

NB_DECLARE_FIELDS(Gun)
