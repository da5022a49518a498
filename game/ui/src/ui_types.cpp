/*
 * Gathers the HUD and result-screen components in one function that passes them to
 * engine::TypeRegistry, one call per class. A new component for this list needs its own Register
 * line and its header included above.
 */
#include "game/ui/ui_types.h"

#include "button_animation.h"
#include "engine/io/type_registry.h"
#include "game/ui/base_feedback.h"
#include "game/ui/checkpoint_progress.h"
#include "game/ui/lane_marker.h"
#include "game/ui/level_summary.h"
#include "game/ui/result_screens.h"
#include "level_hud.h"

void RegisterUiTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Register<UWin>();
    TypeRegistry::Register<ULose>();
    TypeRegistry::Register<URetry>();
    TypeRegistry::Register<ULevelNumber>();
    TypeRegistry::Register<UTutorial>();
    TypeRegistry::Register<UButtonAnimation>();
    TypeRegistry::Register<UCheckpoints>();
    TypeRegistry::Register<UChekpointText>();
    TypeRegistry::Register<UMarker>();
    TypeRegistry::Register<ULevelSummary>();
    TypeRegistry::Register<UBaseFeedback>();
}
