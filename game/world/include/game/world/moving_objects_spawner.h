#pragma once
// MovingObjectsSpawner: each time a new checkpoint line is launched (the registry's
// OnCheckpointActivate) it sends a burst of decorative objects along its path.
//
// A burst creates `objectsToSpawn` copies of `spawnObject` (at least one), `interval` seconds
// apart, each at the template's own position and rotation with no parent, and starts each one's
// MovingObject on the first path component found on the spawner or below it. The template must
// carry a MovingObject on its root and the spawner must have a path; otherwise the spawner logs
// one line on creation and never spawns. Times are seconds of scaled time.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/template.h"
#include "engine/io/field_table_fwd.h"

namespace engine {
class PathComponent;
}

class MovingObjectsSpawner : public engine::Component {
    NB_COMPONENT(MovingObjectsSpawner, engine::Component)
    NB_FIELDS_FRIEND(MovingObjectsSpawner)
public:
    /// Objects per burst.
    std::int32_t objectsToSpawn = 3;
    /// Seconds between two objects of a burst.
    float interval = 0.4f;
    /// The object to send; its root must carry a MovingObject.
    engine::TemplatePtr spawnObject;

    /// Starts a burst of `objectsToSpawn` objects.
    void SpawnObjects();
    /// Creates one object of the burst and schedules the next ("SpawnObj").
    void SpawnObj();

    /// The active paths found on creation; the first one is used.
    const std::vector<engine::Ref<engine::PathComponent>>& spawnPaths() const {
        return spawnPaths_;
    }
    /// Objects still to create in the current burst.
    std::int32_t objToSpawnLich() const { return objToSpawnLich_; }

protected:
    /// Collects the paths, checks the template and subscribes to checkpoint launches.
    void OnCreate() override;

private:
    bool CheckSetup() const;

    std::vector<engine::Ref<engine::PathComponent>> spawnPaths_;
    std::int32_t objToSpawnLich_ = 0;
};

NB_DECLARE_FIELDS(MovingObjectsSpawner)
