#pragma once
// Registration of the combat subsystem's document types.

/// Registers WarObject, Gun, PlayerGun, GunFireAndAnimation and Bullet with their field tables
/// in engine::TypeRegistry. Needs the shared enumerations (RegisterCoreTypes);
/// RegisterGameTypes calls both.
void RegisterCombatTypes();
