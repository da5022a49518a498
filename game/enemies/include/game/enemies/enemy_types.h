#pragma once
// Registration of the enemies subsystem's document types.

/// Registers Enemy, EnemyDistance, EnemySuicide, EnemyGun and EnemyShield with their field
/// tables in engine::TypeRegistry. Needs the combat types (RegisterCombatTypes) for the guns'
/// bases; RegisterGameTypes calls it after them.
void RegisterEnemyTypes();
