#pragma once
// What a ship template must carry for its ship to fight. Its root holds exactly one enemy
// class: an EnemyDistance whose enemyGun names the child object carrying the ship's EnemyGun,
// or an EnemySuicide whose shield names the child object carrying its EnemyShield. A ship
// without one would be spawned, never move and never die, and its wave would never end; with
// two, the spawner would activate only the first.
//
// The check reads the template as loaded and builds nothing. That a reference which is given
// leads to an object carrying the right component is the loader's own check.

#include "engine/core/template.h"

#include <optional>
#include <string>

/// What is wrong with `ship` as the template of an enemy ship, worded to follow the template's
/// name ("has no EnemyDistance or EnemySuicide on its root object; ..."), or nothing.
std::optional<std::string> CheckShipTemplate(const engine::Template& ship);
