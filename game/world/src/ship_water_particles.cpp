/*
 * Ramps the wake's particle speeds and node scales for a limited time, then rests. OnCreate
 * collects the systems with their initial multipliers, subscribes to the events that suit the ship
 * and switches the component off. SlowDown and SpeedUp choose the direction, refill the countdown
 * and switch it on; EnableThis only switches it on. OnUpdate applies one step per frame and
 * switches off when the countdown has run out.
 */
#include "game/world/ship_water_particles.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/fx/particle_system.h"
#include "engine/io/fields.h"
#include "engine/io/log.h"
#include "game/core/game_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/enemies/enemy.h"

NB_DEFINE_COMPONENT(ShipWaterParticles, NB_METHOD(ShipWaterParticles, SlowDown),
                    NB_METHOD(ShipWaterParticles, SpeedUp),
                    NB_METHOD(ShipWaterParticles, EnableThis))
NB_FIELDS(ShipWaterParticles, NB_FIELD(isPlayer), NB_FIELD(particleSystemObjs),
          NB_STATE_AS(scaleMult_, "scaleMult"),
          NB_STATE_AS(thisDecreaseTimer_, "thisDecreaseTimer"),
          NB_STATE_AS(particleSpeedMults_, "particleSpeedMults"))

void ShipWaterParticles::OnCreate() {
    InitPS();
    if (isPlayer) {
        if (StageProgressManager* progress = GameManager::stageProgressManager()) {
            progress->OnSlowDownWaterEvent.AddListener(this, &ShipWaterParticles::SlowDown);
            progress->OnNormalWaterEvent.AddListener(this, &ShipWaterParticles::SpeedUp);
        }
    } else if (Enemy* enemy = gameObject().GetComponent<Enemy>()) {
        enemy->OnTargetInRadiusEvent.AddListener(this, &ShipWaterParticles::EnableThis);
    } else {
        engine::Log::Warning("ShipWaterParticles on '" + gameObject().name() +
                             "': an enemy wake needs the ship's Enemy on the same object; "
                             "move it there or set isPlayer for the player's ship");
    }
    // Remembers the full ramp length before any countdown uses it up; SlowDown and SpeedUp refill
    // from this copy.
    decreaseTimer_ = thisDecreaseTimer_;
    SetEnabled(false);
}

void ShipWaterParticles::InitPS() {
    std::vector<engine::ParticleSystem*> found;
    for (const engine::Ref<engine::GameObject>& root : particleSystemObjs)
        if (engine::GameObject* object = root.Get()) object->GetComponentsInChildren(found);
    // Both lists are filled from the same array in the same order, so entry i of the multipliers
    // belongs to system i. OnUpdate relies on that pairing.
    particleSystems_.assign(found.begin(), found.end());
    particleSpeedMults_.clear();
    for (engine::ParticleSystem* system : found)
        particleSpeedMults_.push_back(system->startSpeedMultiplier());
}

void ShipWaterParticles::FlipSpeedMults(bool makeNegative) {
    // The first entry stands for the direction of the whole list, so all entries must change sign
    // together. Testing it first makes a repeated trigger in the same direction harmless: a second
    // SlowDown finds it positive and flips nothing.
    const bool negative = particleSpeedMults_.front() < 0;
    const bool positive = particleSpeedMults_.front() > 0;
    if (makeNegative ? positive : negative)
        for (float& mult : particleSpeedMults_)
            mult = -mult;
}

void ShipWaterParticles::SlowDown() {
    // Without systems there is nothing to ramp (and no first entry to read the direction from).
    if (particleSpeedMults_.empty()) return;
    scaleMult_ = -1.0f;
    FlipSpeedMults(false);
    thisDecreaseTimer_ = decreaseTimer_;
    SetEnabled(true);
}

void ShipWaterParticles::SpeedUp() {
    if (particleSpeedMults_.empty()) return;
    scaleMult_ = 1.0f;
    FlipSpeedMults(true);
    thisDecreaseTimer_ = decreaseTimer_;
    SetEnabled(true);
}

// On an enemy ship the initial values already describe a shrinking ramp: positive multipliers,
// scale direction -1 and a full countdown. The countdown is not refilled, so a call after the ramp
// has ended gets a single step before OnUpdate switches off again.
void ShipWaterParticles::EnableThis() {
    SetEnabled(true);
}

void ShipWaterParticles::OnUpdate() {
    const float dt = time().deltaTime;
    const float scaleStep = scaleMult_ * dt * (maxLocalScale_ - minLocalScale_);
    for (std::size_t i = 0; i < particleSystems_.size(); ++i) {
        engine::ParticleSystem* system = particleSystems_[i].Get();
        // Skips a vanished system but keeps its slot, so the indices of the others still match.
        if (!system) continue;
        // Subtracting a positive entry lowers the speed and a negative one raises it. A system
        // starting at 5 loses 4 per second and is at 1 after one second; the entry -5 brings it
        // back to 5 in the next.
        system->SetStartSpeedMultiplier(system->startSpeedMultiplier() -
                                        particleSpeedMults_[i] * decreaseMult_ * dt);
        engine::Transform& node = system->transform();
        engine::Vec3 scale = node.localScale() + engine::Vec3(scaleStep);
        // Only x is compared, yet all three axes are set, so a node that reaches a limit ends up
        // uniformly scaled.
        if (scale.x > maxLocalScale_) scale = engine::Vec3(1.0f);
        if (scale.x < minLocalScale_) scale = engine::Vec3(minLocalScale_);
        node.SetLocalScale(scale);
    }
    thisDecreaseTimer_ -= dt;
    // The countdown must fall below zero, so with frames of 0.3 seconds a one-second ramp takes
    // four steps.
    if (thisDecreaseTimer_ < 0) SetEnabled(false);
}
