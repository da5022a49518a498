#pragma once
// The configuration's check that needs the battle's component types: every ship kind the level
// list puts on a lane has a container in the ship table, read from each level template's Level.
// The record is plain data (game/data/game_config.h); this check is registered with it
// (RegisterCoreTypes) and runs when the configuration document is read.

#include "engine/io/content_error.h"
#include "engine/io/json_document.h"
#include "game/data/game_config.h"

/// GameConfig::ValidateData (the record's own bounds), then the level list's ships against the
/// ship table, when the configuration names both.
engine::Result<void> ValidateGameConfig(const GameConfig& config, const engine::JsonReader& fields);
