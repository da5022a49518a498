#pragma once
// Bullet: a homing shot at a war object.
//
// Each frame it flies straight toward the target point at `speed` world units per second (from
// the configuration), the point following the target's `warObjTransform` while the target
// exists. Within 1.0 of the point it shows its explosion once; on the frame after it has landed
// on the point it takes `damage` units from the target (if the target still exists) and
// removes itself. A bullet whose target died flies on to the last known point and is removed
// there without damage. Every bullet arrives: there is no time limit and no miss.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/template.h"
#include "engine/io/field_table_fwd.h"

class WarObject;

class Bullet : public engine::Component {
    NB_COMPONENT(Bullet, engine::Component)
    NB_FIELDS_FRIEND(Bullet)
public:
    /// Units subtracted from the target on arrival.
    int32_t damage = 1;
    /// The explosion effect shown near the target (it removes itself).
    engine::TemplatePtr explosionPSPrefab;

    /// Sets the target and the point to fly to; call right after creating the bullet.
    void SetTarget(WarObject* targetWarObject);

    /// The point the bullet flies to (world).
    engine::Vec3 targetPos() const { return targetPos_; }
    /// The explosion has been created.
    bool isSpawnedExplosion() const { return isSpawnedExplosion_; }
    /// World units per second.
    float speed() const { return speed_; }

    /// Distance from the target point below which the explosion is shown.
    static constexpr float kExplosionDistance = 1.0f;

protected:
    /// Takes the speed from the configuration.
    void OnCreate() override;
    /// The flight step.
    void OnUpdate() override;

private:
    float speed_ = 0;
    bool isSpawnedExplosion_ = false;
    engine::Ref<WarObject> targetWarObject;
    engine::Vec3 targetPos_{0, 0, 0};
};

NB_DECLARE_FIELDS(Bullet)
