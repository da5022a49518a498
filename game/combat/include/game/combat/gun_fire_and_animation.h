#pragma once
// GunFireAndAnimation: the shooting side of a gun model.
//
// It sits on every gun model next to the model's Animator. Shot switches the animator bool
// "isShoting" on and restarts the fire points from the first; StopShoting switches it off. The
// model's shooting clip calls Fire by name (an animation event) at each shot moment: each Fire
// creates a bullet from `bulletPrefab` at the next fire point, aims it at the remembered target
// and plays that fire point's muzzle flash (the particle system on the fire point's first
// child). The animation speed comes from the owning gun: "ShotingSpeed" = 1 / shotingSpeed.

#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/template.h"
#include "engine/core/transform.h"
#include "engine/fx/particle_system.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/io/field_table_fwd.h"
#include "engine/io/json_document.h"

class WarObject;

class GunFireAndAnimation : public engine::Component {
    NB_COMPONENT(GunFireAndAnimation, engine::Component)
    NB_FIELDS_FRIEND(GunFireAndAnimation)
public:
    /// The fire points in firing order; each has its muzzle flash system on its first child.
    std::vector<engine::Ref<engine::Transform>> fireTransforms;
    /// The model's mesh, tinted by the player gun's growth flash.
    engine::Ref<engine::MeshRenderer> gunSkinnedMeshRenderer;
    /// The bullet created for each shot.
    engine::TemplatePtr bulletPrefab;

    /// Sets the animator float "ShotingSpeed" to 1 / `speed` (finds the animator first if the
    /// creation step has not run yet). `speed` must not be 0.
    void SetAnimationShotingSpeed(float speed);
    /// Starts the shooting animation at `targetWarObject`, from fire point 0.
    void Shot(WarObject* targetWarObject);
    /// Stops the shooting animation; the target is kept.
    void StopShoting();
    /// One shot: a bullet from the next fire point and its muzzle flash; with the target gone
    /// it stops the animation instead. Called by the shooting clip's animation event.
    void Fire();

    /// Index of the fire point the next Fire uses.
    int fireIndex() const { return fireIndex_; }
    /// The animator found on this object, or null.
    engine::Animator* animator() const { return animator_.Get(); }

    /// Refuses a gun model that names no bulletPrefab or no fireTransforms: it could not shoot.
    static engine::Result<void> ValidateData(const GunFireAndAnimation& fire,
                                             const engine::JsonReader& fields);

protected:
    /// Finds the animator and the muzzle flash of each fire point.
    void OnCreate() override;

private:
    void ReportUnarmed(const char* problem);

    engine::Ref<engine::Animator> animator_;
    std::vector<engine::Ref<engine::ParticleSystem>> firePS;
    engine::Ref<WarObject> targetWarObject;
    int fireIndex_ = 0;
    bool reportedUnarmed_ = false; // the missing bullet or fire points have been logged
};

NB_DECLARE_FIELDS(GunFireAndAnimation)
