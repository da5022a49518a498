/*
 * Sends timed bursts of objects along a path whenever a checkpoint is launched. OnCreate gathers
 * the paths and subscribes SpawnObjects only if CheckSetup passes. SpawnObjects sets the shared
 * counter, and SpawnObj creates one object, then schedules itself until the counter runs out.
 */
#include "game/world/moving_objects_spawner.h"

#include "engine/anim/path_component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/io/fields.h"
#include "engine/io/log.h"
#include "game/core/game_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/world/moving_object.h"

NB_DEFINE_COMPONENT(MovingObjectsSpawner, NB_METHOD(MovingObjectsSpawner, SpawnObjects),
                    NB_METHOD(MovingObjectsSpawner, SpawnObj))
NB_FIELDS(MovingObjectsSpawner, NB_STATE_AS(spawnPaths_, "spawnPaths"), NB_FIELD(objectsToSpawn),
          NB_FIELD(interval), NB_STATE_AS(objToSpawnLich_, "objToSpawnLich"), NB_FIELD(spawnObject))

void MovingObjectsSpawner::OnCreate() {
    std::vector<engine::PathComponent*> paths;
    gameObject().GetComponentsInChildren(paths);
    for (engine::PathComponent* path : paths)
        if (path->enabled()) spawnPaths_.push_back(path);
    // Leaving before the subscription is what keeps a badly set up spawner silent, since the event
    // is what starts a burst.
    if (!CheckSetup()) return;
    if (StageProgressManager* progress = GameManager::stageProgressManager())
        progress->OnCheckpointActivate.AddListener(this, &MovingObjectsSpawner::SpawnObjects);
}

bool MovingObjectsSpawner::CheckSetup() const {
    const std::string where = "MovingObjectsSpawner on '" + gameObject().name() + "': ";
    if (spawnPaths_.empty()) {
        engine::Log::Warning(where + "no active PathComponent on it or below it; add the path "
                                     "the objects travel");
        return false;
    }
    if (!spawnObject) {
        engine::Log::Warning(where + "spawnObject is not set; name a template with a "
                                     "MovingObject");
        return false;
    }
    // Reads the template's component recipes, so nothing has to be instantiated for the test. IsA
    // also accepts types derived from MovingObject.
    for (const engine::ComponentSpec& recipe : spawnObject->root.components)
        if (recipe.type && recipe.type->IsA(MovingObject::StaticType())) return true;
    engine::Log::Warning(where + "the root of '" + spawnObject->source +
                         "' carries no MovingObject; add one so the objects travel");
    return false;
}

void MovingObjectsSpawner::SpawnObjects() {
    objToSpawnLich_ = objectsToSpawn;
    SpawnObj();
}

void MovingObjectsSpawner::SpawnObj() {
    // Counting down before the test below makes every burst create at least one object when the
    // template and path are there. With objectsToSpawn 3 the counter goes 2, 1, 0 and three are
    // made; with 0 it goes to -1 after one.
    --objToSpawnLich_;
    // Looked up again for each object because the path can disappear after creation; the burst
    // then still counts down, without creating anything.
    engine::PathComponent* path = spawnPaths_.empty() ? nullptr : spawnPaths_.front().Get();
    if (spawnObject && path) {
        engine::GameObject& object = scene().Instantiate(*spawnObject);
        if (MovingObject* mover = object.GetComponent<MovingObject>()) mover->Activate(path);
    }
    if (objToSpawnLich_ > 0) CallLater<&MovingObjectsSpawner::SpawnObj>(interval);
}
