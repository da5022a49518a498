#pragma once
// EnemyShield: the war object of a ramming ship; it has no gun and targets nothing.
//
// Its unit count is the ship's hit points. Bullets fly to the shield's own node. When a hit
// leaves exactly 1 unit, the shield's mesh (the renderer on its own object) disappears for good:
// the next hit destroys the ship. At zero or below it dies like an enemy gun: it tells the
// spawner that its lane's ship is gone (OnSpawnNewShipEvent), leaves the registry and raises
// OnDestroyShieldEvent, on which its ship explodes. Hits after the fatal one are ignored, and a
// shield retired by its ship's ram raises nothing.

#include "engine/core/event.h"
#include "engine/gfx/mesh_renderer.h"
#include "game/combat/war_object.h"

class EnemyShield : public WarObject {
    NB_COMPONENT(EnemyShield, WarObject)
    NB_FIELDS_FRIEND(EnemyShield)
public:
    /// Raised once, when the shield dies; its ship's DestroyThis listens.
    engine::ListenerEvent<> OnDestroyShieldEvent;

    /// Sets the lane (the ship's activation calls it right after adding the units).
    void SetGunPlacement(GunPlacement gunPlacement) { gunPlacement_ = gunPlacement; }
    /// A hit: at exactly 1 unit the mesh hides; at zero or below the spawner is told, the shield
    /// leaves the registry and the ship explodes.
    void MinusHP(int damage) override;
    /// Leaves the registry without any death signal (its ship rammed); later hits are ignored.
    void Retire();

    /// The shield's mesh, or null.
    engine::MeshRenderer* shieldRenderer() const { return shieldRenderer_.Get(); }
    /// The shield has died or been retired.
    bool isDead() const { return isDead_; }

protected:
    /// WarObject's step, its own node as the point bullets fly to, registration as an enemy
    /// war object and its mesh.
    void OnCreate() override;

private:
    engine::Ref<engine::MeshRenderer> shieldRenderer_;
    bool isDead_ = false;
};

NB_DECLARE_FIELDS(EnemyShield)
