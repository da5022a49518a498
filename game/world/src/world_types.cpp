/*
 * Registers the world component types, plus the enum that one of them uses, with the engine's type
 * registry in a single call.
 */
#include "game/world/world_types.h"

#include "engine/io/type_registry.h"
#include "game/world/child_collision_trigger.h"
#include "game/world/hp_text.h"
#include "game/world/moving_object.h"
#include "game/world/moving_objects_spawner.h"
#include "game/world/render_scale_manager.h"
#include "game/world/ship_water_particles.h"
#include "game/world/sound_effect.h"
#include "game/world/ufps.h"
#include "game/world/water.h"
#include "game/world/wiggle_animation.h"

void RegisterWorldTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Register<Water>();
    TypeRegistry::Register<ShipWaterParticles>();
    TypeRegistry::Register<WiggleAnimation>();
    TypeRegistry::Register<MovingObject>();
    TypeRegistry::Register<MovingObjectsSpawner>();
    TypeRegistry::Register<HPText>();
    TypeRegistry::Register<ChildCollisionTrigger>();
    TypeRegistry::Register<RenderScaleManager>();
    TypeRegistry::Register<UFPS>();
    // The playOn field of SoundEffect holds this enum, so it is registered as a type of its own,
    // ahead of the component that uses it.
    TypeRegistry::Register<SoundEffect::Moment>();
    TypeRegistry::Register<SoundEffect>();
}
