#pragma once
// Registration of the level subsystem's document types.

/// Registers the level components (Level, TestLevel), the level records, the level list and the
/// ship table with engine::TypeRegistry.
void RegisterLevelTypes();
