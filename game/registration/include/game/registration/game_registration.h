#pragma once
// The one place that registers every document type of the game. Call RegisterGameTypes once at
// start, before any asset loads (the game, the asset command and the tests do).

/// Registers the engine's document types, then those of every game subsystem; calling it again
/// is harmless.
void RegisterGameTypes();
