/*
 * Tilts a label to match the view from the camera. OnCreate looks up the main camera once and
 * keeps a reference to its transform; OnLateUpdate then recomputes the label's world rotation from
 * the two current positions.
 */
#include "game/world/hp_text.h"

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/gfx/camera.h"
#include "engine/io/fields.h"
#include "engine/io/log.h"

NB_DEFINE_COMPONENT(HPText)
NB_FIELDS(HPText, NB_STATE_AS(cameraTransform_, "cameraTransform"))

void HPText::OnCreate() {
    if (engine::Camera* camera = engine::Camera::Main(runtime()))
        cameraTransform_ = &camera->transform();
    else
        engine::Log::Warning("HPText on '" + gameObject().name() +
                             "': no main camera in the scene; the label cannot face it");
}

void HPText::OnLateUpdate() {
    SetRotationAndScale();
}

void HPText::SetRotationAndScale() {
    const engine::Transform* camera = cameraTransform_.Get();
    // Covers both a scene that had no main camera at creation and a camera that has gone since.
    if (!camera) return;
    engine::Transform& node = transform();
    const engine::Vec3 direction = node.position() - camera->position();
    // A label at the camera's own position has no direction to face.
    if (glm::length(direction) < 1e-6f) return;
    // Yaw and roll are dropped here: a label 10 units ahead of the camera and 10 below it tilts by
    // 45 degrees, whichever way the camera faces.
    const float pitch = engine::QuatToEuler(engine::LookRotation(direction, engine::kUp)).x;
    node.SetRotation(engine::EulerToQuat({pitch, 0, 0}));
}
