#pragma once
// The checks of the ship table and the level list that need the battle's component types: a
// ship template must carry an enemy class, a level template a Level on its root. The records
// themselves are plain data (game/data/level_data.h); these checks are registered with them
// (RegisterLevelTypes) and run when a document holding one is read.

#include "engine/io/content_error.h"
#include "engine/io/json_document.h"
#include "game/data/level_data.h"

/// Every container names a template whose root carries exactly one enemy class with its gun or
/// shield (CheckShipTemplate).
engine::Result<void> ValidateShipData(const ShipData& data, const engine::JsonReader& fields);

/// At least one level; every entry a template whose root carries a Level.
engine::Result<void> ValidateLevelContainer(const LevelContainer& container,
                                            const engine::JsonReader& fields);
