#pragma once
// ShipWaterParticles: the wake and spray of a ship. For about a second after a trigger it ramps
// the start-speed multiplier of every wake particle system and the scale of their nodes, down
// (slowing) or up (speeding), and then switches itself off, leaving the values where the ramp
// ended.
//
// On the player's ship (`isPlayer`) it follows the stage's water events: OnSlowDownWaterEvent
// shrinks the wake, OnNormalWaterEvent grows it. On an enemy ship it slows the wake once, when
// the Enemy on the same object announces that its target is in radius.
//
// Each ramp moves a system's start-speed multiplier by `decreaseMult` (0.8) x its initial value
// per second, in the direction the sign of its entry in `particleSpeedMults` gives (positive
// lowers, negative raises; SlowDown and SpeedUp flip all entries together), and its node's
// local scale by 0.95 per second between 0.05 and 1 on all axes. A trigger during a ramp
// restarts the countdown. Times are seconds of scaled time.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/io/field_table_fwd.h"

namespace engine {
class ParticleSystem;
}

class ShipWaterParticles : public engine::Component {
    NB_COMPONENT(ShipWaterParticles, engine::Component)
    NB_FIELDS_FRIEND(ShipWaterParticles)
public:
    /// True on the player's ship (follows the water events), false on an enemy ship.
    bool isPlayer = false;
    /// Roots of the wake effects; every active particle system on and below them is driven.
    std::vector<engine::Ref<engine::GameObject>> particleSystemObjs;

    /// Starts a shrinking ramp of speeds and scales.
    void SlowDown();
    /// Starts a growing ramp of speeds and scales.
    void SpeedUp();
    /// Runs the ramp as it stands (direction and remaining countdown unchanged).
    void EnableThis();

    /// The driven particle systems, in the order found.
    const std::vector<engine::Ref<engine::ParticleSystem>>& particleSystems() const {
        return particleSystems_;
    }
    /// Each system's initial start-speed multiplier, sign-flipped by the ramps.
    const std::vector<float>& particleSpeedMults() const { return particleSpeedMults_; }
    /// Seconds left of the current ramp.
    float thisDecreaseTimer() const { return thisDecreaseTimer_; }
    /// -1 while shrinking, +1 while growing.
    float scaleMult() const { return scaleMult_; }

protected:
    /// Collects the systems, subscribes to the events and switches the ramp off.
    void OnCreate() override;
    /// One step of the ramp.
    void OnUpdate() override;

private:
    void InitPS();
    void FlipSpeedMults(bool makeNegative);

    std::vector<engine::Ref<engine::ParticleSystem>> particleSystems_;
    float decreaseMult_ = 0.8f;
    float minLocalScale_ = 0.05f;
    float maxLocalScale_ = 1.0f;
    float scaleMult_ = -1.0f;
    float thisDecreaseTimer_ = 1.0f;
    float decreaseTimer_ = 1.0f;
    std::vector<float> particleSpeedMults_;
};

NB_DECLARE_FIELDS(ShipWaterParticles)
