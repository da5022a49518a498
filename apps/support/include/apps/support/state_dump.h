#pragma once
// The headless state dump (--dump-state FILE): the scene and the game-wide statics as one JSON
// document, written at exit so scripts and whole-run checks can read how a run ended.
//
//   {"format": 1, "scene": "MainScene", "frame": 300, "time": 5.0, "unscaledTime": 5.0,
//    "pointer": {"held": false, "position": [540, 960]},
//    "statics": {"GameManager": {"stageManager": "Main/StageManager", ..., "currentLevel": 0,
//                                "gunTypes": ["small", "small", "small"], ...}},
//    "objects": {"GameManager": {"active": true, "position": [0, 0, 0],
//                                "components": [{"type": "GameManager", "enabled": true,
//                                                "fields": {"gameConfig": "_GameConfig.json",
//                                                           ...}}]},
//                "Main/StageManager": {...}, ...}}
// Objects are listed depth first from the roots in scene order, keyed by their path (names
// joined by "/"); an object whose earlier siblings carry the same name gets "#2", "#3", ...
// after its name, and references to objects inside field values use the same paths (null for
// a missing reference). "active" is the object's own flag, "position" its world position.
// Each component lists its type and its fields through the type's field table, derived run-time
// state included (for example "isLevelEnded"); a type without a table lists no fields. Times
// are seconds; enumerations are written by member name; "pointer" is the last frame's primary
// pointer (held, screen pixels from the top left).

#include <filesystem>

#include "engine/core/runtime.h"
#include "engine/io/content_error.h"
#include "engine/io/json_out.h"

namespace app {

/// The state of `runtime`'s scene and of the game-wide statics.
engine::JsonOut DumpState(engine::Runtime& runtime);

/// Writes DumpState as JSON text to `file`, replacing it atomically.
engine::Result<void> WriteStateDump(engine::Runtime& runtime, const std::filesystem::path& file);

} // namespace app
