#pragma once
// Registration of the battle HUD's component types.

/// Registers UWin, ULose, URetry, ULevelNumber, UTutorial, UButtonAnimation, UCheckpoints,
/// UChekpointText and UMarker with engine::TypeRegistry; calling it again is harmless.
void RegisterUiTypes();
