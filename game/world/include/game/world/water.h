#pragma once
// Water: scrolls the sea. The surface object stays put; its material's scroll float
// ("Vector1_10DBD072") grows every frame by the current water speed, and the sea's shader
// (assets/shaders/sea.glsl) turns it into the pattern's offset.
//
// The speed heads for the target of the stage's water state: GameConfig.waterNormalMovementSpeed
// after OnNormalWaterEvent, GameConfig.waterSlowMovementSpeed after OnSlowDownWaterEvent. It
// ramps linearly at GameConfig.waterSpeedChangingSpeed (scroll units per second per second) and
// stops exactly on the target; only the first event of the scene jumps straight to its speed,
// so a level opens with the sea already running. Until that first event the sea stands still.
// Speeds are scroll units per second of scaled time.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/io/field_table_fwd.h"

namespace engine {
class MeshRenderer;
}
class GameConfig;

class Water : public engine::Component {
    NB_COMPONENT(Water, engine::Component)
    NB_FIELDS_FRIEND(Water)
public:
    /// Name of the sea material's float that carries the scroll distance.
    static constexpr const char* kScrollProperty = "Vector1_10DBD072";

    /// Heads for the slow speed (the first event of the scene jumps there at once).
    void SlowDownWater();
    /// Heads for the normal speed (the first event of the scene jumps there at once).
    void SpeedUpWater();

    /// True until the first water event arrives.
    bool isStart() const { return isStart_; }
    /// The speed the water is heading for, scroll units per second.
    float targetWaterSpeed() const { return targetWaterSpeed_; }
    /// The current scroll speed, scroll units per second.
    float waterSpeed() const { return waterSpeed_; }
    /// Scroll distance accumulated since the scene started.
    float distance() const { return distance_; }

protected:
    /// Caches the configuration and the renderer, subscribes to the two water events.
    void OnCreate() override;
    /// Ramps the speed and scrolls the material.
    void OnUpdate() override;

private:
    void SetTarget(float speed);

    engine::Ref<engine::MeshRenderer> meshRenderer_;
    /// The published configuration; it lives for the run.
    const GameConfig* gameConfig_ = nullptr;
    bool isStart_ = true;
    float targetWaterSpeed_ = 0;
    float waterSpeed_ = 0;
    float distance_ = 0;
};

NB_DECLARE_FIELDS(Water)
