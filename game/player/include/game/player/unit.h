#pragma once
// Unit: the small figure that carries units from the ship's base to one of the guns.
//
// The base creates it at the start of the deck path of the gun's lane and calls Activate at once.
// Until then its per-frame step is off. Once active it runs along the path at
// GameConfig.runningUnitSpeed world units per second of scaled time, measured as distance along
// the path: it follows the path in the horizontal plane only, keeping the height it was created
// at, and faces the path's heading upright (yaw only). The frame in which its distance reaches
// the path's length puts it on the end point; on the next frame it adds its units to the gun
// (PlayerGun::AddUnits) and its object is destroyed.
//
// A unit whose gun (or path) no longer exists adds nothing: it vanishes in its next frame. That
// only happens once a lost level has removed the guns.

#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/anim/path_component.h"
#include "engine/audio/audio_output.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/io/field_table_fwd.h"

class PlayerGun;

class Unit : public engine::Component {
    NB_COMPONENT(Unit, engine::Component)
    NB_FIELDS_FRIEND(Unit)
public:
    /// The unit's animator, with the triggers "Running1".."Running3"; set on the unit template.
    engine::Ref<engine::Animator> animator;
    /// Played through the game's audio player when the unit reaches its gun (none: silent).
    engine::AudioClip arrivalClip;

    /// Starts the run toward `playerGun` along `pathSpline` carrying `unitsToAdd` units: punches
    /// the unit's scale, picks one of the three running animations at random, shows the gun's
    /// dotted line and switches the per-frame step on. Called once, right after creation; the
    /// unit keeps references only (the base's path and the gun belong to the ship).
    void Activate(engine::PathComponent* pathSpline, PlayerGun* playerGun, int unitsToAdd);

    /// World units per second along the path.
    float speed() const { return speed_; }
    /// Distance run along the path so far, world units.
    float distance() const { return distance_; }
    /// Units carried to the gun.
    int32_t unitsToAdd() const { return unitsToAdd_; }
    /// The destination gun, or null once it is gone.
    PlayerGun* playerGun() const { return playerGun_.Get(); }

protected:
    /// Takes the speed from the configuration and switches the per-frame step off.
    void OnCreate() override;
    /// Arrives if the path is run, else runs on (see the class comment).
    void OnUpdate() override;

private:
    void ProcessMove();
    void ProcessRotate();
    void AddUnitToGun();
    void Vanish();

    float speed_ = 1.0f;
    float distance_ = 0.0f;
    engine::Ref<engine::PathComponent> pathSpline_;
    engine::Ref<PlayerGun> playerGun_;
    int32_t unitsToAdd_ = 0;
};

NB_DECLARE_FIELDS(Unit)
