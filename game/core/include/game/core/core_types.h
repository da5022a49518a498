#pragma once
// Registration of the game core's document types.

/// Registers the shared enumerations and the configuration types (GameConfig,
/// WiggleAnimationProperties) with engine::TypeRegistry. Requires RegisterLevelTypes for the
/// tables the configuration refers to; RegisterGameTypes calls both.
void RegisterCoreTypes();
