/*
 * Scrolls the sea by adding up the distance travelled and passing it to the material. Events from
 * the stage progress manager choose a target speed from the game config, and each update eases the
 * current speed towards it. Summing distance, instead of multiplying speed by total time, keeps
 * the surface from jumping when the speed changes.
 */
#include "game/world/water.h"

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/io/fields.h"
#include "engine/io/log.h"
#include "game/core/game_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/data/game_config.h"

NB_DEFINE_COMPONENT(Water, NB_METHOD(Water, SlowDownWater), NB_METHOD(Water, SpeedUpWater))
NB_FIELDS(Water, NB_STATE_AS(isStart_, "isStart"),
          NB_STATE_AS(targetWaterSpeed_, "targetWaterSpeed"),
          NB_STATE_AS(waterSpeed_, "waterSpeed"), NB_STATE_AS(distance_, "distance"))

void Water::OnCreate() {
    gameConfig_ = GameManager::GameConfig();
    if (StageProgressManager* progress = GameManager::stageProgressManager()) {
        progress->OnSlowDownWaterEvent.AddListener(this, &Water::SlowDownWater);
        progress->OnNormalWaterEvent.AddListener(this, &Water::SpeedUpWater);
    }
    meshRenderer_ = gameObject().GetComponent<engine::MeshRenderer>();
    if (!meshRenderer_)
        engine::Log::Warning("Water on '" + gameObject().name() +
                             "': no MeshRenderer on the object; add the sea's renderer (its "
                             "material names shaders/sea.glsl) so the water can scroll");
}

void Water::SlowDownWater() {
    if (gameConfig_) SetTarget(gameConfig_->waterSlowMovementSpeed);
}

void Water::SpeedUpWater() {
    if (gameConfig_) SetTarget(gameConfig_->waterNormalMovementSpeed);
}

void Water::SetTarget(float speed) {
    targetWaterSpeed_ = speed;
    // While isStart_ is set, a target is taken at once instead of being ramped up to; later
    // targets are approached in OnUpdate.
    if (isStart_) {
        waterSpeed_ = speed;
        isStart_ = false;
    }
}

void Water::OnUpdate() {
    const float dt = time().deltaTime;
    const float rate = gameConfig_ ? gameConfig_->waterSpeedChangingSpeed : 0.0f;
    // With speed 2, target 5, rate 3 and a dt of 0.5 the step is at most 1.5: speed becomes 3.5
    // and distance grows by 1.75. Without a config the rate is 0 and the speed holds.
    waterSpeed_ = engine::MoveTowards(waterSpeed_, targetWaterSpeed_, rate * dt);
    distance_ += waterSpeed_ * dt;
    if (engine::MeshRenderer* renderer = meshRenderer_.Get())
        renderer->material().SetFloat(kScrollProperty, distance_);
}
