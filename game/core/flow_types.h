#pragma once
// Registration of the game flow's component types (game manager, stage manager, stage
// progress registry, tap relay, audio player).

/// Registers GameManager, StageManager, StageProgressManager, TapManager and AudioPlayer with
/// engine::TypeRegistry; calling it again is harmless.
void RegisterFlowTypes();
