/*
 * Registers the components that run a session with the type registry: the game manager, both sound
 * components, the two stage managers and the tap manager, none with an explicit check.
 */
#include "game/core/flow_types.h"

#include "engine/io/type_registry.h"
#include "game/core/audio_player.h"
#include "game/core/game_manager.h"
#include "game/core/stage_manager.h"
#include "game/core/stage_progress_manager.h"
#include "game/core/tap_manager.h"
#include "session_sound.h"

void RegisterFlowTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Register<GameManager>();
    TypeRegistry::Register<AudioPlayer>();
    TypeRegistry::Register<SessionSound>();
    TypeRegistry::Register<StageManager>();
    TypeRegistry::Register<StageProgressManager>();
    TypeRegistry::Register<TapManager>();
}
