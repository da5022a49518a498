#pragma once
// MovingObject: a decorative object (an islet, a buoy, a rock) sent along a path by a
// MovingObjectsSpawner.
//
// It keeps still until Activate hands it a path. Then, every frame, it advances `speed` world
// units along the path and follows the path's ground track at the fixed height `yOffset`,
// turned to the path's heading (yaw only), while the whole track slides toward -Z at
// GameConfig.checkpointSpeed, the speed at which the world passes the ship. It removes itself
// on the first frame that begins at or past the path's end. Distances are world units, speeds
// world units per second of scaled time.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/io/field_table_fwd.h"

namespace engine {
class PathComponent;
}

class MovingObject : public engine::Component {
    NB_COMPONENT(MovingObject, engine::Component)
    NB_FIELDS_FRIEND(MovingObject)
public:
    /// Travel speed along the path, world units per second.
    float speed = 10;
    /// World height at which the object travels (the path's own height is ignored).
    float yOffset = -1.2f;

    /// Follows `path` from its start, from the next frame on. `path` is not owned; the object
    /// removes itself if the path disappears.
    void Activate(engine::PathComponent* path);

    /// The path being followed, or null before Activate.
    engine::PathComponent* pathSpline() const { return pathSpline_.Get(); }
    /// World units travelled along the path.
    float distance() const { return distance_; }
    /// World units the track has slid toward -Z.
    float zOffset() const { return zOffset_; }
    /// Drift speed of the track toward -Z, world units per second.
    float zOffsetSpeed() const { return zOffsetSpeed_; }

protected:
    /// Caches the drift speed and keeps the object still until activated.
    void OnCreate() override;
    /// One step of travel.
    void OnUpdate() override;

private:
    engine::Ref<engine::PathComponent> pathSpline_;
    float distance_ = 0;
    float zOffsetSpeed_ = 0;
    float zOffset_ = 0;
};

NB_DECLARE_FIELDS(MovingObject)
