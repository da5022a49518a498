#pragma once
// HPText: keeps a hit-point label in the world readable from the camera.
//
// Every frame after all per-frame steps the label's world rotation becomes a pure pitch: the
// pitch of the look rotation from the main camera toward the label (world up), with yaw and
// roll 0 whatever its parents do, so a label on a rocking, turning ship stays level and tilted
// along the camera's line of sight. Its scale is left alone. Without a main camera at creation
// the label keeps its own rotation.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/io/field_table_fwd.h"

class HPText : public engine::Component {
    NB_COMPONENT(HPText, engine::Component)
    NB_FIELDS_FRIEND(HPText)
public:
    /// Turns the label toward the camera's line of sight (see the class comment).
    void SetRotationAndScale();

protected:
    /// Finds the main camera's node.
    void OnCreate() override;
    /// SetRotationAndScale, after every per-frame step.
    void OnLateUpdate() override;

private:
    engine::Ref<engine::Transform> cameraTransform_;
};

NB_DECLARE_FIELDS(HPText)
