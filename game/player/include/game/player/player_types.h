#pragma once
// Registers the player ship's component types and their fields for documents.

/// Registers Player, PlayerShipBase, Unit and DottedLine (after the engine's and the combat
/// types they refer to are known).
void RegisterPlayerTypes();
