#pragma once
// Registration of the game flow's component types (game manager, stage manager, stage
// progress registry, tap relay, audio player, session sounds).

/// Registers GameManager, StageManager, StageProgressManager, TapManager, AudioPlayer and
/// SessionSound with engine::TypeRegistry; calling it again is harmless.
void RegisterFlowTypes();
