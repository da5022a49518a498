/*
 * Carries an object along a path while the whole track drifts toward -Z. OnCreate reads the drift
 * speed and switches the component off; Activate supplies the path and switches it on. OnUpdate
 * adds to two running totals, path distance and drift, and derives the pose from them afresh.
 */
#include "game/world/moving_object.h"

#include "engine/anim/path_component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/io/fields.h"
#include "game/core/game_manager.h"
#include "game/data/game_config.h"

NB_DEFINE_COMPONENT(MovingObject)
NB_FIELDS(MovingObject, NB_STATE_AS(pathSpline_, "pathSpline"), NB_FIELD(speed),
          NB_STATE_AS(distance_, "distance"), NB_FIELD(yOffset),
          NB_STATE_AS(zOffsetSpeed_, "zOffsetSpeed"), NB_STATE_AS(zOffset_, "zOffset"))

void MovingObject::OnCreate() {
    zOffsetSpeed_ = GameManager::ConfigFor(*this).checkpointSpeed;
    // Activate has to come after this step, or the object would be switched off again.
    SetEnabled(false);
}

void MovingObject::Activate(engine::PathComponent* path) {
    pathSpline_ = path;
    SetEnabled(true);
}

void MovingObject::OnUpdate() {
    const engine::PathComponent* path = pathSpline_.Get();
    // No path left to follow (its object is gone) ends the trip like reaching the end.
    if (!path || path->Length() <= distance_) {
        scene().Destroy(gameObject());
        SetEnabled(false);
        return;
    }
    const float dt = time().deltaTime;
    distance_ += speed * dt;
    zOffset_ += zOffsetSpeed_ * dt;

    engine::Transform& node = transform();
    const engine::Vec3 point = path->PointAtDistance(distance_, engine::EndRule::Stop);
    node.SetPosition({point.x, yOffset, point.z - zOffset_});
    const float yaw =
        engine::QuatToEuler(path->RotationAtDistance(distance_, engine::EndRule::Stop)).y;
    node.SetRotation(engine::EulerToQuat({0, yaw, 0}));
}
