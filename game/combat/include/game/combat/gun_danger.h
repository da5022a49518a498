#pragma once
// GunDanger: warns that a player's gun is about to lose its exchange.
//
// It sits beside a PlayerGun. A gun is in danger while the enemy war object of its lane is
// engaged with it (strictly within GameConfig.shotDistance, the range both sides fire at) and
// holds more units than the gun, an empty gun included (which takes no target itself). Then
// `ring` (a flat ring under the gun) shows and its colour pulses between `pulseColor` and
// transparent every `pulsePeriod` seconds, and the gun's number turns `pulseColor` in step;
// out of danger the ring hides and the number gets its own colour back. Only the look changes.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/io/field_table_fwd.h"

class PlayerGun;
class StageProgressManager;
class WarObject;

/// True if `opponent` (the enemy war object of the gun's lane, may be null) is strictly within
/// `shotDistance` of `gun` and holds more units than it.
bool IsGunInDanger(const PlayerGun& gun, const WarObject* opponent, float shotDistance);

class GunDanger : public engine::Component {
    NB_COMPONENT(GunDanger, engine::Component)
    NB_FIELDS_FRIEND(GunDanger)
public:
    /// The warning ring under the gun (hidden out of danger).
    engine::Ref<engine::MeshRenderer> ring;
    /// The warning colour, and one pulse's length in seconds.
    engine::Color pulseColor{1.0f, 0.16f, 0.12f, 1.0f};
    float pulsePeriod = 0.6f;

    /// The gun is shown in danger now.
    bool inDanger() const { return inDanger_; }

protected:
    /// Finds the gun beside it and the registry, notes its number's colour and hides the ring.
    void OnStart() override;
    void OnUpdate() override;

private:
    void SetDanger(bool on);

    engine::Ref<PlayerGun> gun_;
    engine::Ref<StageProgressManager> progress_;
    float shotDistance_ = 0;
    bool inDanger_ = false;
    float phase_ = 0;          // seconds into the current warning
    engine::Color labelColor_; // the number's own colour
};

NB_DECLARE_FIELDS(GunDanger)
